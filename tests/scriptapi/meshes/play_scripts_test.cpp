// The family's play scripts on a scene built in code, alike in the tree walk,
// byte code and native code; and a side-panel script editing an object
// through the filled panel table as a scene script does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "editor/prog/paneltable.h"
#include "editor/prog/translate.h"
#include "editor/state/hooks_tabs.h"
#include "editor/tabs/animkeys.h"
#include "editor/tabs/scriptanim.h"
#include "editor/tabs/scriptedit.h"
#include "editor/toolkit/panel.h"
#include "fixture.h"
#include "foundation/globals.h"
#include "scene/anim.h"
#include "script/program.h"
#include "temp_dir.h"
#include "meshes_fixture.h"
#include "play_harness.h"
#include "scriptapi/meshes/current.h"

namespace meshes_test {
namespace {

play::Run PlayAll(const std::string& name) {
  play::Run run = play::PlayFixture("scriptapi/meshes/" + name, BuildMeshesScene);
  FreeMeshBanks();
  SCRIPT_MESHES_HOOKS.BankSlot = nullptr;
  return run;
}

std::vector<std::string> Texts(const play::Run& run) { return play::EmittedTexts(run); }

TEST(MeshesPlay, ObjectsMeshesRelaxationAndBuffers) {
  const play::Run run = PlayAll("objects.qes");
  const std::vector<std::string> t = Texts(run);
  ASSERT_GE(t.size(), 60u) << ::testing::PrintToString(t);
  EXPECT_EQ(t[0], "2");    // newObject: the former count
  EXPECT_EQ(t[2], "1");    // newObjectWorld
  EXPECT_EQ(t[3], "3");    // modifyObject gives its index
  EXPECT_EQ(t[15], "10");  // the first bank copy
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "Pointer to unreferenced variable.");
  EXPECT_EQ(run.phases[1].error_fn, "getPositionAdded1");
}

TEST(MeshesPlay, SurfacesAndOutlines) {
  const play::Run run = PlayAll("surfaces.qes");
  std::vector<std::string> t = Texts(run);
  ASSERT_EQ(t.size(), 9u) << ::testing::PrintToString(t);
  EXPECT_GT(std::stoi(t[1]), 8 * 729);  // every corner of the 9^3 cells, then the crossings
  t[1] = "";
  EXPECT_EQ(t, (std::vector<std::string>{"2", "", "0", "-1", "3", "0", "1", "-1", "-1"}));
  ASSERT_FALSE(run.phases.empty());
  EXPECT_EQ(run.phases[0].error, "Function not referenced.");
}

TEST(MeshesPlay, StoredPlacements) {
  const play::Run run = PlayAll("placements.qes");
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"0", "~3,~1,~2", "0", "~3,~3,~4", "0", "~5,~6,~3", "-1"}));
  EXPECT_EQ(run.phases[0].error, "Pointer to unreferenced variable.");
}

}  // namespace
}  // namespace meshes_test

namespace meshes_test {
namespace {

// What a script leaves in the scene: per added object its counts and vertices.
std::vector<float> Made() {
  std::vector<float> out;
  for (int i = 0; i < Scene.nbAdded; i++) {
    const CObject3D* o = Scene.Added[i];
    out.push_back(float(o->nVertices));
    out.push_back(float(o->nFaces));
    out.push_back(float(o->nKeys));
    for (int v = 0; v < o->nVertices; v++)
      out.insert(out.end(), {o->Vertices[v].Stok.x, o->Vertices[v].Stok.y, o->Vertices[v].Stok.z});
    if (o->nKeys > 1) out.push_back(o->Keys[1][0].Stok.x);
  }
  return out;
}

const char kPanelText[] =
    "vector v;\r\nint n;\r\n\r\nvoid OPEN()\r\n{\r\n\tn = newObject(3, 1);\r\n\tselectObject(n);\r\n"
    "\tv.x = 1;\r\n\tsetVertex(1, v);\r\n\tv.y = 2;\r\n\tsetVertex(2, v);\r\n\tsetFace(0, 0, 1, 2);\r\n"
    "\tprepareObject();\r\n\ttesselate();\r\n\trelaxation(1, 0.1);\r\n\tinitKeys(2);\r\n"
    "\tsetVertexKey(0, 1, v);\r\n}\r\n\r\nvoid LOOP()\r\n{\r\n}\r\n\r\nvoid CLOSE()\r\n{\r\n}\r\n";

TEST(MeshesPanel, APanelScriptEditsAsTheSceneScriptDoes) {
  play::Open();
  // The same text as a scene script.
  const play::Run run = play::RunScript(kPanelText, nullptr, SCRIPT_COMPILE_TREE);
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(run.phases[0].error, "");
  EmptyScene();
  ScriptSetCurrentObject(nullptr, 0, -1);
  TempDir bundle;
  const std::string panels = bundle.path + "/Panels";
  ASSERT_EQ(system(("mkdir -p '" + panels + "'").c_str()), 0);
  FILE* f = fopen((panels + "/make.panel").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs(kPanelText, f);
  fclose(f);
  char saved[sizeof resourcedir];
  memcpy(saved, resourcedir, sizeof saved);
  snprintf(resourcedir, sizeof resourcedir, "%s", bundle.path.c_str());
  ActualScene = &Scene;
  PanelTableHook = FilledPanelTable;
  LoadPanel("make.panel");
  PanelTableHook = nullptr;
  memcpy(resourcedir, saved, sizeof saved);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr) << SCRIPT_RUNTIME_ERROR;
  const std::vector<float> panel = Made();
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_EQ(Scene.Added[0]->nFaces, 4);
  EXPECT_EQ(Scene.Added[0]->nKeys, 2);
  FreeGenericPanels();
  // The scene script's objects, made again in the harness's scene.
  EmptyScene();
  ScriptSetCurrentObject(nullptr, 0, -1);
  std::vector<float> scripted;
  Text_script_anim.Set(kPanelText);
  TranslateTableHook = []() -> const TranslationVars* { return Translate; };
  ASSERT_TRUE(AnimScript(1));
  ANIM_Start();
  ANIM = 1;
  StartScriptAnim();
  scripted = Made();
  ANIM = 0;
  ReleaseScriptPrograms();
  TranslateTableHook = nullptr;
  Text_script_anim.Set("");
  EmptyScene();
  ScriptSetCurrentObject(nullptr, 0, -1);
  EXPECT_EQ(panel, scripted);
}

}  // namespace
}  // namespace meshes_test
