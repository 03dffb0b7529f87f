#include "game/GameSession.h"

#include "core/GameObject.h"
#include "core/MemoryStream.h"

#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace
{
using GameSessionTest = EngineFixture;

TEST_F(GameSessionTest, LookupsFindTheFirstObjectOfAnIdOrNameUnlessItIsDead)
{
    auto* older = new GameObject();
    older->AssignUID();
    older->SetName("Hawk");
    auto* newer = new GameObject();
    newer->AssignUID();
    newer->SetName("Hawk");

    EXPECT_EQ(FindGameObjectByUID(older->GetUniqID()), older);
    EXPECT_EQ(FindGameObjectByUID(newer->GetUniqID()), newer);
    EXPECT_EQ(FindGameObjectByUID(UniqID()), nullptr);
    EXPECT_EQ(FindGameObjectByUID(UniqID(UniqID::GetCounter() + 10)), nullptr);
    // The search layer lists the newest first.
    EXPECT_EQ(FindGameObjectByName(HashString("Hawk")), newer);
    EXPECT_EQ(FindGameObjectByName(HashString()), nullptr);
    EXPECT_EQ(FindGameObjectByName(HashString("Falcon")), nullptr);

    // A dead first match hides the live one behind it.
    newer->Kill();
    EXPECT_EQ(FindGameObjectByName(HashString("Hawk")), nullptr);
    EXPECT_EQ(FindGameObjectByUID(newer->GetUniqID()), nullptr);
    EXPECT_EQ(FindGameObjectByUID(older->GetUniqID()), older);
}

TEST_F(GameSessionTest, EmptyingWithoutATrashLayerDoesNothing)
{
    EXPECT_EQ(EmptyGameTrash(), 0);
}
} // namespace
