/*
 * Ties a pilot to its flight, its ship and the AI that flies the ship, and saves and restores
 * those ties. SetShip makes the AI for a live ship; UnbindShip and ForgetShip take ship and AI
 * away again. Group, team and side are not stored but looked up through the flight at each call.
 * Base skills come from the pilot manager's calculator, while experience and fearlessness go
 * through script functions. The values written here carry no names, so each load has to read them
 * in the exact order its save wrote them.
 */
#include "pilots/GamePilot.h"

#include "ai/PilotAI.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "forces/DiplomacyManager.h"
#include "forces/GameTeam.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/WellKnownNames.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"
#include "pilots/PilotManager.h"
#include "pilots/SkillCalculator.h"
#include "script/ScriptParam.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
const ClassRegistrar kGamePilotRow(55, "GamePilot", 0);
const ClassID CLSID_GamePilot(55);
// Stays below CLSID_GamePilot, which it is built from: statics of one source file are initialised
// in the order they are defined.
const ClassFactoryRegistrar kGamePilotCreator(CLSID_GamePilot, &CreateNew<GamePilot>);

// The base value of a skill from the manager's calculator; 0 without the manager (logged).
float BaseSkill(const GamePilot& pilot, float (SkillCalculator::*skill)(const GamePilot&) const)
{
    const PilotManager* pilots = Root::GetPilotManager();
    return pilots != nullptr ? (pilots->GetSkillCalculator().*skill)(pilot) : 0.0f;
}
} // namespace

GamePilot::GamePilot(const char* name)
{
    SetVariableName("GamePilot");
    // The order of these calls is the save order of the variables, so moving one changes the
    // record. The second set of skills shares its keys with the first, yet both are variables of
    // their own.
    AddVariable(m_callsign, "callsign");
    AddVariable(m_fullName, "full_name");
    AddVariable(m_upkeep, "upkeep");
    AddVariable(m_background, "background");
    AddVariable(m_faceTexture, "face_texture");
    AddVariable(m_signTexture, "sign_texture");
    AddVariable(m_piloting, "piloting");
    AddVariable(m_guns, "guns");
    AddVariable(m_rockets, "rockets");
    AddVariable(m_electronicWarfare, "electronic_warfare");
    AddVariable(m_pilotingB, "piloting");
    AddVariable(m_gunsB, "guns");
    AddVariable(m_rocketsB, "rockets");
    AddVariable(m_electronicWarfareB, "electronic_warfare");
    AddVariable(m_kills, "kills");
    AddVariable(m_points, "points");
    AddVariable(m_morale, "morale");
    AddVariable(m_perks, nullptr);
    AddVariable(m_mappingName, "mapping_name");
    AddVariable(m_nameCopy, "");
    AddVariable(m_focusOnFirstRocket, "");
    AddVariable(m_focusValue1, "");
    AddVariable(m_focusValue2, "");
    AddVariable(m_focusValue3, "");
    m_actions.SetOwner(this);
    // The class is final, so this virtual call from the constructor reaches the SetName below and
    // fills the name copy as well.
    SetName(name);
    NoteLooksChanged();
}

GamePilot::~GamePilot()
{
    // Both steps need the members still alive, so they run here in the body. After MoveToTrash the
    // references are already empty and there is nothing left to undo.
    LeaveFlight();
    UnbindShip();
}

const ClassID& GamePilot::GetStaticClassID()
{
    return CLSID_GamePilot;
}

bool GamePilot::IsKindOf(const ClassID& id) const
{
    return id == CLSID_GamePilot || GameObject::IsKindOf(id);
}

void GamePilot::SetName(const char* name)
{
    GameObject::SetName(name);
    // A null name is passed on as it is to the base, but the copy holds the empty text instead.
    m_nameCopy.Set(name != nullptr ? name : "");
}

void GamePilot::NoteLooksChanged()
{
    // One count for all pilots: a stamp read from one pilot never matches another's.
    static uint64_t lastStamp = 0;
    // Incremented before use, so the first stamp is 1 and 0 is never handed out. Two new pilots
    // get 1 and 2; if the first then loads a record, it moves on to 3.
    m_looksStamp = ++lastStamp;
}

bool GamePilot::ReadXML(const XML::XMLElement* element)
{
    // A read that fails half-way has still changed the values before it.
    NoteLooksChanged();
    return GameObject::ReadXML(element);
}

void GamePilot::RestoreDefault()
{
    NoteLooksChanged();
    GameObject::RestoreDefault();
}

void GamePilot::AssignFrom(const StoredVariable& other)
{
    NoteLooksChanged();
    GameObject::AssignFrom(other);
}

ShipCarcass* GamePilot::GetShip()
{
    return m_ship.Get();
}

void GamePilot::SetShip(ShipCarcass* ship)
{
    if (ship == GetShip())
        return;
    // The old AI is detached while the old ship is still bound, because detaching takes its mass
    // off that ship.
    DropAI();
    m_ship.Assign(ship);
    m_flags |= kRecomputeLocation;
    // A dead ship is let go of at once, so the check below finds no ship, no AI is made, and the
    // pilot ends up without a ship.
    if (ship != nullptr && ship->IsDead())
        m_ship.Release();
    if (GetShip() != nullptr)
    {
        m_ai = std::make_unique<PilotAI>();
        m_ai->OnAttach(this);
    }
    // The flight's ship count depends on which members have a ship, so it has to be counted again
    // after the change.
    if (ShipFlight* flight = GetFlight())
        flight->InvalidateShipCount();
}

ShipFlight* GamePilot::GetFlight()
{
    return m_flight.Get();
}

void GamePilot::SetFlight(ShipFlight* flight)
{
    m_flight.Assign(flight);
}

void GamePilot::ForgetFlight(const ShipFlight* flight)
{
    // The comparison keeps a late call from a former flight from cutting the pilot loose from the
    // flight it has joined since.
    if (m_flight.PeekObject() == flight)
        m_flight.Release();
}

ShipGroup* GamePilot::GetGroup()
{
    ShipFlight* flight = GetFlight();
    return flight != nullptr ? flight->GetGroup() : nullptr;
}

GameTeam* GamePilot::GetTeam()
{
    ShipGroup* group = GetGroup();
    return group != nullptr ? group->GetTeam() : nullptr;
}

HashString GamePilot::GetSide()
{
    GameTeam* team = GetTeam();
    return team != nullptr ? team->GetName() : HashString();
}

int32_t GamePilot::GetRelationToPlayerGroup()
{
    ShipGroup* group = GetGroup();
    // The result is 0 without the diplomacy manager too, which is looked up only once there is a
    // group.
    DiplomacyManager* diplomacy = group != nullptr ? Root::GetDiplomacyManager() : nullptr;
    return diplomacy != nullptr ? diplomacy->GetRelation(group->GetName(), GetPlayerGroupName()) : 0;
}

void GamePilot::LeaveFlight()
{
    if (ShipFlight* held = m_flight.Peek())
        held->RemoveMember(this);
    m_flight.Release();
}

void GamePilot::ForgetShip(const ShipCarcass* ship)
{
    if (m_ship.PeekObject() != ship)
        return;
    // The ship is going: the AI has nothing left to take its mass off.
    m_ship.Release();
    DropAI();
}

void GamePilot::UnbindShip()
{
    DropAI();
    // The pointer is kept before the reference is emptied, and the ship is told last. If the ship
    // answers with ForgetShip, that finds no match and returns.
    ShipCarcass* ship = m_ship.Peek();
    m_ship.Release();
    if (ship != nullptr)
        ship->ForgetPilot(this);
}

void GamePilot::DropAI()
{
    if (m_ai == nullptr)
        return;
    // The AI is still held by m_ai while it detaches, and is deleted only afterwards.
    m_ai->OnDetach();
    m_ai.reset();
}

int GamePilot::SendCommand(Command* command)
{
    return m_ai != nullptr ? m_ai->OnCommand(command) : 0;
}

int32_t GamePilot::GetAIStrategyKind() const
{
    // The escort strategy's class id.
    constexpr int32_t kEscortStrategy = 121;
    return m_ai != nullptr && m_ai->GetStrategyClassID() == kEscortStrategy ? 12 : 0;
}

void GamePilot::SetFocusOnFirstRocket(float value1, float value2, float value3)
{
    m_focusOnFirstRocket.Set(true);
    m_focusValue1.Set(value1);
    m_focusValue2.Set(value2);
    m_focusValue3.Set(value3);
}

bool GamePilot::IsRocketReady()
{
    ShipCarcass* ship = GetShip();
    // The AI is tested apart from the ship, since LoadState restores the two from separate values
    // and a record may hold a ship without an AI.
    return ship != nullptr && m_ai != nullptr && ship->HasReadyLauncher() && m_ai->IsSelfDirected();
}

bool GamePilot::IsControlBlocked() const
{
    for (const SpecialActionType type : {kActionJinxed, kActionHackShip})
    {
        const BaseSpecialImplementation* effect = m_implementations.FindByType(type);
        // A held effect may already have run out. One with 0.1 left after a step of 0.2 stands at
        // -0.1 and no longer blocks.
        if (effect != nullptr && !effect->IsExpired())
            return true;
    }
    return false;
}

void GamePilot::SetLocationState(int32_t state)
{
    m_locationState = state;
    // With the bit cleared, the given state stands until another ship is set. That is how
    // kLocationEjected lasts, as the recompute yields only in base or in space.
    m_flags &= ~kRecomputeLocation;
}

int32_t GamePilot::GetLocationState()
{
    if ((m_flags & kRecomputeLocation) != 0)
    {
        m_flags &= ~kRecomputeLocation;
        // A fighter docked in its carrier counts as in base.
        ShipCarcass* ship = GetShip();
        const bool docked = ship != nullptr && ship->IsKindOf(Interceptor::GetStaticClassID()) &&
                            static_cast<Interceptor*>(ship)->GetCarrier() != nullptr;
        m_locationState = ship == nullptr || docked ? kLocationInBase : kLocationInSpace;
    }
    return m_locationState;
}

float GamePilot::AddGroupInspireBonus(float skill)
{
    ShipGroup* group = GetGroup();
    return group != nullptr ? group->AddInspireBonus(skill) : skill;
}

float GamePilot::GetPiloting()
{
    return AddGroupInspireBonus(BaseSkill(*this, &SkillCalculator::Piloting));
}

float GamePilot::GetGunnery()
{
    return AddGroupInspireBonus(BaseSkill(*this, &SkillCalculator::Guns));
}

float GamePilot::GetMissiles() const
{
    return BaseSkill(*this, &SkillCalculator::Rockets);
}

float GamePilot::GetElectronicsOperation() const
{
    return BaseSkill(*this, &SkillCalculator::ElectronicWarfare);
}

void GamePilot::GainExperience(float amount)
{
    ScriptParam call("ModifyGainedExperience", 2, 1);
    call.PushHandle(kScriptClass, GetUniqID());
    call.PushNumber(amount);
    call.Execute();
    // The points grow by the script's number rather than by the plain amount, so a negative answer
    // takes points away.
    m_points.Set(m_points.Get() + static_cast<float>(call.GetNumber(1, amount)));
}

void GamePilot::OnEnemyKilled(GameObject* victim, bool killer, float amount)
{
    if (victim == nullptr)
        return;
    // The pilot's remark on the kill is spoken once the pilots' speech exists.
    if (killer)
        m_kills.Set(m_kills.Get() + 1);
    GainExperience(amount);
}

bool GamePilot::IsFearless()
{
    ShipGroup* group = GetGroup();
    if (group == nullptr)
        return false;
    if (group->IsFearless())
        return true;
    ScriptParam call("PilotIsFearless", 1, 1);
    call.PushHandle(kScriptClass, GetUniqID());
    call.Execute();
    return call.GetNumber(1) != 0.0;
}

bool GamePilot::GetSignImage(String& textureFile, String& coordFile, int32_t& cell) const
{
    const GUIApplication* gui = Root::Find<GUIApplication>();
    const GUITextureManager* textures = gui != nullptr ? gui->GetTextureManager() : nullptr;
    if (textures == nullptr)
        return false;
    const char* name = m_signTexture.Get().c_str();
    // A description whose first part has no texture falls through to the short list. The outputs
    // are written only on the paths that return true.
    if (const GUITextureRect* picture = textures->FindTextureRect(name))
    {
        if (const GUITexture* texture = picture->GetPartTexture(0))
        {
            textureFile = texture->GetTextureFile();
            coordFile = texture->GetCoordFile();
            cell = picture->GetPartCell(0);
            return true;
        }
    }
    if (const std::optional<ShortTextureDesc> entry = textures->GetShortTextureDesc(name))
    {
        // An entry with the stems "a" and "b" gives "GUI\a.dds" and "GUI\b.tuv".
        textureFile = String("GUI\\") + entry->textureStem + ".dds";
        coordFile = String("GUI\\") + entry->coordStem + ".tuv";
        cell = entry->cell;
        return true;
    }
    return false;
}

void GamePilot::AddSpecialImplementation(std::unique_ptr<BaseSpecialImplementation> implementation)
{
    m_implementations.Add(std::move(implementation));
}

bool GamePilot::SaveState(StreamOut& out)
{
    bool ok = GameObject::SaveState(out);
    // The write stands before "&& ok" so that it still runs after an earlier failure; the other
    // way round, one failure would skip the later parts.
    ok = m_flight.Save(out) && ok;
    ok = m_ship.Save(out) && ok;
    ok = out.WriteInt32(m_locationState) && ok;
    ok = out.WriteInt32(m_flags) && ok;
    ok = out.WriteInt32(m_ai != nullptr ? 1 : 0) && ok;
    if (m_ai != nullptr)
        ok = m_ai->Save(out) && ok;
    ok = m_perks.SaveState(out) && ok;
    ok = m_actions.SaveState(out) && ok;
    ok = m_implementations.SaveState(out) && ok;
    return ok;
}

bool GamePilot::LoadState(StreamIn& in)
{
    NoteLooksChanged();
    bool ok = GameObject::LoadState(in);
    // Fetched before the reference is overwritten, as the flight being left must count its ships
    // again too.
    ShipFlight* flightBefore = GetFlight();
    ok = m_flight.Load(in) && ok;
    ok = m_ship.Load(in) && ok;
    // The record may seat the pilot in another ship or flight, as SetShip and a flight's AddPilot
    // would: the flights he leaves and joins count their ships again, and the sides note the change.
    for (ShipFlight* flight : {flightBefore, GetFlight()})
    {
        if (flight != nullptr)
            flight->InvalidateShipCount();
    }
    GameTeam::NoteSidesChanged();
    ok = in.ReadInt32(m_locationState) && ok;
    // The recompute bit comes back with the flags. A record with state 2 and the bit clear
    // therefore keeps the pilot ejected after the load.
    ok = in.ReadInt32(m_flags) && ok;
    int32_t hasAI = 0;
    // Without this word there is no telling whether an AI record follows, so nothing after it can
    // be read.
    if (!in.ReadInt32(hasAI))
        return false;
    DropAI();
    if (hasAI != 0)
    {
        std::unique_ptr<SerializableObject> object =
            ClassFactory::Instance().CreateInstance(PilotAI::GetStaticClassID());
        if (object == nullptr)
            return false;
        // Ownership passes from the factory's pointer to m_ai. The cast relies on the factory
        // making a PilotAI for that class id.
        m_ai.reset(static_cast<PilotAI*>(object.release()));
        // The rest of the record cannot be found past a damaged AI record.
        if (!m_ai->Load(in))
            return false;
    }
    ok = m_perks.LoadState(in) && ok;
    ok = m_actions.LoadState(in) && ok;
    ok = m_implementations.LoadState(in) && ok;
    // An action's record does not hold its owner, so the actions just read are given it here.
    m_actions.SetOwner(this);
    return ok;
}

bool GamePilot::MinimalSaveState(StreamOut& out)
{
    bool ok = GameObject::SaveState(out);
    ok = out.WriteInt32(m_locationState) && ok;
    ok = out.WriteInt32(m_flags) && ok;
    // Only a live ship is recorded. The empty name written otherwise tells MinimalLoadState that
    // no ship record follows.
    ShipCarcass* ship = GetShip();
    ok = out.WriteString(ship != nullptr ? ship->GetName().GetString() : String()) && ok;
    if (ship != nullptr)
        ok = ship->MinimalSaveState(out) && ok;
    ok = m_perks.SaveState(out) && ok;
    ok = m_actions.SaveState(out) && ok;
    return ok;
}

bool GamePilot::MinimalLoadState(StreamIn& in)
{
    NoteLooksChanged();
    bool ok = GameObject::LoadState(in);
    ok = in.ReadInt32(m_locationState) && ok;
    ok = in.ReadInt32(m_flags) && ok;
    String shipName;
    if (!in.ReadString(shipName))
        return false;
    if (!shipName.IsEmpty())
    {
        ModuleManager* modules = Root::GetModuleManager();
        BaseCarcass* carcass = modules != nullptr ? modules->CreateCarcass(shipName.c_str()) : nullptr;
        if (carcass == nullptr)
            return false;
        if (!carcass->IsKindOf(ShipCarcass::GetStaticClassID()))
        {
            // The carcass is already made but bound to no pilot, so it is killed before giving up.
            carcass->Kill();
            return false;
        }
        auto* ship = static_cast<ShipCarcass*>(carcass);
        // The ship reads its record before it is bound, so a failure leaves the pilot without this
        // ship.
        if (!ship->MinimalLoadState(in))
        {
            ship->Kill();
            return false;
        }
        ship->SetPilot(this);
        ship->UpdateTrailColor();
    }
    ok = m_perks.LoadState(in) && ok;
    ok = m_actions.LoadState(in) && ok;
    m_actions.SetOwner(this);
    // Runs after the actions are read, or the recorded charges would replace the fresh ones. An
    // action saved with 1 of 3 charges comes back with 3.
    m_actions.RechargeAll();
    return ok;
}

void GamePilot::Update(float dt)
{
    // The effects count down before the AI runs, so a Jinxed effect that runs out in this step no
    // longer blocks the AI in the same step.
    m_implementations.Update(dt);
    m_actions.Update(dt);
    if (m_ai != nullptr)
        m_ai->Update(dt);
}

void GamePilot::MoveToTrash()
{
    // Flight and ship let go of the pilot before the base class moves it to the trash, so neither
    // keeps hold of a trashed pilot.
    LeaveFlight();
    UnbindShip();
    GameObject::MoveToTrash();
}
