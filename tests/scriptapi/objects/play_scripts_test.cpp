// The family's play scripts: each calls the built-ins of one group on the
// play scene and runs alike in the tree walk, byte code and native code.
#include <gtest/gtest.h>

#include "play_scene.h"
#include "recording_render.h"
#include "script/program.h"

namespace objects_test {
namespace {

play::Run PlayAll(const std::string& name, int loops = 1) {
  std::string differences;
  play::Run run = play::RunAllModes(PlayScript(name), BuildPlayScene, loops, &differences);
  EXPECT_EQ(differences, "") << name;
  EXPECT_TRUE(run.compiled) << run.messages;
  return run;
}

TEST(ObjectPlay, Placement) {
  const play::Run run = PlayAll("placement.qes");
  const std::vector<std::string> t = Texts(run);
  ASSERT_EQ(t.size(), 23u);
  EXPECT_EQ(t[0], "~1");
  EXPECT_EQ(t[5], "~30");
  EXPECT_EQ(t[11], "~90");        // getAddRZ(1)
  EXPECT_EQ(t[12], "~-1,~0,~4");  // getWorldXYZ(1)
  EXPECT_EQ(t[16], "4");          // sceneIdWorld(0)
  EXPECT_EQ(t[17], "0");
  EXPECT_EQ(t[18], "~7.5");       // getX(0) + getAddZ(0) + getY(1) + getAddRX(1) after the setters
  EXPECT_EQ(t[19], "~7,~8,~9");   // the matrix's a41, a42, a43
  EXPECT_EQ(t[21], "~0,~0,~0");
  ASSERT_EQ(run.phases.size(), 3u);
  const play::Phase& loop = run.phases[1];
  EXPECT_EQ(loop.error, "Number of -World Objects- is overpassed.");
  // getX(99) is LOOP's operation 29: the executor finds the error before the
  // next one and names that.
  EXPECT_EQ(loop.printed, "LOOP[30]: Number of -World Objects- is overpassed.\n");
  EXPECT_EQ(loop.error_op, 30);
  EXPECT_EQ(loop.error_fn, "LOOP");  // the executor's stop names the running function
  // The error stopped play: CLOSE did not run.
  EXPECT_TRUE(run.phases[2].emitted.empty());
}

TEST(ObjectPlay, Bounds) {
  const play::Run run = PlayAll("bounds.qes");
  const std::vector<std::string> t = Texts(run);
  ASSERT_EQ(t.size(), 16u);
  EXPECT_EQ(t[5], "~0.5");    // getWorldMaxY(0): the unit cube's top
  EXPECT_EQ(t[7], "~1");      // half way between the keys
  EXPECT_EQ(t[9], "2");       // planes
  EXPECT_EQ(t[11], "~0,~0,~2");
  EXPECT_EQ(t[15], "~2.5");   // extrapolated to t = 2
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

TEST(ObjectPlay, Mapping) {
  const play::Run run = PlayAll("mapping.qes");
  const std::vector<std::string> t = Texts(run);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1], "~0.75,~-0.25,~-0.25");  // the half-size cube moved by 1 along x
  EXPECT_EQ(t[2], "~1.25,~0.25,~0.25");
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

TEST(ObjectPlay, Bones) {
  const play::Run run = PlayAll("bones.qes");
  const std::vector<std::string> t = Texts(run);
  ASSERT_EQ(t.size(), 34u);
  EXPECT_EQ(t[0], "~0,~-1,~0");  // bone 1's pivot, unposed
  EXPECT_EQ(t[12], "1");          // "arm"
  EXPECT_EQ(t[13], "-1");         // "Arm"
  EXPECT_EQ(t[30], "8");          // the cube's vertices
  EXPECT_EQ(t[33], "1");
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

TEST(ObjectPlay, Transfers) {
  const play::Run run = PlayAll("transfers.qes");
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"2", "2", "1", "0", "3", "3", "4", "4", "0", "~4"}));
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

TEST(ObjectPlay, RuleLines) {
  std::string differences;
  const play::Run run = play::RunAllModes(
      PlayScript("rulelines.qes"),
      [] {
        BuildPlayScene();
        Scene.Added[0]->AnimString = strdup("KEY NEAR : OPEN\n[start]\nINIT : CLOSE\n");
      },
      1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"3", "1", "5", "-1", "1", "1", "1", "KEY NEAR ", " OPEN", "1", "-1",
                                                  "1", "AB"}));
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

TEST(ObjectPlay, ActualCloneDistancesAndSort) {
  const play::Run run = PlayAll("actualclone.qes");
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"-1", "~0", "~1", "~8.24621", "0", "1", "3", "2", "0"}));
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

// The clone pass of one drawn frame runs the pre-shader function the test puts
// in clone 1's record: inside it the script sees that clone and where it is
// drawn; in LOOP no clone is being drawn.
TEST(ObjectPlay, ThePreShaderOfACloneSeesTheCloneBeingDrawn) {
  const std::string script = play::Script("", "emit(getActualCloneIndex());", "", "vector v;\r\n"
                                          "void pre()\r\n{\r\nemit(getActualCloneIndex());\r\n"
                                          "getActualCloneCoo(v);\r\nemitv(v);\r\ngetActualCloneRot(v);\r\n"
                                          "emitv(v);\r\n}\r\n");
  const play::FrameStep frame = [](Program* p) {
    Fonction* pre = nullptr;
    for (Fonction* f = p ? p->functions : nullptr; f; f = f->next)
      if (f->name && !strcmp(f->name, "pre")) pre = f;
    ASSERT_NE(pre, nullptr);
    Scene.clonesEnabled = 1;
    Scene.DrawClones[0] = 1;
    Scene.Clones[0].ForceDraw = -1;  // not drawn
    Scene.Clones[1].ForceDraw = 888;
    Scene.Clones[1].PreShader = pre;
    ASSERT_TRUE(Render.BEGIN());
    Scene.ClonesDrawing(nullptr);
    Render.END();
    Scene.Clones[1].PreShader = nullptr;
  };
  std::string differences;
  const play::Run run = play::RunAllModes(script, BuildPlayScene, 2, &differences, frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"-1", "1", "~3,~0,~1", "~0,~30,~0", "-1", "1", "~3,~0,~1",
                                                  "~0,~30,~0"}));
  EXPECT_EQ(Scene.actualCloneIndex, -1);
  for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name;
}

}  // namespace
}  // namespace objects_test
