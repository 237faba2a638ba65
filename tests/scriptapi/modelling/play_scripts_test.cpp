// The family's play scripts: each calls the built-ins of one group on a scene
// built in code and runs alike in the tree walk, byte code and native code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "modelling_fixture.h"
#include "play_harness.h"
#include "editor/text/editinput.h"  // Required for: xMouse, yMouse
#include "render/api.h"
#include "scriptapi/modelling/brush.h"
#include "scriptapi/modelling/forms.h"
#include "scriptapi/modelling/metaballs.h"
#include "scriptapi/modelling/volumes.h"
#include "scriptapi/script_anim.h"  // Required for: CentreENV

namespace modelling_test {
namespace {

// The modelling state afresh, a flat grid as added object 0 and a cube as
// world object 0.
void BuildModellingScene() {
  VolumReset();
  InitBrushManiaScripts();
  META.Free();
  META.nBalls = META.nTubes = 0;
  META.Normals = 1;
  CentreENV = CVector{0, 0, 0};
  RadiusENV = 10.0f;
  // The pointer and the view the form view picks through.
  FormsReset();
  xMouse = 320, yMouse = 240;
  CMatrix view;
  view.Id();
  Render.LoadViewMatrix(view);
  CObject3D* grid = new CObject3D;
  grid->Grid(10, 10, 8);
  grid->CalculateNormals(-1);
  AddAdded(grid);
  CObject3D* cube = new CObject3D;
  cube->Cube(1, 1, 1);
  AddWorld(cube);
  const std::vector<unsigned char> erl = ReadFixture("scriptapi/modelling/v12.erl");
  Scene.SavingInsideFile("v12.erl", erl.data(), (int)erl.size());
}

play::Run PlayAll(const std::string& name) {
  return play::PlayFixture("scriptapi/modelling/" + name, BuildModellingScene);
}

std::vector<std::string> Texts(const play::Run& run) { return play::EmittedTexts(run); }

TEST(ModellingPlay, Volumes) {
  const play::Run run = PlayAll("volumes.qes");
  const std::vector<std::string> t = Texts(run);
  ASSERT_GE(t.size(), 20u) << ::testing::PrintToString(t);
  EXPECT_EQ(t[0], "0");
  EXPECT_EQ(t[2], "-1");  // another resolution than the working one
  EXPECT_EQ(t[3], "8");
  EXPECT_EQ(t[4], "~4,~4,~4");
  EXPECT_EQ(t[5], "~2,~2,~2");
  EXPECT_EQ(t[6], "44");
  EXPECT_EQ(t[7], "7");
  EXPECT_EQ(t[8], "9");
  EXPECT_EQ(t[9], "255");
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(t[18], "0");  // the scene's stored file
  EXPECT_EQ(t[19], "8");
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Parameters not initialized.");  // volumFree left no mesh
}

TEST(ModellingPlay, VolumeDrawing) {
  const play::Run run = PlayAll("volumes_draw.qes");
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(run.phases[0].error, "");
}

TEST(ModellingPlay, Brush) {
  const play::Run run = PlayAll("brush.qes");
  const std::vector<std::string> t = Texts(run);
  ASSERT_EQ(t.size(), 8u) << ::testing::PrintToString(t);
  EXPECT_EQ(t[0], "~0.05");
  EXPECT_EQ(t[1], "~0.5");
  EXPECT_EQ(t[3], "3");
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error.compare(0, 10, "Overbounds"), 0);
}

TEST(ModellingPlay, Metaballs) {
  const play::Run run = PlayAll("metaballs.qes");
  const std::vector<std::string> t = Texts(run);
  ASSERT_EQ(t.size(), 6u) << ::testing::PrintToString(t);
  EXPECT_EQ(t[2], "1");
  EXPECT_EQ(t[4], "2");
  EXPECT_EQ(t[5], "-1");
  EXPECT_EQ(run.phases[0].error.compare(0, 10, "Overbounds"), 0);
}

TEST(ModellingPlay, Forms) {
  const play::Run run = PlayAll("forms.qes");
  const std::vector<std::string> t = Texts(run);
  ASSERT_EQ(t.size(), 27u) << ::testing::PrintToString(t);
  EXPECT_EQ(t[0], "13");
  EXPECT_EQ(t[1], "9");   // six lists made and three combined
  EXPECT_EQ(t[3], "9");   // formNewForms: the former count
  EXPECT_EQ(t[4], "0");
  EXPECT_EQ(t[5], "~1,~2,~0");
  EXPECT_EQ(t[12], "-1");
  EXPECT_EQ(t[13], "shape.png");
  EXPECT_EQ(t[14], "20");  // the restore appends
  EXPECT_EQ(t[19], "1");   // the uploads: the former world counts
  EXPECT_EQ(t[20], "2");
  EXPECT_EQ(t[21], "3");
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Parameters not initialized.");
}

}  // namespace
}  // namespace modelling_test
