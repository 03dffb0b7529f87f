/*
 * Makes XML text for pilots, perks and special actions and has the real managers read it from
 * files. The free functions each return the text of one element or its children, with the required
 * parts filled in; the fixture's Load methods wrap such text in a root element, write it to the
 * test's folder and pass the file to the manager. SetUp puts the managers into the global g_Root
 * and TearDown deletes it, so the raw manager pointers hold only between the two. Record and
 * LivePilots then look at the outcome, as saved bytes and as a count of living pilots.
 */
#pragma once
// A program folder with its log and a root of the test's own holding the layers,
// the script dispatcher, the pilot manager and the specials catalogue; the tests
// write small databases and scripts and read the log back.

#include "core/GameObject.h"
#include "core/LogCapture.h"
#include "core/Stream.h"
#include "core/StreamBytes.h"
#include "core/XMLDocument.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/GameSession.h"
#include "game/Root.h"
#include "pilots/BaseSpecialAction.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "pilots/SpecialTestClasses.h"
#include "pilots/SpecialsManager.h"
#include "script/Lua4.h"
#include "script/ScriptDispatcher.h"

#include <memory>
#include <string>
#include <vector>

// The children every action definition needs, with the level, charges and recharge time given.
inline std::string ActionParams(const std::string& internalName, int level, int charges = 2,
                                const std::string& rechargeTime = "5", const std::string& aura = "glow")
{
    // The texts derive from the internal name: "dash" gives the name "dash name", the description
    // "about dash" and the icon "icon_dash". Arguments are joined in unescaped, so they must
    // already be valid XML; the recharge time is plain text and need not be a number.
    return "<internal_name>" + internalName + "</internal_name><name>" + internalName +
           " name</name><level>" + std::to_string(level) + "</level><charges>" + std::to_string(charges) +
           "</charges><description>about " + internalName + "</description><icon>icon_" + internalName +
           "</icon><auraFX>" + aura + "</auraFX><rechargeTime>" + rechargeTime +
           "</rechargeTime><upgrade_cost>30</upgrade_cost>";
}

inline std::string BoostDefinition(const std::string& internalName, int level, const std::string& extra = "")
{
    // Charges, recharge time and aura keep the defaults of ActionParams; extra follows the boost
    // as a further child of the definition.
    return "<TestBoost>" + ActionParams(internalName, level) + "<boost>1.5</boost>" + extra + "</TestBoost>";
}

// Every required child of a pilot entry with the skills and the perk names given.
inline std::string PilotEntry(const std::string& name, const std::string& skills = "5,7,3,2",
                              const std::vector<std::string>& perks = {}, const std::string& points = "100")
{
    // The skills in the order piloting, guns, rockets, electronic warfare: "5,7,3,2" gives guns 7.
    // At least four values are needed, as the first four are read by index below; further ones are
    // ignored.
    std::vector<std::string> values;
    size_t start = 0;
    for (size_t comma = skills.find(','); start <= skills.size(); comma = skills.find(',', start))
    {
        // A trailing comma yields an empty last value: "5,7,3," leaves electronic warfare blank.
        values.push_back(
            skills.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // The last value has no comma after it. Without this break, npos + 1 would wrap to 0 and
        // the split would start over without end.
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    std::string xml =
        "<GamePilot name=\"" + name + "\"><callsign>cs_" + name + "</callsign><full_name>Full " + name +
        "</full_name><upkeep>10</upkeep><background>bg</background><face_texture>face_" + name +
        "</face_texture><sign_texture>sign_" + name + "</sign_texture><piloting>" + values[0] +
        "</piloting><guns>" + values[1] + "</guns><rockets>" + values[2] + "</rockets><electronic_warfare>" +
        values[3] + "</electronic_warfare><kills>2</kills><points>" + points +
        "</points><morale>5</morale><PerkDefines>";
    for (const std::string& perk : perks)
        xml += "<perk>" + perk + "</perk>";
    return xml + "</PerkDefines><mapping_name>tree</mapping_name></GamePilot>";
}

// A perk entry with its requirements; extra goes into the requirements.
inline std::string PerkEntry(const std::string& name, const std::string& replace = "",
                             const std::string& requirements = "", const std::string& fullName = "")
{
    // The four skill requirements are all different, 1 to 4, so a mix-up between them shows in a
    // test. An empty fullName becomes "Full " and the name.
    return "<Perk name=\"" + name + "\"><full_name>" + (fullName.empty() ? "Full " + name : fullName) +
           "</full_name><description>desc " + name + "</description><replace>" + replace +
           "</replace><icon_name_small>s_" + name + "</icon_name_small><icon_name_big>b_" + name +
           "</icon_name_big><upgrade_cost>40</upgrade_cost><is_upgrade_disabled>0</is_upgrade_disabled>"
           "<PerkRequirements><piloting>1</piloting><guns>2</guns><rockets>3</rockets><electronic>4</"
           "electronic>"
           "<pilot_name>someone</pilot_name>" +
           requirements + "</PerkRequirements></Perk>";
}

class PilotFixture : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        LogCaptureTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it is checked here
        // before the root is built.
        ASSERT_FALSE(HasFatalFailure());
        g_Root = new Root();
        // The root is given only the address of the fixture's file system, which is why TearDown
        // deletes the root before the base class cleans up.
        g_Root->SetVFS(&m_vfs);
        g_Root->Set(std::make_unique<LayerManager>());
        g_Root->Set(std::make_unique<ScriptDispatcher>());
        m_pilots = g_Root->Set(std::make_unique<PilotManager>());
        m_specials = g_Root->Set(std::make_unique<SpecialsManager>(nullptr, nullptr));
    }
    void TearDown() override
    {
        // The root deletes its managers in the game's release order.
        delete g_Root;
        // Cleared so that a later test whose SetUp stops before making a root deletes null, not
        // this root a second time.
        g_Root = nullptr;
        LogCaptureTest::TearDown();
    }

    void LoadPilots(const std::string& entries)
    {
        m_folder.WriteFile("pilots.xml", "<Pilots>" + entries + "</Pilots>");
        // A failure here leaves only this helper; the calling test goes on unless it checks for
        // fatal failures itself.
        ASSERT_TRUE(m_pilots->LoadPilotXML("pilots.xml"));
    }
    void LoadPerks(const std::string& entries)
    {
        m_folder.WriteFile("perks.xml", "<Perks>" + entries + "</Perks>");
        ASSERT_TRUE(m_pilots->LoadPerkXML("perks.xml"));
    }
    // Reads the definitions as the specials catalogue; the result of the reading.
    bool LoadSpecials(const std::string& elements, const char* root = "Specials")
    {
        // The root name can be changed to see how the catalogue takes a document of another kind,
        // so the result is returned, not asserted.
        m_folder.WriteFile("specials.xml", std::string("<") + root + ">" + elements + "</" + root + ">");
        const std::unique_ptr<XML::XMLDocument> document = m_specials->LoadDocument("specials.xml");
        return m_specials->LoadSpecials(document.get());
    }
    // Runs a Lua chunk that must succeed.
    static void RunScript(const std::string& chunk)
    {
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), chunk.c_str()), Lua4::kStatusOk) << chunk;
    }
    GamePilot* Pilot(const char* name)
    {
        GamePilot* pilot = m_pilots->CreatePilot(name);
        // An ASSERT cannot be used in a function that returns a value, so a missing pilot marks
        // the test as failed and the caller still gets null.
        EXPECT_NE(pilot, nullptr) << name;
        return pilot;
    }
    const BaseSpecialAction* Definition(const char* internalName) const
    {
        const BaseSpecialAction* definition = m_specials->FindByInternalName(internalName);
        EXPECT_NE(definition, nullptr) << internalName;
        return definition;
    }

    static std::vector<unsigned char> Record(Serializable& object)
    {
        MemoryStream stream(0);
        // A failed save marks the test as failed, yet whatever can be drained from the stream is
        // still returned.
        EXPECT_TRUE(object.SaveState(stream));
        return Drain(stream);
    }

    // The game objects in their layer that are not dead.
    static int LivePilots()
    {
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT);
        int live = 0;
        for (const LayerLink* link = layer ? layer->GetFirstLink() : nullptr; link != nullptr;
             link = link->next)
        {
            const GameObject* object = GameObject::FromLayerItem(link->item);
            // Adds 1 for a living pilot and 0 for anything else. Other kinds of object in the
            // layer are passed over, as are dead pilots still linked there.
            live += object != nullptr && !object->IsDead() && object->IsKindOf(GamePilot::GetStaticClassID());
        }
        return live;
    }

    // Both are owned by the root and dangle once TearDown has deleted it.
    PilotManager* m_pilots = nullptr;
    SpecialsManager* m_specials = nullptr;
};
