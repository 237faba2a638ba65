// The editor's entries into the script API's effects and pointer: what each
// gives while no engine stands behind it, and the pointer put back in the
// middle of the view through the shell's warp.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "info_messages.h"
#include "render/api.h"
#include "scriptapi/script_interface.h"
#include "scriptapi/script_render.h"

namespace {

TEST(ScriptEntries, NoEffectLoads) {
  InfoMessages shown;
  EXPECT_EQ(ShaderQuickCompile(3, "/tmp/none.fx"), 0);  // the caller keeps the old effect
  EXPECT_TRUE(shown.texts().empty());
}

std::vector<std::pair<int, int>> warps;

TEST(ScriptEntries, MouseCenterWarpsToTheMiddleOfTheView) {
  const int w = Render.width, h = Render.height;
  Render.width = 641;
  Render.height = 480;
  WarpMouseHook = nullptr;
  MouseCenter();  // no warp installed: nothing
  WarpMouseHook = [](int x, int y) { warps.emplace_back(x, y); };
  MouseCenter();
  EXPECT_EQ(warps, (std::vector<std::pair<int, int>>{{320, 240}}));
  WarpMouseHook = nullptr;
  Render.width = w;
  Render.height = h;
}

}  // namespace
