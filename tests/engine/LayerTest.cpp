/*
 * Checks in which order layers call their items and when items are deleted. The manager goes
 * through its layers by ascending id, a layer goes through its items from newest to oldest, and
 * the third update pass ends with a sweep that deletes flagged items. RecordingItem writes each
 * call into the journal of the fixture, and its hooks let an item delete, flag, add or remove
 * items in the middle of a pass. Most expectations compare whole journals, so the order and the
 * number of calls both count. Items are created with new and left to their layers; a test deletes
 * one itself when it has taken it out, or when the deletion is what it checks.
 */
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"

#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using Journal = std::vector<std::string>;

// Notes every call it receives in a shared journal ("a p2 0.1", "a render", "a deleted").
class RecordingItem : public LayerItem
{
public:
    // With the default id of -1 the item joins no layer and has to be added by hand; any other id
    // puts it into that layer during construction.
    RecordingItem(std::string name, Journal& journal, int32_t layerId = -1)
        : LayerItem(layerId), m_name(std::move(name)), m_journal(journal)
    {
    }
    // The line is written before the hook runs, so an owner stands in the journal ahead of the
    // child that its hook deletes.
    ~RecordingItem() override
    {
        m_journal.push_back(m_name + " deleted");
        if (onDelete)
            onDelete();
    }

    // Reads a public field, so a test can choose the passes after the item has joined its layer.
    int32_t GetUpdatePasses() const override { return passes; }
    void UpdatePass1(float step) override { Note("p1", step); }
    // The hook has to stay the last statement: some tests delete the item in it, and no member may
    // be touched after that.
    void UpdatePass2(float step) override
    {
        Note("p2", step);
        if (onUpdate2)
            onUpdate2();
    }
    void UpdatePass3(float step) override { Note("p3", step); }
    void Render(float) override { m_journal.push_back(m_name + " render"); }
    void ReleaseDeviceObjects() override
    {
        m_journal.push_back(m_name + " release");
        SetDeviceObjectsValid(0);
    }
    // With restores set to false the item plays one that cannot rebuild its device objects: it
    // stays invalid and flags itself for deletion.
    void RestoreDeviceObjects() override
    {
        m_journal.push_back(m_name + " restore");
        SetDeviceObjectsValid(restores ? 1 : 0);
        if (!restores)
            SetDeleteFlag(1);
    }
    // Returning false means that the item has no place in the sorting, and position and radius are
    // left unset. The radius is the same for all sortable items, so only the position can decide
    // their order.
    bool GetSortPosition(float, Vector3& position, float& radius) override
    {
        if (!sortable)
            return false;
        position = sortPosition;
        radius = 1.0f;
        return true;
    }

    std::function<void()> onUpdate2;
    std::function<void()> onDelete;
    bool restores = true;
    bool sortable = false;
    int32_t passes = kUpdatePass1 | kUpdatePass2 | kUpdatePass3;
    Vector3 sortPosition;

private:
    // Two decimals hide float rounding, so a step of 0.1f is always written as "0.10" and can be
    // compared as text.
    void Note(const char* pass, float step)
    {
        char text[32];
        snprintf(text, sizeof(text), " %s %.2f", pass, step);
        m_journal.push_back(m_name + text);
    }

    std::string m_name;
    Journal& m_journal;
};

// Global because the render callbacks are plain function pointers without a context argument. It
// survives from test to test, so SetUp empties it.
Journal g_callbackJournal;
void BeginCallback()
{
    g_callbackJournal.push_back("begin");
}
void EndCallback()
{
    g_callbackJournal.push_back("end");
}

class LayerTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        g_callbackJournal.clear();
    }
    // Only the journal lines that end with the text.
    Journal Filter(const std::string& suffix) const
    {
        Journal lines;
        for (const std::string& line : m_journal)
        {
            // The length is tested first because the subtraction is unsigned and would wrap around
            // for a line shorter than the suffix. For "5 render" and "render" the comparison
            // starts at 8 - 6 = 2.
            if (line.size() >= suffix.size() &&
                line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    // Items hold a reference to this journal and write to it even from their destructors, so the
    // layers must be emptied before the fixture is destroyed.
    Journal m_journal;
};

TEST_F(LayerTest, PassesRunInAscendingIdWhateverTheCreationOrder)
{
    // The same five ids in four orders. They must sort as numbers: as text "20" would come before
    // "5".
    const std::vector<std::vector<int32_t>> orders = {
        {20, 5, 0, 31, 23}, {0, 5, 20, 23, 31}, {31, 23, 20, 5, 0}, {23, 0, 31, 5, 20}};
    for (const std::vector<int32_t>& order : orders)
    {
        m_journal.clear();
        // Also drops the layers of the round before, so each round creates all five anew. The
        // deletions are written after the journal was cleared, which is why the checks below
        // filter by suffix.
        Layers().RemoveAllItems();
        for (const int32_t id : order)
        {
            Layers().CreateLayer(id, nullptr, nullptr, true, true, false);
            new RecordingItem(std::to_string(id), m_journal, id);
        }
        Layers().UpdatePass2(0.1f);
        Layers().RenderAll(0.5f);
        EXPECT_EQ(Filter("p2 0.10"),
                  (Journal{"0 p2 0.10", "5 p2 0.10", "20 p2 0.10", "23 p2 0.10", "31 p2 0.10"}));
        EXPECT_EQ(Filter("render"), (Journal{"0 render", "5 render", "20 render", "23 render", "31 render"}));

        std::vector<int32_t> walked;
        // The walk moves from one existing layer to the next and skips the unused ids in between.
        for (Layer* layer = Layers().GetFirstLayer(); layer != nullptr;
             layer = LayerManager::GetNextLayer(*layer))
            walked.push_back(layer->GetId());
        EXPECT_EQ(walked, (std::vector<int32_t>{0, 5, 20, 23, 31}));
        EXPECT_EQ(Layers().GetLayerCount(), 5);
    }
}

TEST_F(LayerTest, ATickRunsThePassesLayerByLayerThenSweepsEveryLayer)
{
    // This layer is neither updated nor drawn, yet the sweep has to reach it: its item gets no
    // pass call but is deleted.
    Layers().CreateLayer(LAYER_GAMETRASH, nullptr, nullptr, false, false, false);
    Layers().CreateLayer(LAYER_GAMEOBJECT, nullptr, nullptr, false, true, false);
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, false);
    auto* object = new RecordingItem("object", m_journal, LAYER_GAMEOBJECT);
    auto* mesh = new RecordingItem("mesh", m_journal, LAYER_OBJECTS);
    auto* trashed = new RecordingItem("trashed", m_journal, LAYER_GAMETRASH);
    trashed->SetDeleteFlag(1);
    // Flagged in pass 2, yet still called in pass 3: deletion waits for the sweep.
    object->onUpdate2 = [object] { object->SetDeleteFlag(1); };

    Layers().UpdatePass1(0.1f);
    Layers().UpdatePass2(0.1f);
    Layers().UpdatePass3(0.1f);
    // Both deletions come after the last p3 line, so the sweep starts only when every layer has
    // finished pass 3. It then follows the layer order, which puts "trashed" before "object".
    EXPECT_EQ(m_journal, (Journal{"object p1 0.10", "mesh p1 0.10", "object p2 0.10", "mesh p2 0.10",
                                  "object p3 0.10", "mesh p3 0.10", "trashed deleted", "object deleted"}));
    EXPECT_EQ(Layers().GetLayer(LAYER_GAMETRASH)->GetCount(), 0);
    EXPECT_EQ(Layers().GetLayer(LAYER_GAMEOBJECT)->GetCount(), 0);
    EXPECT_TRUE(mesh->IsInLayer(*Layers().GetLayer(LAYER_OBJECTS)));
}

// Each pass calls the items that take part in it, whatever the others do; a newcomer on the link an
// item left is asked for its own passes.
TEST_F(LayerTest, APassCallsOnlyTheItemsThatTakePartInIt)
{
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, false);
    // The masks combine 1 for pass one, 2 for pass two and 4 for pass three: "all" is 1 + 2 + 4 =
    // 7 and "ends" is 1 + 4 = 5, so it skips the middle pass.
    const struct
    {
        const char* name;
        int32_t passes;
    } items[] = {{"all", 7}, {"first", 1}, {"second", 2}, {"third", 4}, {"ends", 5}, {"none", 0}};
    std::map<std::string, RecordingItem*> made;
    for (const auto& item : items)
    {
        made[item.name] = new RecordingItem(item.name, m_journal, LAYER_OBJECTS);
        // Set after the item has joined. The layer therefore cannot settle the passes at joining
        // time, when the base constructor would not reach the override anyway.
        made[item.name]->passes = item.passes;
    }
    // Returns a copy of the journal, so a result stays valid when the next call clears the
    // original.
    const auto tick = [this]
    {
        m_journal.clear();
        Layers().UpdatePass1(0.1f);
        Layers().UpdatePass2(0.1f);
        Layers().UpdatePass3(0.1f);
        Layers().RenderAll(0.5f);
        return m_journal;
    };
    // Each group runs from the newest item to the oldest. The passes do not affect drawing: "none"
    // takes part in no update and is still rendered, first because it joined last.
    const Journal ticked = {"ends p1 0.10", "first p1 0.10", "all p1 0.10",  "second p2 0.10", "all p2 0.10",
                            "ends p3 0.10", "third p3 0.10", "all p3 0.10",  "none render",    "ends render",
                            "third render", "second render", "first render", "all render"};
    EXPECT_EQ(tick(), ticked);

    // The third-pass item leaves; a newcomer of all passes takes its link and is called in each.
    Layers().RemoveFromLayer(LAYER_OBJECTS, *made["third"]);
    delete made["third"];
    m_journal.clear();
    new RecordingItem("newcomer", m_journal, LAYER_OBJECTS);
    const Journal next = tick();
    // Exactly one call in each pass: a pass mask remembered from the item that left would give the
    // newcomer pass 3 alone.
    EXPECT_EQ(std::count(next.begin(), next.end(), "newcomer p1 0.10"), 1);
    EXPECT_EQ(std::count(next.begin(), next.end(), "newcomer p2 0.10"), 1);
    EXPECT_EQ(std::count(next.begin(), next.end(), "newcomer p3 0.10"), 1);
    EXPECT_EQ(std::count(next.begin(), next.end(), "third p3 0.10"), 0);
}

TEST_F(LayerTest, GameTimeLayersTakeTheGameStepAndStopWhenPausedWhileRealTimeRuns)
{
    Layers().CreateLayer(LAYER_CAMERA, nullptr, nullptr, false, true, false);
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, true);
    new RecordingItem("real", m_journal, LAYER_CAMERA);
    new RecordingItem("game", m_journal, LAYER_OBJECTS);

    // The real-time layer gets 0.10 in every case. The game-time layer gets 0.1 * 2 = 0.20 at
    // double speed and 0.00 when paused; it is still called then, just with an empty step.
    const struct
    {
        int32_t mode;
        float factor;
        Journal expected;
    } cases[] = {
        {0, 1.0f, {"real p1 0.10", "game p1 0.10"}},
        {2, 2.0f, {"real p1 0.10", "game p1 0.20"}},
        {1, 0.0f, {"real p1 0.10", "game p1 0.00"}},
    };
    for (const auto& c : cases)
    {
        m_journal.clear();
        Time().SetSpeed(c.mode, c.factor);
        // The new speed has to pass through a tick before the steps are read. The manager is then
        // given one step for both layers, and the game-time layer uses its own instead.
        RunTick();
        Layers().UpdatePass1(Time().GetTickStep());
        EXPECT_EQ(m_journal, c.expected) << "speed mode " << c.mode;
    }
}

TEST_F(LayerTest, AddingToAMissingIdCreatesADefaultLayerAndReaddingMovesToTheHead)
{
    // No layer with this id was created, so joining makes one. The checks below pin its defaults:
    // drawn and updated in real time, without callbacks, and skipped when empty.
    auto* first = new RecordingItem("first", m_journal, LAYER_NET);
    const Layer* layer = Layers().GetLayer(LAYER_NET);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->GetRenderEnabled());
    EXPECT_TRUE(layer->GetUpdateEnabled());
    EXPECT_FALSE(layer->GetUseGameTime());
    EXPECT_FALSE(layer->GetDrawWhenEmpty());
    EXPECT_EQ(layer->GetBeginRender(), nullptr);
    EXPECT_EQ(layer->GetEndRender(), nullptr);

    auto* second = new RecordingItem("second", m_journal, LAYER_NET);
    EXPECT_EQ(layer->GetFirstLink()->item, second);
    // Adding an item that is already in the layer moves its entry instead of making a second one:
    // the count stays 2 and the item still reports one layer.
    Layers().AddToLayer(LAYER_NET, *first);
    EXPECT_EQ(layer->GetCount(), 2);
    EXPECT_EQ(layer->GetFirstLink()->item, first);
    EXPECT_EQ(layer->GetFirstLink()->next->item, second);
    EXPECT_EQ(first->GetLayerCount(), 1);

    Layers().RemoveFromLayer(LAYER_NET, *first);
    EXPECT_EQ(layer->GetCount(), 1);
    EXPECT_EQ(first->GetLayerCount(), 0);
    // No layer holds the item any more, so no sweep would delete it.
    delete first;
}

TEST_F(LayerTest, CreatingAnExistingIdChangesOnlyItsSwitchesAndCallbacks)
{
    Layer* layer = Layers().CreateLayer(LAYER_LINEOBJECTS, nullptr, nullptr, true, true, false);
    // CreateLayer has no parameter for this switch, so the second call must leave it as it is,
    // just as it keeps the items.
    layer->SetDrawWhenEmpty(true);
    new RecordingItem("line", m_journal, LAYER_LINEOBJECTS);

    // Every argument differs from the first call, so a value that was not taken over would show up
    // below.
    Layer* again = Layers().CreateLayer(LAYER_LINEOBJECTS, BeginCallback, EndCallback, false, false, true);
    EXPECT_EQ(again, layer);
    EXPECT_EQ(again->GetCount(), 1);
    EXPECT_TRUE(again->GetDrawWhenEmpty());
    EXPECT_FALSE(again->GetRenderEnabled());
    EXPECT_FALSE(again->GetUpdateEnabled());
    EXPECT_TRUE(again->GetUseGameTime());
    EXPECT_EQ(again->GetBeginRender(), &BeginCallback);
    EXPECT_EQ(again->GetEndRender(), &EndCallback);
}

TEST_F(LayerTest, EmptyLayersCallTheirCallbacksOnlyWhenTheyDrawWhenEmpty)
{
    Layer* layer = Layers().CreateLayer(LAYER_MOUSE, BeginCallback, EndCallback, true, true, false);
    Layers().RenderAll(0.0f);
    EXPECT_TRUE(g_callbackJournal.empty());

    layer->SetDrawWhenEmpty(true);
    Layers().RenderAll(0.0f);
    EXPECT_EQ(g_callbackJournal, (Journal{"begin", "end"}));

    // A layer that is not drawn calls nothing, with or without items.
    g_callbackJournal.clear();
    new RecordingItem("cursor", m_journal, LAYER_MOUSE);
    // Switching rendering off wins over drawing when empty, which is still set, and over the item
    // that is now in the layer.
    layer->SetRenderEnabled(false);
    Layers().RenderAll(0.0f);
    EXPECT_TRUE(g_callbackJournal.empty());
    EXPECT_TRUE(m_journal.empty());
}

TEST_F(LayerTest, AnItemInTwoUpdatedLayersIsUpdatedTwiceButDrawnOnce)
{
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, false);
    // Neither updated nor drawn, so belonging to this layer adds no calls; the journal shows one
    // update and one render.
    Layers().CreateLayer(LAYER_ALLMESHOBJECTS, nullptr, nullptr, false, false, false);
    Layers().CreateLayer(LAYER_LIGHT, nullptr, nullptr, true, true, false);
    auto* item = new RecordingItem("twice", m_journal, LAYER_OBJECTS);
    Layers().AddToLayer(LAYER_ALLMESHOBJECTS, *item);
    Layers().UpdatePass1(0.1f);
    Layers().RenderAll(0.0f);
    EXPECT_EQ(m_journal, (Journal{"twice p1 0.10", "twice render"}));

    m_journal.clear();
    // This layer does update, and an update pass does not check whether another layer has already
    // called the item, so the same pass reaches it twice.
    Layers().AddToLayer(LAYER_LIGHT, *item);
    Layers().UpdatePass3(0.1f);
    EXPECT_EQ(m_journal, (Journal{"twice p3 0.10", "twice p3 0.10"}));
}

TEST_F(LayerTest, TheSweepSurvivesItemsThatDeleteOtherItems)
{
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, false);
    Layers().CreateLayer(LAYER_LIGHT, nullptr, nullptr, true, true, false);
    // List order is newest first: owner, then its child, then a bystander.
    new RecordingItem("bystander", m_journal, LAYER_OBJECTS);
    auto* child = new RecordingItem("child", m_journal, LAYER_OBJECTS);
    Layers().AddToLayer(LAYER_LIGHT, *child);
    auto* owner = new RecordingItem("owner", m_journal, LAYER_OBJECTS);
    // The child is the next entry of the list being swept and sits in a second layer as well. A
    // sweep that remembered the next link before deleting the owner would go on with a dead item.
    owner->onDelete = [child] { delete child; };
    owner->SetDeleteFlag(1);

    Layers().UpdatePass3(0.1f);
    // The child was never flagged; it goes only because its owner deletes it. The bystander stays,
    // and the child leaves the light layer too.
    EXPECT_EQ(Filter("deleted"), (Journal{"owner deleted", "child deleted"}));
    EXPECT_EQ(Layers().GetLayer(LAYER_OBJECTS)->GetCount(), 1);
    EXPECT_EQ(Layers().GetLayer(LAYER_LIGHT)->GetCount(), 0);
}

// A sweep skips layers in which no item was flagged; every way of flagging an item still reaches it.
TEST_F(LayerTest, TheSweepFindsItemsFlaggedBeforeJoiningBetweenSweepsAndDuringOne)
{
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, false);
    Layers().CreateLayer(LAYER_LIGHT, nullptr, nullptr, true, true, false);
    new RecordingItem("bystander", m_journal, LAYER_OBJECTS);
    auto* early = new RecordingItem("early", m_journal);
    // Flagged while in no layer, so there is no layer to be told. The flag has to be noticed when
    // the item joins.
    early->SetDeleteFlag(1);
    Layers().AddToLayer(LAYER_OBJECTS, *early);
    auto* pardoned = new RecordingItem("pardoned", m_journal, LAYER_OBJECTS);
    pardoned->SetDeleteFlag(1);
    // Taking the flag back must save the item even though its layer has already been told that
    // something was flagged.
    pardoned->SetDeleteFlag(0);
    Layers().UpdatePass3(0.1f);
    EXPECT_EQ(Filter("deleted"), (Journal{"early deleted"}));

    // Flagged after a sweep that found nothing, while in two layers.
    Layers().UpdatePass3(0.1f);
    m_journal.clear();
    // Being in two layers, the item is flagged in both but must be deleted only once.
    Layers().AddToLayer(LAYER_LIGHT, *pardoned);
    pardoned->SetDeleteFlag(1);
    Layers().UpdatePass3(0.1f);
    EXPECT_EQ(Filter("deleted"), (Journal{"pardoned deleted"}));

    // The newest item is swept first; the one its destructor flags, already passed, goes at the next sweep.
    m_journal.clear();
    auto* flagger = new RecordingItem("flagger", m_journal, LAYER_LIGHT);
    auto* passed = new RecordingItem("passed", m_journal, LAYER_LIGHT);
    // The item "passed" is newer, so the sweep has already gone by it, still unflagged, when the
    // destructor of "flagger" runs. The flag set during the sweep has to be kept for the next one.
    flagger->onDelete = [passed] { passed->SetDeleteFlag(1); };
    flagger->SetDeleteFlag(1);
    Layers().UpdatePass3(0.1f);
    EXPECT_EQ(Filter("deleted"), (Journal{"flagger deleted"}));
    Layers().UpdatePass3(0.1f);
    // The journal was not cleared in between, so it holds the lines of both sweeps.
    EXPECT_EQ(Filter("deleted"), (Journal{"flagger deleted", "passed deleted"}));
    EXPECT_EQ(Layers().GetLayer(LAYER_LIGHT)->GetCount(), 0);
    EXPECT_EQ(Layers().GetLayer(LAYER_OBJECTS)->GetCount(), 1);
}

TEST_F(LayerTest, AnItemMayDeleteItselfDuringItsOwnUpdate)
{
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, false);
    new RecordingItem("older", m_journal, LAYER_OBJECTS);
    auto* self = new RecordingItem("self", m_journal, LAYER_OBJECTS);
    // After this call the pass must not read anything from the item. It still has to reach
    // "older", which comes next in the list.
    self->onUpdate2 = [self] { delete self; };
    Layers().UpdatePass2(0.1f);
    EXPECT_EQ(m_journal, (Journal{"self p2 0.10", "self deleted", "older p2 0.10"}));
}

// A long layer whose links were freed and handed out again is walked newest first; while the pass
// runs an item deletes itself, one adds a newcomer (left for the next pass) and one takes an older
// item a few places on out of the layer: every item in the layer when the pass began and still in it
// is visited once.
TEST_F(LayerTest, ALongLayerIsWalkedNewestFirstWhileItemsLeaveAndJoin)
{
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, false);
    std::map<int, RecordingItem*> items;
    for (int i = 0; i < 150; ++i)
        items[i] = new RecordingItem("i" + std::to_string(i), m_journal, LAYER_OBJECTS);
    // Removes 0, 3, 6 and so on up to 147, which is 50 items. With 100 left and 30 more added
    // below, the layer holds 130 when the pass starts. The items used later, 10, 20, 25 and 31,
    // are not multiples of 3 and so survive.
    for (int i = 0; i < 150; i += 3)
    {
        delete items[i];
        items.erase(i);
    }
    for (int i = 150; i < 180; ++i)
        items[i] = new RecordingItem("i" + std::to_string(i), m_journal, LAYER_OBJECTS);

    items[10]->onUpdate2 = [self = items[10]] { delete self; };
    RecordingItem* late = nullptr;
    // The newcomer goes to the head, which the walk has already left behind, so the first pass
    // does not call it.
    items[20]->onUpdate2 = [&] { late = new RecordingItem("late", m_journal, LAYER_OBJECTS); };
    RecordingItem* taken = items[25];
    // Item 31 is newer than 25 and runs earlier. Only 29, 28 and 26 lie between them, so an item
    // that the walk is about to reach disappears from the list.
    items[31]->onUpdate2 = [this, taken] { Layers().RemoveFromLayer(LAYER_OBJECTS, *taken); };
    Journal expected;
    // The map is ordered by number and the numbers follow the age of the items, so walking it
    // backwards gives newest first. Item 25 is left out because it is removed before its turn,
    // while item 10 is called once before it deletes itself.
    for (auto item = items.rbegin(); item != items.rend(); ++item)
    {
        if (item->first != 25)
            expected.push_back("i" + std::to_string(item->first) + " p2 0.10");
    }
    m_journal.clear();
    Layers().UpdatePass2(0.1f);
    EXPECT_EQ(Filter(" p2 0.10"), expected);

    // For the second pass item 10 is gone and the newcomer leads the list, so the length stays at
    // 129 lines.
    expected.erase(std::find(expected.begin(), expected.end(), "i10 p2 0.10"));
    expected.insert(expected.begin(), "late p2 0.10");
    for (const int quiet : {20, 31})
        items[quiet]->onUpdate2 = nullptr;
    m_journal.clear();
    Layers().UpdatePass2(0.1f);
    EXPECT_EQ(Filter(" p2 0.10"), expected);
    EXPECT_EQ(Layers().GetLayer(LAYER_OBJECTS)->GetCount(), static_cast<int32_t>(expected.size()));
    EXPECT_NE(late, nullptr);
    // It was removed from its only layer, so it falls to the test to delete it.
    delete taken;
}

TEST_F(LayerTest, DeviceReleaseReachesEachItemOnceAndRestoreSweepsAtOnce)
{
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, false);
    // Updates are off here, which must not keep the layer from passing on release and restore.
    Layers().CreateLayer(LAYER_RES_MESHES, nullptr, nullptr, true, false, false);
    auto* shared = new RecordingItem("shared", m_journal, LAYER_OBJECTS);
    Layers().AddToLayer(LAYER_RES_MESHES, *shared);
    auto* broken = new RecordingItem("broken", m_journal, LAYER_RES_MESHES);
    broken->restores = false;

    Layers().ReleaseDeviceObjects();
    // The shared item is reached through the objects layer first, and the second layer does not
    // call it again although it is that layer's older entry.
    EXPECT_EQ(m_journal, (Journal{"shared release", "broken release"}));

    m_journal.clear();
    Layers().RestoreDeviceObjects();
    // The item that could not restore itself is deleted by the pass of its own layer.
    EXPECT_EQ(m_journal, (Journal{"shared restore", "broken restore", "broken deleted"}));
    EXPECT_EQ(shared->GetDeviceObjectsValid(), 1);
    EXPECT_EQ(Layers().GetLayer(LAYER_RES_MESHES)->GetCount(), 1);
}

TEST_F(LayerTest, ReplacingOrDeletingALayerDeletesItsItemsEverywhere)
{
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, false);
    Layers().CreateLayer(LAYER_ALLMESHOBJECTS, nullptr, nullptr, false, false, false);
    auto* mesh = new RecordingItem("mesh", m_journal, LAYER_OBJECTS);
    Layers().AddToLayer(LAYER_ALLMESHOBJECTS, *mesh);

    // A layer constructed directly into a used slot replaces the old one with its items.
    Layer* replacement = new Layer(LAYER_OBJECTS, &Layers(), nullptr, nullptr);
    EXPECT_EQ(m_journal, (Journal{"mesh deleted"}));
    EXPECT_EQ(Layers().GetLayer(LAYER_OBJECTS), replacement);
    // The mesh was in this layer too; deleting it has to take it out, or a dead item would stay in
    // the list.
    EXPECT_EQ(Layers().GetLayer(LAYER_ALLMESHOBJECTS)->GetCount(), 0);
    EXPECT_EQ(Layers().GetLayerCount(), 2);

    // Joins the replacement, which shows that it works as a full layer. RemoveAllItems then
    // deletes the layers along with their items, so looking up the id gives null.
    new RecordingItem("again", m_journal, LAYER_OBJECTS);
    Layers().RemoveAllItems();
    EXPECT_EQ(m_journal.back(), "again deleted");
    EXPECT_EQ(Layers().GetLayerCount(), 0);
    EXPECT_EQ(Layers().GetLayer(LAYER_OBJECTS), nullptr);
}

// An item of its own class among the others of a layer, for the kept lists that take one class.
class MarkedItem final : public RecordingItem
{
public:
    using RecordingItem::RecordingItem;
};

// The marked items of the layer as a walk of its links finds them now.
std::vector<MarkedItem*> MarkedItemsOf(const Layer* layer)
{
    std::vector<MarkedItem*> marked;
    // With no layer the loop does not start and the result is empty, the same answer the kept list
    // must give for a null layer.
    for (const LayerLink* link = layer != nullptr ? layer->GetFirstLink() : nullptr; link != nullptr;
         link = link->next)
    {
        if (auto* item = dynamic_cast<MarkedItem*>(link->item))
            marked.push_back(item);
    }
    return marked;
}

// After every kind of change of what it is asked for, the kept list is the one a walk makes now,
// made by a walk of every link; asked again with no change between, it is kept without a walk.
TEST_F(LayerTest, AKeptListOfALayersItemsIsMadeAgainWhenItsLayerChangedAndOnlyThen)
{
    Layers().CreateLayer(LAYER_OBJECTS, nullptr, nullptr, true, true, false);
    Layers().CreateLayer(LAYER_ALLMESHOBJECTS, nullptr, nullptr, false, false, false);
    auto* first = new MarkedItem("first", m_journal, LAYER_OBJECTS);
    new RecordingItem("plain", m_journal, LAYER_OBJECTS);
    auto* second = new MarkedItem("second", m_journal, LAYER_OBJECTS);
    new MarkedItem("mesh", m_journal, LAYER_ALLMESHOBJECTS);
    MarkedItem* late = nullptr;

    int walked = 0;
    const auto addMarked = [&walked](const LayerLink& link, std::vector<MarkedItem*>& list)
    {
        // Counted before the cast, so it tells how many links were visited and not how many items
        // matched. In the first step three links are visited for two marked items.
        ++walked;
        if (auto* item = dynamic_cast<MarkedItem*>(link.item))
            list.push_back(item);
    };
    // Each change, then the layer the list is asked for (none for -1).
    const struct
    {
        const char* change;
        std::function<void()> make;
        int32_t asked;
    } changes[] = {
        {"the first list", [] {}, LAYER_OBJECTS},
        {"a marked item joins", [&] { late = new MarkedItem("late", m_journal, LAYER_OBJECTS); },
         LAYER_OBJECTS},
        {"another item joins", [this] { new RecordingItem("other", m_journal, LAYER_OBJECTS); },
         LAYER_OBJECTS},
        {"an item added again goes to the head", [&] { Layers().AddToLayer(LAYER_OBJECTS, *first); },
         LAYER_OBJECTS},
        {"an item leaves", [&] { Layers().RemoveFromLayer(LAYER_OBJECTS, *late); }, LAYER_OBJECTS},
        {"an item is deleted", [&] { delete second; }, LAYER_OBJECTS},
        {"another layer", [] {}, LAYER_ALLMESHOBJECTS},
        {"no layer", [] {}, -1},
        {"the layer again", [] {}, LAYER_OBJECTS},
        {"a new layer in its place", [this] { new Layer(LAYER_OBJECTS, &Layers(), nullptr, nullptr); },
         LAYER_OBJECTS},
    };
    // One list serves all the steps, so each change is applied to the state that the step before
    // left behind.
    KeptLayerList<MarkedItem*> kept;
    for (const auto& step : changes)
    {
        SCOPED_TRACE(step.change);
        step.make();
        // Looked up after the change, because the last step replaces the layer object and a
        // pointer taken earlier would be dead.
        const Layer* layer = step.asked >= 0 ? Layers().GetLayer(step.asked) : nullptr;
        walked = 0;
        const std::vector<MarkedItem*>& list = kept.Of(layer, addMarked);
        // This check carries the last step: the new layer is empty, so the walk count is 0 with or
        // without a rebuild, and only the emptied list proves that the old items were dropped.
        EXPECT_EQ(list, MarkedItemsOf(layer));
        EXPECT_EQ(walked, layer != nullptr ? layer->GetCount() : 0);
        // A stamp of 0 stands for having no layer.
        EXPECT_EQ(kept.GetStamp(), layer != nullptr ? layer->GetContentStamp() : 0);
        walked = 0;
        // Returns the very same vector, and the zero below shows that no link was visited for it.
        EXPECT_EQ(&kept.Of(layer, addMarked), &list);
        EXPECT_EQ(walked, 0);
    }
    // One of the steps took it out of the layer, so replacing that layer did not delete it.
    delete late;
}

// With the view point at the origin, the distance of an item is simply the length of its position.
Vector3 ViewPoint()
{
    return {0.0f, 0.0f, 0.0f};
}

TEST_F(LayerTest, ParticlesDrawUnsortedFirstThenFarthestFirst)
{
    // Like any layer it enters itself into the manager, so the items below join it through their
    // layer id. It needs no switches set: the checks show that it updates and uses game time by
    // default.
    auto* particles = new ParticlesLayer(&Layers(), BeginCallback, EndCallback);
    particles->SetViewPointSource(ViewPoint);
    EXPECT_TRUE(particles->GetUpdateEnabled());
    EXPECT_TRUE(particles->GetUseGameTime());

    // The distances are 10 for "far", 3 for both ties and 1 for "near". The flat items give no
    // position, so they are drawn ahead of all sorted ones.
    const struct
    {
        const char* name;
        bool sortable;
        Vector3 position;
    } items[] = {
        {"near", true, {0.0f, 0.0f, 1.0f}},  {"flat1", false, {}},
        {"far", true, {0.0f, 10.0f, 0.0f}},  {"tieA", true, {3.0f, 0.0f, 0.0f}},
        {"tieB", true, {0.0f, 0.0f, -3.0f}}, {"flat2", false, {}},
    };
    for (const auto& entry : items)
    {
        auto* item = new RecordingItem(entry.name, m_journal, LAYER_PARTICLES);
        item->sortable = entry.sortable;
        item->sortPosition = entry.position;
    }
    Layers().RenderAll(0.25f);
    // List order is newest first: flat2 before flat1; tieA is met after tieB, so drawn first.
    EXPECT_EQ(m_journal, (Journal{"flat2 render", "flat1 render", "far render", "tieA render", "tieB render",
                                  "near render"}));
    // The callbacks enclose the whole drawing once, not each item or each of the two groups.
    EXPECT_EQ(g_callbackJournal, (Journal{"begin", "end"}));

    m_journal.clear();
    Layers().RenderAll(0.25f);
    // Entries left over from the first render would add to these six lines.
    EXPECT_EQ(m_journal.size(), 6u) << "the sort map is emptied after every render";
}

TEST(LayerIdTest, NamesCoverTheNamedIdsOnly)
{
    EXPECT_STREQ(GetLayerName(LAYER_ROOTSCENE), "LAYER_ROOTSCENE");
    // The text has to match the enumerator letter for letter, including its spelling.
    EXPECT_STREQ(GetLayerName(LAYER_TEXTURETRASNFORM), "LAYER_TEXTURETRASNFORM");
    EXPECT_STREQ(GetLayerName(LAYER_RES_SOUNDS), "LAYER_RES_SOUNDS");
    // An id without a name gives null, and so does a negative one, so callers have to check before
    // they print the result.
    EXPECT_EQ(GetLayerName(37), nullptr);
    EXPECT_EQ(GetLayerName(-1), nullptr);
}
} // namespace
