#pragma once
// The messages the dynamic components of a window send each other through their
// owner window, the description files the components build their panels from,
// and the small interfaces a window offers its components through its queries.

#include "gui/GUIMessage.h"

#include <cstdint>

class EquipmentComponent;
class GameObject;
class HangarsComponent;
class InventoryComponent;
class PilotsComponent;
class ShipCarcass;
class ShopListComponent;
class TradeCounter;
class TradeSession;

// The message codes above the GUI's own kinds.
inline constexpr int32_t CM_SELECTION_TAKEN = 0x6009;
inline constexpr int32_t CM_SHIP_SELECTED = 0x600A;
inline constexpr int32_t CM_INVENTORY_FILTER = 0x600B;
inline constexpr int32_t CM_INVENTORY_ITEM_SELECTED = 0x600C;
inline constexpr int32_t CM_SHOP_ITEM_SELECTED = 0x600D;
inline constexpr int32_t CM_CREDITS_CHANGED = 0x600E;
inline constexpr int32_t CM_PILOT_POINTS = 0x600F;
inline constexpr int32_t CM_PILOT_SELECTED = 0x6010;
inline constexpr int32_t CM_PILOT_CLICKED = 0x6011;
inline constexpr int32_t CM_APPLY_CHANGES = 0x6012;
inline constexpr int32_t CM_CANCEL_CHANGES = 0x6013;
inline constexpr int32_t CM_SHOW_HELP = 0x6014;
inline constexpr int32_t CM_HIDE_HELP = 0x6015;

// A component message: the GUI record with an empty text and zero coordinates, the code as its
// kind, and the extra object and number some codes carry.
struct ComponentMessage : GUIMessage
{
    explicit ComponentMessage(int32_t code, void* extraObject = nullptr, int32_t extraNumber = 0)
        : object(extraObject), number(extraNumber)
    {
        kind = code;
    }

    void* object;
    int32_t number;
};

// A list component is about to select an item: the others drop their selection.
inline ComponentMessage MakeSelectionTakenMessage()
{
    return ComponentMessage(CM_SELECTION_TAKEN);
}
// A hangar slot's ship was selected, or the selection dropped (null).
inline ComponentMessage MakeShipSelectedMessage(ShipCarcass* ship)
{
    return ComponentMessage(CM_SHIP_SELECTED, ship);
}

// The screen descriptions of the dynamic components.
inline constexpr const char* kDynamicHangarsScr = "DATA\\GUI\\Dynamic\\Hangars.scr";
inline constexpr const char* kDynamicInventoryScr = "DATA\\GUI\\Dynamic\\Inventory.scr";
inline constexpr const char* kDynamicModuleInfoScr = "DATA\\GUI\\Dynamic\\ModuleInfo.scr";
inline constexpr const char* kDynamicPilotsScr = "DATA\\GUI\\Dynamic\\Pilots.scr";
inline constexpr const char* kDynamicEquipmentScr = "DATA\\GUI\\Dynamic\\Equipment.scr";
inline constexpr const char* kDynamicShopListScr = "DATA\\GUI\\Dynamic\\ShopList.scr";
inline constexpr const char* kDynamicValueBarScr = "DATA\\GUI\\Dynamic\\ValueBar.scr";
inline constexpr const char* kDynamicValueEditScr = "DATA\\GUI\\Dynamic\\ValueEdit.scr";

// The base of the small interfaces a window embeds and answers to its queries.
class WindowInterface
{
public:
    WindowInterface() = default;
    virtual ~WindowInterface() = default;
    WindowInterface(const WindowInterface&) = delete;
    WindowInterface& operator=(const WindowInterface&) = delete;
};

class InventoryAccess : public WindowInterface
{
public:
    virtual InventoryComponent* GetComponent() = 0;
};

class HangarsAccess : public WindowInterface
{
public:
    virtual HangarsComponent* GetComponent() = 0;
};

class PilotsAccess : public WindowInterface
{
public:
    virtual PilotsComponent* GetComponent() = 0;
};

class EquipmentAccess : public WindowInterface
{
public:
    virtual EquipmentComponent* GetComponent() = 0;
};

class ShopListAccess : public WindowInterface
{
public:
    virtual ShopListComponent* GetComponent() = 0;
};

class TradeCounterAccess : public WindowInterface
{
public:
    virtual void SetTradeCounter(TradeCounter* counter) = 0;
};

class TradeSessionAccess : public WindowInterface
{
public:
    virtual void SetTradeSession(TradeSession* session) = 0;
    virtual TradeSession* GetTradeSession() = 0;
};

class ObjectViewAccess : public WindowInterface
{
public:
    virtual void ShowObject(GameObject* object) = 0;
};

class MarketAccess : public WindowInterface
{
public:
    virtual void SetMarketMode(int32_t mode) = 0;
};
