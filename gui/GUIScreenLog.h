#pragma once
// The screen log component: short messages stacked upwards from the component's
// bottom, newest lowest, each over a one-pixel black shadow; a message goes by
// itself when its life runs out, and only the newest few are kept.

#include "gui/GUIVisual.h"

#include <cstdint>
#include <memory>
#include <vector>

class GUIFont;
class PlaneSymbol;

class GUIScreenLog : public GUIVisual
{
public:
    explicit GUIScreenLog(const String& name);
    ~GUIScreenLog() override;

    // The font and spacing keys, the visual keys, then the limits; the visual part's negative
    // result, else 0. The component keeps no picture.
    int32_t Init(const INIFile* ini, const char* section, int32_t noInitChild) override;
    GUIComponent* Clone(const String& name) const override;
    bool IsKindOf(int32_t classId) const override;
    int32_t SetTexture(std::unique_ptr<GUITextureRect>) override { return 0; }
    int32_t SetTexture(const char*, int32_t) override { return 0; }
    bool ReportsTextureErrors() const override { return false; }
    // The messages from the bottom up, each over its shadow.
    void Draw() override;
    // Ages the messages; those whose life ran out go.
    void Update(float step) override;

    // One message per "|"-separated piece, living life seconds (lifeTime when life is not above 0).
    void AddMessage(const String& text, float life);

    int32_t GetMessageCount() const { return static_cast<int32_t>(m_messages.size()); }
    const String& GetMessageText(int32_t i) const { return m_messages[static_cast<size_t>(i)]->text; }
    float GetMessageLife(int32_t i) const { return m_messages[static_cast<size_t>(i)]->life; }
    PlaneSymbol* GetMessageSymbol(int32_t i) const
    {
        return m_messages[static_cast<size_t>(i)]->symbol.get();
    }
    PlaneSymbol* GetMessageShadow(int32_t i) const
    {
        return m_messages[static_cast<size_t>(i)]->shadow.get();
    }
    GUIFont* GetFont() const { return m_font.get(); }
    int32_t GetSpacing() const { return m_spacing; }
    float GetLifeTime() const { return m_lifeTime; }
    int32_t GetMaxVisibleItems() const { return m_maxVisibleItems; }

private:
    struct Message
    {
        std::unique_ptr<PlaneSymbol> symbol;
        std::unique_ptr<PlaneSymbol> shadow;
        String text;
        float life = 0.0f;
    };

    std::unique_ptr<GUIFont> m_font;
    int32_t m_spacing = 5;
    int32_t m_textDX = 0;
    int32_t m_textDY = 0;
    float m_lifeTime = 10.0f;
    int32_t m_maxVisibleItems = 10;
    // Oldest first.
    std::vector<std::unique_ptr<Message>> m_messages;
};
