// The calculation window (bars, shadow method, Proceed, Cancel during a
// calculation), the load preview's blur, and the small fixed windows.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/preview.h"
#include "editor/state/extra_menus.h"
#include "editor/state/extra_scripts.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/startup.h"
#include "platform/kit/drive.h"
#include "platform/kit/window.h"
#include "scene/lighting/calculate.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "../../support/light_scenes.h"

namespace {

// Bar 1 of the pass: presses Cancel at its first update when asked (the
// updates that move a bar process the click).
bool cancelMidway = false;
int bar1Calls = 0;
void Bar1(float v) {
  bar1Calls++;
  AppProgressCalculate* c =
      (AppProgressCalculate*)kit::InterfaceController(kit::MainInterfaceFile(), "progresscalculate");
  if (cancelMidway && bar1Calls == 1) kit::DriverClickControl(c->window, c->window->cancelButton);
  SetProgressBar1C(v);
}

bool Correct(const char* text) {
  static const char kStart[] = "Correct processing !\r\nTime spent: ";
  return strncmp(text, kStart, sizeof kStart - 1) == 0;
}

class ProgressTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ViewFocusCHook = ShellViewFocus;
    processing_world_illumination = -1;
    EXITTH = 0;
    SetProgressBar1Hook = Bar1;
    SetProgressBar2Hook = SetProgressBar2C;
    SetProgressBar3Hook = SetProgressBar3C;
    SetResultInfosHook = SetResultInfosC;
  }
  void TearDown() override {
    SetProgressBar1Hook = SetProgressBar2Hook = SetProgressBar3Hook = nullptr;
    SetResultInfosHook = nullptr;
    Scene.CleanRRD();
    for (int i = 0; i < Scene.nbWorld; ++i) {
      DeleteObject(Scene.World[i]);
      Scene.World[i] = nullptr;
    }
    Scene.nbWorld = Scene.nbLights = 0;
    Scene.SuperRendu = 0;
    ViewFocusCHook = nullptr;
    DialogTest::TearDown();
  }
  // The room with a cube and a light, calculated by the real pass.
  void Room() { lightscenes::BuildRoomScene(&Scene, &Render); }
  AppProgressCalculate* Calc() const { return (AppProgressCalculate*)Controller("progresscalculate"); }
  std::vector<int> Radios() const {
    const AppProgressCalculate* c = Calc();
    return {c->shdedges->state, c->shdmap->state, c->fullshdmap->state, c->softshdmap->state};
  }
};


}  // namespace

TEST_F(ProgressTest, BarsShowAStepAboveFivePercentAndEverythingAboveNinetySeven) {
  CalculateC();
  kit::ProgressIndicator* bars[3] = {Calc()->progressBar1, Calc()->progressBar2, Calc()->progressBar3};
  void (*set[3])(float) = {SetProgressBar1C, SetProgressBar2C, SetProgressBar3C};
  struct Row {
    float v;
    double value;
  } rows[] = {{0.02f, 0}, {0.04f, 0}, {0.06f, 6}, {0.10f, 6}, {0.50f, 50}, {0.96f, 96}, {0.98f, 98}, {0.99f, 99}};
  for (int b = 0; b < 3; b++)
    for (const Row& r : rows) {
      MainFrame = 1;
      set[b](r.v);
      EXPECT_NEAR(bars[b]->value, r.value, 1e-3) << "bar " << b + 1 << " at " << r.v;
      EXPECT_EQ(MainFrame, 0);
    }
  SetResultInfosC("Lights: 3");
  EXPECT_STREQ(Calc()->status->value, "Lights: 3");
}

TEST_F(ProgressTest, OpeningTakesTheSceneMethodAndResetsTheBars) {
  struct Row {
    int method;
    std::vector<int> radios;
  } rows[] = {{2, {0, 0, 1, 0}}, {0, {1, 0, 0, 0}}, {3, {0, 0, 0, 1}}, {7, {0, 0, 0, 1}}};
  for (const Row& r : rows) {
    SetProgressBar1C(0.5f);
    Calc()->status->SetString("old");
    Scene.shadowsMethod = r.method;
    MainFrame = 1;
    CalculateC();
    EXPECT_EQ(selectedrendering, r.method);
    EXPECT_EQ(Radios(), r.radios) << "method " << r.method << " (outside 0 to 3 leaves the buttons)";
    EXPECT_EQ(Calc()->progressBar1->value, 0);
    EXPECT_EQ(oldpg1, 0);
    EXPECT_EQ(CalculateProceeded, 0);
    EXPECT_STREQ(Calc()->status->value, "");
    EXPECT_EQ(MainFrame, 0);
    EXPECT_TRUE(Window("progresscalculate")->visible);
    EXPECT_EQ(Window("progresscalculate")->level, kit::WINDOW_LEVEL_FLOATING);
  }
  Scene.shadowsMethod = 0;
}

TEST_F(ProgressTest, RadioButtonsChooseOneMethod) {
  Scene.shadowsMethod = 0;
  CalculateC();
  struct Row {
    const char* button;
    int method;
    std::vector<int> radios;
  } rows[] = {{"softshdmap", 3, {0, 0, 0, 1}},
              {"shdmap", 1, {0, 1, 0, 0}},
              {"fullshdmap", 2, {0, 0, 1, 0}},
              {"shdedges", 0, {1, 0, 0, 0}}};
  for (const Row& r : rows) {
    ASSERT_TRUE(Press("progresscalculate", r.button)) << r.button;
    EXPECT_EQ(selectedrendering, r.method) << r.button;
    EXPECT_EQ(Radios(), r.radios) << r.button;
  }
}

TEST_F(ProgressTest, ASecondProceedOnlySwitchesTheShadowMethod) {
  cancelMidway = false;
  Room();
  Scene.shadowsMethod = 0;
  CalculateC();
  ASSERT_TRUE(Press("progresscalculate", "doProceed"));
  EXPECT_EQ(CalculateProceeded, 1);
  EXPECT_TRUE(Correct(Calc()->status->value)) << Calc()->status->value;
  EXPECT_EQ(Calc()->progressBar1->value, 100);
  EXPECT_EQ(Calc()->progressBar2->value, 100);
  EXPECT_EQ(Calc()->progressBar3->value, 100);
  EXPECT_EQ(Scene.SuperRendu, 1);
  Get<kit::RadioButton>("progresscalculate", "shdmap")->PerformClick();
  Calc()->status->SetString("");
  ASSERT_TRUE(Press("progresscalculate", "doProceed"));
  EXPECT_STREQ(Calc()->status->value, "") << "no second pass";
  EXPECT_EQ(Scene.shadowsMethod, 1);
  // A new opening may calculate again.
  CalculateC();
  ASSERT_TRUE(Press("progresscalculate", "doProceed"));
  EXPECT_TRUE(Correct(Calc()->status->value)) << Calc()->status->value;
  Scene.UpdateVertexBufferInChangeOfShadowsMethod(0);
}

TEST_F(ProgressTest, CancelDuringTheCalculationAbortsAndTheNextOneCloses) {
  cancelMidway = true;
  bar1Calls = 0;
  Room();
  Scene.shadowsMethod = 0;
  CalculateC();
  ASSERT_TRUE(Press("progresscalculate", "doProceed"));
  cancelMidway = false;
  EXPECT_EQ(EXITTH, 1);
  EXPECT_STREQ(Calc()->status->value, "Aborted.");
  EXPECT_EQ(Calc()->progressBar3->value, 0) << "the pass stopped before the buffers";
  EXPECT_EQ(Scene.SuperRendu, 1);
  EXPECT_TRUE(Window("progresscalculate")->visible);
  EXPECT_EQ(MainFrame, 0);
  ASSERT_TRUE(Press("progresscalculate", "doForget"));
  EXPECT_FALSE(Window("progresscalculate")->visible);
  EXPECT_EQ(processing_world_illumination, 0);
  EXPECT_EQ(MainFrame, 1);
}

TEST_F(ProgressTest, ProceedOnAnEmptySceneEndsAtOnce) {
  CalculateC();
  ASSERT_TRUE(Press("progresscalculate", "doProceed"));
  EXPECT_TRUE(Correct(Calc()->status->value)) << Calc()->status->value;
  EXPECT_EQ(Calc()->progressBar1->value, 0) << "no world object: no shadow tree";
  EXPECT_EQ(processing_world_illumination, -1);
}

TEST_F(ProgressTest, SmallWindowsShowTheirTextsAndClose) {
  AboutC();
  AppAbout* about = (AppAbout*)Controller("about");
  EXPECT_STREQ(about->version->value, "Velmora 3.12.89.2023.Fern hollow");
  EXPECT_STREQ(about->nfo->value, "Duzod");
  EXPECT_TRUE(Window("about")->visible);
  EXPECT_EQ(MainFrame, 0);
  ASSERT_TRUE(Press("about", "doOk"));
  EXPECT_FALSE(Window("about")->visible);
  EXPECT_EQ(MainFrame, 1);

  DebugTextC("frame 12: 3 lights");
  EXPECT_STREQ(((AppDebug*)Controller("debug"))->nfo->value, "frame 12: 3 lights");
  ASSERT_TRUE(Press("debug", "doOk"));
  EXPECT_FALSE(Window("debug")->visible);
  EXPECT_EQ(MainFrame, 1);

  kit::OrderFront(Window("infos"));
  ASSERT_TRUE(Press("infos", "doOk"));
  EXPECT_FALSE(Window("infos")->visible);
}

TEST_F(ProgressTest, OverwriteConfirmationsAnswer) {
  struct Row {
    void (*bridge)();
    const char* outlet;
    const char* button;
    int act;     // command_act after
    int result;  // overwrite_result after
  } rows[] = {{OverwriteC, "overwrite", "doOk", 46, 0},
              {OverwriteExportC, "overwrite", "doOk", 47, 0},
              {OverwriteC, "overwrite", "doForget", -1, 0},
              {OverwriteSaveC, "overwritesave", "doOk", -1, 1},
              {OverwriteSaveC, "overwritesave", "doForget", -1, -1}};
  for (const Row& r : rows) {
    command_act = -1;
    overwrite_result = 0;
    r.bridge();
    EXPECT_EQ(MainFrame, 0);
    ASSERT_TRUE(Press(r.outlet, r.button)) << r.outlet << " " << r.button;
    EXPECT_EQ(command_act, r.act) << r.outlet << " " << r.button;
    EXPECT_EQ(overwrite_result, r.result) << r.outlet << " " << r.button;
    EXPECT_FALSE(Window(r.outlet)->visible);
    EXPECT_EQ(MainFrame, 1);
  }
}

TEST_F(ProgressTest, MeshScriptListShowsOneRowPerName) {
  char names[3][1024] = {"cube.mesh", "torus.mesh", "gear.mesh"};
  char* list[3] = {names[0], names[1], names[2]};
  char** savedList = array_mesh_scripts;
  const int savedCount = n_array_mesh_scripts;
  array_mesh_scripts = list;
  n_array_mesh_scripts = 3;
  ListMeshesC();
  kit::TableView* table = Get<kit::TableView>("llist", "table");
  ASSERT_EQ(table->NumberOfRows(), 3);
  for (int i = 0; i < 3; i++) EXPECT_STREQ(table->rowText(table->dataSource, table, i), names[i]);
  EXPECT_TRUE(table->SelectRow(1));
  ASSERT_TRUE(Press("llist", "doOk"));
  EXPECT_FALSE(Window("llist")->visible);
  n_array_mesh_scripts = 0;
  ListMeshesC();
  EXPECT_EQ(table->NumberOfRows(), 0);
  EXPECT_EQ(table->selectedRow, -1);
  ASSERT_TRUE(Press("llist", "doForget"));
  EXPECT_EQ(MainFrame, 1);
  array_mesh_scripts = savedList;
  n_array_mesh_scripts = savedCount;
}

TEST_F(ProgressTest, UpdateNoticeAnswers) {
  AppUpdate* up = (AppUpdate*)Controller("up");
  EXPECT_EQ(up->disable->state, 0);
  DISABLE_WEBUPDATE_VELMORA = 0;
  up->check();
  EXPECT_EQ(DISABLE_WEBUPDATE_VELMORA, 1);
  EXPECT_EQ(up->disable->state, 1);
  up->check();
  EXPECT_EQ(up->disable->state, 0);
  DIALOGUPDATE = UPDATE_FROM_WEB = 0;
  up->doOk();
  EXPECT_EQ(DIALOGUPDATE, 1);
  EXPECT_EQ(UPDATE_FROM_WEB, 0);
  DIALOGUPDATE = 0;
  UPDATE_WEB_PAGE[0] = 0;  // no host: nothing is opened
  up->doWeb();
  EXPECT_EQ(DIALOGUPDATE, 1);
  EXPECT_EQ(UPDATE_FROM_WEB, 1) << "the start-up then skips the splash";
  UPDATE_FROM_WEB = 0;
}

TEST(PreviewBlur, UniformThumbnailGivesItsColour) {
  std::vector<unsigned char> source(256 * 256 * 4);
  for (size_t i = 0; i < source.size(); i += 4) {
    source[i] = 200;
    source[i + 1] = 40;
    source[i + 2] = 40;
    source[i + 3] = 77;
  }
  std::vector<unsigned char> target(512 * 512 * 4);
  CalcFlou(source.data(), 256, 256, target.data(), 512, 512);
  for (size_t i = 0; i < target.size(); i += 4) {
    ASSERT_NEAR(target[i], 200, 1) << i / 4;
    ASSERT_NEAR(target[i + 1], 40, 1) << i / 4;
    ASSERT_NEAR(target[i + 2], 40, 1) << i / 4;
    ASSERT_EQ(target[i + 3], 255) << i / 4;
  }
}

TEST(PreviewBlur, RowsBeyondTheBottomTakeTheLastRow) {
  // 16 x 16, black but a white last row, blurred into 8 x 8: the bottom
  // target row samples rows 3.5 to 21 (step 1.75); the four at 15.75 and
  // beyond take the last row whole: 4 x 11 white samples of 121.
  std::vector<unsigned char> source(16 * 16 * 4, 0);
  for (int x = 0; x < 16; x++) memset(&source[(15 * 16 + x) * 4], 255, 4);
  std::vector<unsigned char> target(8 * 8 * 4);
  CalcFlou(source.data(), 16, 16, target.data(), 8, 8);
  const int expected = (int)(4 * 11 * 255 * 0.008264462);
  for (int x = 0; x < 8; x++) EXPECT_NEAR(target[(7 * 8 + x) * 4], expected, 1) << x;
  EXPECT_EQ(target[0], 0);
}
