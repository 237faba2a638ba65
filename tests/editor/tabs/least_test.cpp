// What the scene tabs do for now and what callers rely on: one tab at start,
// no module; and the small play helpers (navigation names, face radii, the
// play clock, the resting state of a loaded scene, the script slots' reset).
#include <math.h>
#include <sys/stat.h>

#include "../../support/temp_dir.h"
#include "editor/state/banks.h"
#include "editor/state/interface.h"
#include "editor/state/queues.h"
#include "editor/tabs/animpaths.h"
#include "editor/tabs/banks.h"
#include "editor/tabs/filesbar.h"
#include "editor/tabs/modules.h"
#include "editor/tabs/report.h"
#include "editor/tabs/tabsinfo.h"
#include "render/texturestrip.h"
#include "script/program.h"
#include "tabs_fixture.h"

namespace tabs_test {
namespace {

class Least : public TabsTest {};

TEST_F(Least, OneTabAndNoClick) {
  InitSceneOnglet(0);  // as the editor's start-up makes it
  EXPECT_FALSE(FilesBar());
  EXPECT_EQ(NUMBER_OF_FILESBAR, 1);
  InitSceneOnglet(NUM_SCN_ONGLETS);  // as the editor does at start-up
  EXPECT_EQ(SaveSceneOnglet(NUM_SCN_ONGLETS), 1);
  EXPECT_EQ(SaveSceneOnglet(NUM_SCN_ONGLETS + 1), 0);
  EXPECT_EQ(RunAllOtherFilesInBar(), 0);
  EXPECT_EQ(NUM_SCN_ONGLETS_ACTIVE, NUM_SCN_ONGLETS);
  delete SCN_ONGLETS[0];
  SCN_ONGLETS[0] = nullptr;
}

TEST_F(Least, AModuleThatIsNotThereIsNotLoaded) {
  LoadQELModule("Water", "/modules/water.qel", 0);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0], "cannot open scene file /modules/water.qel");
  EXPECT_EQ(SCENEMODULE, nullptr);
  PlayQELModule();
  StopQELModule();
  EXPECT_EQ(SCENEMODULE, nullptr);
}

TEST_F(Least, PathTagsAndTheFileRefreshDoNothing) {
  AddAdded(MakeCube("ROCK", 1));
  SelectVerticesPaths(0, 0, 100, 100);
  UpdateQELFiles();
  EXPECT_EQ(Scene.nbAdded, 1);
}

TEST_F(Least, TheModuleTextureIsTheStripEntrysSlot) {
  const int kept = NBRE_TEXTURES_TRENDER;
  NBRE_TEXTURES_TRENDER = 3;
  CORRESPONDACE_TEXTURE[0] = 4;
  CORRESPONDACE_TEXTURE[2] = 17;
  const struct {
    int entry, slot;
  } cases[] = {{0, 4}, {2, 17}, {3, 0}, {-1, 0}, {100000, 0}};
  for (const auto& c : cases) {
    SELECTED_TEXTURE_MODULE = c.entry;
    EXPECT_EQ(TextureFromWindowTexture(), c.slot) << c.entry;
  }
  SELECTED_TEXTURE_MODULE = 0;
  NBRE_TEXTURES_TRENDER = kept;
}

TEST_F(Least, NavigationMeshesAreFoundByTheirExactName) {
  AddAdded(MakeCube("NAV30", 1));
  AddAdded(MakeCube("NAV3", 1));
  AddAdded(MakeCube("NAV3", 1));
  AddAdded(MakeCube("NAVADD1", 1));
  EXPECT_EQ(SearchNavigationMesh(3), 1);
  EXPECT_EQ(SearchNavigationMesh(30), 0);
  EXPECT_EQ(SearchNavigationMesh(4), -1);
  EXPECT_EQ(SearchNavigationMeshAdded(1), 3);
  EXPECT_EQ(SearchNavigationMeshAdded(3), -1);
}

TEST_F(Least, FaceCentresAreTransformedAndRadiiMeasuredFromTheStoredCorners) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(0, 0, 0);
  o->Vertices[1].Stok.Init(3, 0, 0);
  o->Vertices[2].Stok.Init(0, 3, 0);
  o->Faces[0].Init(0, 1, 2);
  o->Coo.Init(10, 0, 0);
  PrecalcObjCoef1(o);
  EXPECT_NEAR(o->Faces[0].Center.x, 11.0f, 1e-5f);
  EXPECT_NEAR(o->Faces[0].Center.y, 1.0f, 1e-5f);
  // The mean is (1, 1, 0); the farthest corners lie sqrt(5) from it.
  EXPECT_NEAR(o->Faces[0].coef, sqrtf(5.0f), 1e-5f);
  // A face whose corners are one point has radius 0; one with a bad index is skipped.
  o->Vertices[1].Stok = o->Vertices[0].Stok;
  o->Vertices[2].Stok = o->Vertices[0].Stok;
  PrecalcObjCoef1(o);
  EXPECT_EQ(o->Faces[0].coef, 0.0f);
  o->Faces[0].v2 = 7;
  o->Faces[0].coef = 2;
  PrecalcObjCoef1(o);
  EXPECT_EQ(o->Faces[0].coef, 2.0f);
  PrecalcObjCoef1(nullptr);
  o->Free();
  delete o;
}

double fixed_now = 0;
double FixedClock() { return fixed_now; }

TEST_F(Least, ThePlayClockGivesMillisecondsSinceTheLastReading) {
  kit::SetClockFunction(FixedClock);
  fixed_now = 10.0;
  TimeInitPLAY();
  fixed_now = 10.25;
  EXPECT_FLOAT_EQ(TimeGetPLAY(), 250.0f);
  EXPECT_FLOAT_EQ(TimeGetPLAY(), 0.0f);
  EXPECT_DOUBLE_EQ(getPLAYTime(), 10.25);
  kit::SetClockFunction(nullptr);
}

TEST_F(Least, ALoadedSceneRestsWithItsMatricesBuilt) {
  CObject3D* o = MakeCube("ROCK", 1);
  o->Coo.Init(4, 5, 6);
  o->Flags = 512;
  AddAdded(o);
  memset(Scene.AddedVisible, 0, sizeof Scene.AddedVisible);
  FLAG_NEWOBJECT = 999;
  ANIM_SetNbFrames(1);
  o->Coo.Init(7, 8, 9);
  InitScene();
  EXPECT_FLOAT_EQ(o->M.m[12], 7);
  EXPECT_FLOAT_EQ(o->M.m[14], 9);
  EXPECT_EQ(o->Flags, 0);
  EXPECT_EQ(Scene.AddedVisible[0], 1);
  EXPECT_EQ(FLAG_NEWOBJECT, 0);
  EXPECT_FLOAT_EQ(Anim.startPositionAdded[0].x, 7);
}

int defaultScripts = 0;
void WriteDefaultScript() {
  ++defaultScripts;
  snprintf(Text_script_anim, sizeof Text_script_anim, "// default");
}

TEST_F(Least, ResettingTheScriptSlotsEmptiesThemAndGivesTheDefaultScript) {
  snprintf(Text_script_anim, sizeof Text_script_anim, "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n");
  ASSERT_TRUE(AnimScript(1));
  PushTextEditor(0);
  snprintf(Text_script_anim_stack[3], SCRIPT_TEXT_SIZE, "// other");
  free(Scene.ScriptTexts[1]);
  Scene.ScriptTexts[1] = strdup("left over");
  ResetScriptAnimationHook = WriteDefaultScript;
  defaultScripts = 0;
  ResetScriptsEditor(1);
  ResetScriptAnimationHook = nullptr;
  EXPECT_EQ(defaultScripts, 1);
  EXPECT_EQ(AnimProg, nullptr);
  EXPECT_EQ(init_anim_prog, 0);
  for (int s = 0; s < SCRIPT_SLOTS; ++s) {
    EXPECT_EQ(AnimProgCheck[s], nullptr);
    EXPECT_STREQ(Text_script_anim_stack[s], "// default") << s;
  }
  EXPECT_STREQ(Scene.ScriptTexts[1], "");
  EXPECT_STREQ(TextEditor.getText(), "// default");
  EXPECT_EQ(SCRIPT_CHECK, 0);
}

TEST_F(Least, NoDeferredTexturesMeansNoWork) {
  EXPECT_FALSE(DeferringProcessing());
  EXPECT_EQ(DEFERRED_PROCESSING, 0);
  EXPECT_EQ(sleeps, 0);
}

}  // namespace
}  // namespace tabs_test
