// A whole composed desktop frame compared with its stored picture: a terminal, an
// editor and a file manager on the Windows look with the launcher open, composed by the
// environment from a desktop's state and painted by the renderer. Set
// HV_UPDATE_GOLDEN=1 to write the picture anew after an intended change, and look at
// it before keeping it.
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "golden_png.hpp"

namespace hv::environment {
namespace {

TEST(DesktopGolden, ASmallDesktopWithTheLauncherOpen)
{
    auto environment = testing::build({ { { "desk", "virtual-windows" } } });
    auto session = *environment.environment(testing::config({ "desk" }, { "application.v1" }, { "pixels.v1" }));
    testing::open_small_desktop(environment, session, "desk", false, true);

    auto frame = environment.scene(session, 800, 500);
    ASSERT_TRUE(frame) << frame.error().message;
    ASSERT_TRUE(frame->validate());
    ASSERT_EQ(frame->windows.size(), 3u);
    applications::desktop_scene::testing::expect_golden_picture(*frame,
        std::string(HV_ENVIRONMENT_GOLDEN_DIR) + "/small_desktop_windows.png");
}

} // namespace
} // namespace hv::environment
