/*
 * Checks camera key tracks: how key times given in seconds become fractions of the track's length,
 * how playback counts its plays, and how a track moves a camera controller. Keys may be added
 * before or after the length changes, since stored times are rescaled to keep their seconds.
 * Advancing moves the clock, applying sets the pose for a normalised time, and running does both
 * on a controller of the matching type. A track has to be given its timing before it plays.
 */
#include "game/KeyTrack.h"
#include "game/CameraController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(KeyTrackTest, ALaterKeyLengthensTheTrackAndEarlierKeysKeepTheirSeconds)
{
    FreeKeyTrack track;
    EXPECT_FALSE(track.IsPlaying());
    EXPECT_EQ(track.GetLength(), 1.0f);
    track.SetLength(4.0f);
    track.AddPosKey({0.0f, 0.0f, 3.0f}, 3.0f);
    // Stored time is seconds over length: 3 / 4 = 0.75. The key at 6 s below stretches the track,
    // so the same key becomes 3 / 6 = 0.5.
    EXPECT_FLOAT_EQ(track.GetPositionCurve().GetKey(0).time, 0.75f);
    track.AddOrientKey(Quaternion::kIdentity, 6.0f);
    EXPECT_FLOAT_EQ(track.GetLength(), 6.0f);
    EXPECT_FLOAT_EQ(track.GetPositionCurve().GetKey(0).time, 0.5f);
    EXPECT_FLOAT_EQ(track.GetOrientationCurve().GetKey(0).time, 1.0f);
    // A shorter ensured length changes nothing; a set length rescales either way.
    track.EnsureLength(2.0f);
    EXPECT_FLOAT_EQ(track.GetLength(), 6.0f);
    track.SetLength(3.0f);
    EXPECT_FLOAT_EQ(track.GetPositionCurve().GetKey(0).time, 1.0f);
}

TEST(KeyTrackTest, LengthsOfZeroOrLessAreIgnored)
{
    AsimuthKeyTrack track;
    track.AddKey(1.0f, 2.0f, 3.0f, 0.5f);
    // NAN is listed because it fails every ordered comparison, so a guard written as "length <= 0"
    // would let it through and spoil the key times.
    for (float bad : {0.0f, -2.0f, NAN})
    {
        track.SetLength(bad);
        track.EnsureLength(bad);
        EXPECT_EQ(track.GetLength(), 1.0f) << bad;
        EXPECT_EQ(track.GetZenithCurve().GetKey(0).time, 0.5f) << bad;
    }
    // Keys at 0 seconds on a fresh track give time 0, not 0 / 0.
    FreeKeyTrack fresh;
    fresh.AddPosKey(Vector3::kZero, 0.0f);
    EXPECT_EQ(fresh.GetPositionCurve().GetKey(0).time, 0.0f);
}

TEST(KeyTrackTest, AdvanceCountsPlaysAndStopsAfterTheLast)
{
    struct Case
    {
        int32_t plays;
        bool playingAfterTwoLengths;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{0, true}})
    {
        FreeKeyTrack track;
        track.SetLength(2.0f);
        track.SetTiming(c.plays, false);
        EXPECT_TRUE(track.Advance(1.0f));
        EXPECT_FLOAT_EQ(track.GetNormalisedTime(), 0.5f);
        bool playing = true;
        // With the first second this makes 1 + 4 * 1.1 = 5.4 s, or 2.7 lengths: two plays are over
        // at 4 s, three would last until 6 s, and a count of 0 is still running.
        for (int32_t i = 0; i < 4; ++i)
            playing = track.Advance(1.1f);
        EXPECT_EQ(playing, c.playingAfterTwoLengths) << c.plays;
        EXPECT_EQ(track.IsPlaying(), c.playingAfterTwoLengths) << c.plays;
    }
}

TEST(KeyTrackTest, RunAppliesThePathAndTheLastPoseWhenItEnds)
{
    FreeCameraController free;
    FreeKeyTrack& track = free.GetPath(false);
    track.SetLength(2.0f);
    track.AddPosKey({0.0f, 0.0f, 0.0f}, 0.0f);
    track.AddPosKey({10.0f, 0.0f, 0.0f}, 2.0f);
    EXPECT_FALSE(free.RunPath(0.5f));
    track.SetTiming(1, false);
    EXPECT_TRUE(free.RunPath(0.5f));
    // The refused call above left no time behind: 0.5 s of 2 s gives x = 2.5, not 5.
    EXPECT_FLOAT_EQ(free.GetPosition().x, 2.5f);
    // False here means the path has ended, not that nothing was applied: the overshoot is held at
    // the last key.
    EXPECT_FALSE(free.RunPath(5.0f));
    EXPECT_FLOAT_EQ(free.GetPosition().x, 10.0f);
    EXPECT_FALSE(track.IsPlaying());
}

TEST(KeyTrackTest, ATrackDrivesOnlyItsControllerType)
{
    FreeKeyTrack track;
    track.AddPosKey({1.0f, 2.0f, 3.0f}, 0.5f);
    // The track must be playing, or the refusal below would not prove that the controller's type
    // caused it.
    track.SetTiming(0, false);
    TargetCameraController view(std::make_unique<FixedCameraTarget>(Vector3::kZero));
    EXPECT_FALSE(track.Run(0.1f, view));
    EXPECT_FALSE(AsimuthKeyTrack().Apply(view, 0.5f));
    FreeCameraController free;
    EXPECT_TRUE(track.Run(0.1f, free));
    EXPECT_EQ(free.GetPosition().y, 2.0f);
}

TEST(KeyTrackTest, EachKindAppliesItsCurvesThroughTheController)
{
    const Quaternion down = QuaternionFromDirection({0.0f, -1.0f, 1.0f});

    MapCameraController map;
    MapKeyTrack mapTrack;
    EXPECT_FALSE(mapTrack.Apply(map, 0.5f));
    mapTrack.AddOrientKey(down, 0.0f);
    EXPECT_TRUE(mapTrack.Apply(map, 0.5f));
    EXPECT_NEAR(map.GetPitch(), -0.7853982f, 1e-5f);

    TargetCameraController view(std::make_unique<FixedCameraTarget>(Vector3::kZero));
    TargetKeyTrack targetTrack;
    targetTrack.AddOrientKey(down, 0.0f);
    // An orientation key alone is not enough for this kind; it needs a position key.
    EXPECT_FALSE(targetTrack.Apply(view, 0.5f));
    targetTrack.AddPosKey({0.0f, 0.0f, -20.0f}, 0.0f);
    EXPECT_TRUE(targetTrack.Apply(view, 0.5f));
    EXPECT_EQ(view.GetPosition().z, -20.0f);

    AsimuthCameraController orbit(std::make_unique<FixedCameraTarget>(Vector3::kZero));
    AsimuthKeyTrack orbitTrack;
    orbitTrack.AddKey(1.0f, 1.5f, 30.0f, 0.0f);
    orbitTrack.AddKey(2.0f, 0.5f, 50.0f, 2.0f);
    EXPECT_EQ(orbitTrack.GetLength(), 2.0f);
    // Halfway between the two keys each value is the mean, such as (30 + 50) / 2 = 40 for the
    // distance.
    EXPECT_TRUE(orbitTrack.Apply(orbit, 0.5f));
    EXPECT_FLOAT_EQ(orbit.GetAzimuth(), 1.5f);
    EXPECT_FLOAT_EQ(orbit.GetZenith(), 1.0f);
    EXPECT_FLOAT_EQ(orbit.GetDistance(), 40.0f);
}
} // namespace
