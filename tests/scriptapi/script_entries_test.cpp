// The editor's entries into the script API's effects: what each gives while
// no engine stands behind it.
#include <gtest/gtest.h>

#include "info_messages.h"
#include "render/api.h"
#include "scriptapi/script_render.h"

namespace {

TEST(ScriptEntries, NoEffectLoads) {
  InfoMessages shown;
  EXPECT_EQ(ShaderQuickCompile(3, "/tmp/none.fx"), 0);  // the caller keeps the old effect
  EXPECT_TRUE(shown.texts().empty());
}

}  // namespace
