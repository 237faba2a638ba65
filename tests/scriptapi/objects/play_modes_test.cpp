// Scene scripts played through the editor's play path: the compile mode the
// switch gives, the five test built-ins in each executor, and the run-time
// error's report and reset between the phases.
#include <gtest/gtest.h>

#include "editor/tabs/scriptanim.h"
#include "editor/tabs/scriptedit.h"
#include "editor/text/editinput.h"
#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "scene/qel.h"
#include "script/playmode.h"
#include "script/program.h"

namespace {

TEST(PlayModes, PlayCompilesAsTheSwitchSays) {
  play::Open();
  const int saved = SCRIPT_PROG_USE_BYTECODE;
  Text_script_anim.Set(play::Script("", "").c_str());
  SCRIPT_PLAY_MODE_OVERRIDE = -1;
  for (int bytecode : {1, 0}) {
    SCRIPT_PROG_USE_BYTECODE = bytecode;
    ASSERT_TRUE(AnimScript(1));
    ASSERT_NE(AnimProg, nullptr);
    EXPECT_EQ(AnimProg->compile_mode, bytecode ? SCRIPT_COMPILE_BYTECODE : SCRIPT_COMPILE_NATIVE);
  }
  SCRIPT_PLAY_MODE_OVERRIDE = SCRIPT_COMPILE_TREE;
  ASSERT_TRUE(AnimScript(1));
  EXPECT_EQ(AnimProg->compile_mode, SCRIPT_COMPILE_TREE);
  SCRIPT_PLAY_MODE_OVERRIDE = -1;
  SCRIPT_PROG_USE_BYTECODE = saved;
  ReleaseScriptPrograms();
  Text_script_anim.Set("");
}

TEST(PlayModes, TheTestBuiltinsEmitTheSameInEachExecutor) {
  std::string differences;
  const play::Run run = play::RunAllModes(
      play::Script("emit(7);\r\nemits(\"open\");", "v.x = 1.5;\r\nv.y = 2;\r\nv.z = count;\r\nemitv(v);\r\n"
                   "count = count + 1;\r\nemitf(count * 0.25);",
                   "m.a11 = 2;\r\nemitm(m);", "int count;\r\nvector v;\r\nmatrix m;"),
      nullptr, 2, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  std::vector<std::string> texts;
  for (const play::Emitted& e : run.All()) texts.push_back(play::Text(e));
  EXPECT_EQ(texts, (std::vector<std::string>{"7", "open", "~1.5,~2,~0", "~0.25", "~1.5,~2,~1", "~0.5",
                                             "~2,~0,~0,~0,~0,~0,~0,~0,~0,~0,~0,~0,~0,~0,~0,~0"}));
}

TEST(PlayModes, AGlobalNamedLikeAConstantIsRefused) {
  const play::Run run = play::RunScript(play::Script("", "", "", "int X;"), nullptr, SCRIPT_COMPILE_TREE);
  EXPECT_FALSE(run.compiled);
  EXPECT_NE(run.messages.find("redefinition of variable (conflict with constants)"), std::string::npos)
      << run.messages;
}

}  // namespace
