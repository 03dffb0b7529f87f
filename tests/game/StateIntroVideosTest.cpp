// The intro clip list: read from its description file, missing sections give empty names, and a
// broken count cannot make the list grow without end.
#include "core/MountedFolder.h"

#include "game/states/StateIntroVideos.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
class StateIntroVideosTest : public MountedRootTest
{
protected:
    // Each call enters a new state, so no clips carry over between cases, and the names are copied
    // into strings that outlive that local state.
    std::vector<std::string> ClipsOf(const std::string& description)
    {
        // An existing folder is no error here, so a test can call this repeatedly.
        std::filesystem::create_directories(m_folder.Path() / "Data/VideoDescription");
        m_folder.WriteFile("Data/VideoDescription/intro_videos.ini", description);
        StateIntroVideos state;
        state.Enter();
        std::vector<std::string> names;
        for (int32_t i = 0; i < state.GetClips().GetCount(); ++i)
            names.push_back(state.GetClips().GetItem(i)->c_str());
        return names;
    }
};

TEST_F(StateIntroVideosTest, ClipsAreReadInTheirOrder)
{
    struct Case
    {
        const char* description;
        std::vector<std::string> clips;
    };
    // The count alone sets the list's length: 3 with only clip2 described gives "", "b", "", while
    // 0 ignores a described clip1 and -4 gives an empty list.
    const Case cases[] = {
        {"[main]\nclips_count=3\n[clip1]\nname=a\n[clip2]\nname=b\n[clip3]\nname=c\n", {"a", "b", "c"}},
        {"[main]\nclips_count=3\n[clip2]\nname=b\n", {"", "b", ""}},
        {"[main]\nclips_count=0\n[clip1]\nname=a\n", {}},
        {"[main]\nclips_count=-4\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipsOf(c.description), c.clips) << c.description;
}

TEST_F(StateIntroVideosTest, AHugeCountIsCutToTheLimit)
{
    // 2000000000 still fits a signed 32-bit integer, so the limit is tested rather than number
    // overflow.
    const std::vector<std::string> clips = ClipsOf("[main]\nclips_count=2000000000\n[clip1]\nname=a\n");
    ASSERT_EQ(clips.size(), size_t(StateIntroVideos::kMaxClips));
    EXPECT_EQ(clips.front(), "a");
}
} // namespace
