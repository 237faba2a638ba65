// The tree poses' play script (tests/fixtures/scriptapi/world/treeposes.qes) in
// the three executors, on a world object with a two-bone tree and an added
// object with two morph keys; the owner walk's palette checked after the frame,
// and the walk refused for a function of another shape.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "play_harness.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "scriptapi/script_anim.h"  // Required for: DA_mat
#include "scriptapi/world/drawcallbacks.h"
#include "world_fixture.h"

namespace treeplay {

const char kPalette[] =
    "[DEFINES]\nMATRIX WORLD;\nMATRIX PALETTE[4];\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";

// World object 0 on a root and bone 1 pivoting at (0, 2, 0), whose key 3 turns
// it 40 degrees about z and key 5 80; added object 0 with two morph keys.
void TreeScene() {
  Scene.SavingInsideFile("palette.fx", kPalette, int(strlen(kPalette)));
  CObject3D* w = new CObject3D;
  w->Cube(1, 1, 1);
  AddWorld(w);
  CTree* t = new CTree;
  CNode* root = new CNode(nullptr, 0);
  CNode* arm = new CNode(root, 1);
  root->Add(arm);
  for (CNode* n : {root, arm}) {
    n->Scale.Init(1, 1, 1);
    for (int k : {3, 5}) n->KeyScale[k] = CVector{1, 1, 1};
  }
  arm->Pivot = CVector{0, 2, 0};
  arm->KeyEuler[3] = CVector{0, 0, 40};
  arm->KeyEuler[5] = CVector{0, 0, 80};
  t->Root = root;
  t->NbEntriesCache = -1;
  Scene.WorldTrees[0] = t;
  CObject3D* a = new CObject3D;
  a->Cube(1, 1, 1);
  a->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    a->Keys[k] = new CShortVertex[a->nVertices]();
    for (int i = 0; i < a->nVertices; ++i) a->Keys[k][i].Stok = a->Vertices[i].Stok + CVector{0, 2.0f * k, 0};
  }
  a->Impostor = -1;
  AddAdded(a);
}

struct Walked {
  int frames = 0;
  CVector tip, loaded;
};
Walked* walked = nullptr;

// After the walk: the tip (0, 4, 0) through bone 1's palette matrix, and
// through the matrix the shader received.
void Frame(Program*) {
  ++walked->frames;
  const CTree* t = Scene.WorldTrees[0];
  walked->tip = CVector{0, 4, 0} * t->Matrices[1];
  CMatrix m;
  memcpy(m.m, world::Parameter(Scene.ScriptShaders[0], "PALETTE")->matrix_array + 16, sizeof m.m);
  walked->loaded = CVector{0, 4, 0} * m;
}

TEST(TreePosesPlay, TheTreePosesScript) {
  Walked seen;
  walked = &seen;
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/world/treeposes.qes"), TreeScene, 1, &differences, Frame);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 4u);
  world::ExpectTexts(play::EmittedTexts(run),
                     std::vector<std::string>{"0", "0", "~0,~0,~60", "0", "0", "0", "0", "0", "~0,~0,~180", "0",
                                              "0", "0", "~0,~0,~2", "0", "~0,~2,~0", "0", "0", "0",
                                              // the owner walk: x taken to y is a turn of -90
                                              // degrees about z in the matrices' own angles
                                              "0", "0", "~0,~0,~-90"},
                     1e-3f);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  // The walk places the bones before it finds no shader chosen.
  EXPECT_EQ(run.phases[3].error, "Shader not initialized.");
  EXPECT_EQ(run.phases[3].error_fn, "drawTreeOwnerMatrix");
  // (0, 4, 0) turned a quarter about z round (0, 2, 0), then moved by the draw
  // matrix (0, 0, 5) as the root's parent, and by it again as the shader loads it.
  EXPECT_EQ(seen.frames, 3);
  world::ExpectVector(seen.tip, {-2, 2, 5}, "palette");
  world::ExpectVector(seen.loaded, {-2, 2, 10}, "loaded");
  walked = nullptr;
  DA_mat.Id();
}

// A walk function of any other shape, or a name no function bears, is refused
// and nothing is walked.
TEST(TreePosesPlay, TheWalkTakesOnlyAFunctionOfTwoIntsAndAMatrix) {
  for (const char* f : {"two", "floats", "vectors", "four", "nosuch", "drawTreeSetWO"}) {
    SCOPED_TRACE(f);
    std::string differences;
    const play::Run run = play::RunAllModes(
        play::Script(std::string("createShader(0, \"palette.fx\");\r\ndrawTreeSetWO(0);\r\n"
                                 "drawTreeSetShader(0, \"nosuch\");\r\ndrawTreeOwnerMatrix(\"") +
                         f + "\");\r\n",
                     "", "",
                     "int n;\r\nvoid two(int a, int b)\r\n{\r\nn = 1;\r\n}\r\n"
                     "void floats(float a, float b, matrix m)\r\n{\r\nn = 1;\r\n}\r\n"
                     "void vectors(int a, int b, vector m)\r\n{\r\nn = 1;\r\n}\r\n"
                     "void four(int a, int b, matrix m, int c)\r\n{\r\nn = 1;\r\n}\r\n"),
        TreeScene, 1, &differences);
    EXPECT_EQ(differences, "");
    ASSERT_TRUE(run.compiled) << run.messages;
    EXPECT_EQ(run.phases[0].error, "Function not referenced.");
    EXPECT_EQ(run.phases[0].error_fn, "drawTreeOwnerMatrix");
    ASSERT_FALSE(run.phases[0].globals.empty());
    EXPECT_EQ(run.phases[0].globals[0].find("1"), std::string::npos) << run.phases[0].globals[0];
  }
}

}  // namespace treeplay
