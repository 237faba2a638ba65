// The sorting, unseen-face, inside-object and metric commands: the view each
// unseen entry passes and its sign, the level-of-detail object sorted from its
// nearest face, the random turn, the dialogs and the texture quarters written
// as PNG files (read back with PIL).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "colour_patches.h"
#include "scan_patch.h"
#include "surfaces_fixture.h"
#include "../../../support/command_output.h"
#include "../../../support/temp_dir.h"
#include "editor/commands/commands.h"  // Required for: choicevalue_str
#include "foundation/globals.h"        // Required for: current_path
#include "modelling/raster/hidden.h"   // Required for: OptimizeUnseenProj()
#include "render/textureslot.h"

namespace {

// The faces left by the three-angle view family.
int Unseen(float a, float b, float c, float s) {
  CObject3D* o = Plates();
  OptimizeUnseenProj(o, a, b, c, s);
  const int n = o->nFaces;
  DeleteObject(o);
  return n;
}

TEST_F(SurfaceCommands, UnseenEntriesPassTheirViewAndSign) {
  // Each view costs a full raster pass: the three answers are computed once.
  const int zNeg = Unseen(90, 0, 0, 1), zPos = Unseen(-90, 0, 0, 1), zPosInverted = Unseen(-90, 0, 0, -1);
  // The answers tell the views and the signs apart on these plates.
  EXPECT_NE(zNeg, zPos);
  EXPECT_NE(zPos, zPosInverted);
  struct Case {
    const char* name;
    int id;
    int kind;
    bool added;
    int faces;
    const char* tooltip;
  };
  const Case cases[] = {
      {"/z Negative: (90, 0, 0)", 16074, 0, false, zNeg, "UNSEEN Z NEG"},
      {"/z Positive: (-90, 0, 0)", 16075, 0, false, zPos, "UNSEEN Z POS"},
      {"/z Positive on an inverted world object: sign -1", 16075, 1, false, zPosInverted, "UNSEEN Z POS"},
      {"/z Positive on an added object: always 1", 16075, 1, true, zPos, "UNSEEN Z POS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    TOGGLE_ADDED = c.added;
    CObject3D* o = Plates();
    o->Status = c.kind;
    Scene.Focus = c.added ? AddAdded(o) : AddWorld(o);
    Run(c.id);
    EXPECT_EQ(o->nFaces, c.faces);
    EXPECT_EQ(Tooltip(), c.tooltip);
  }

  Reset();
  Scene.Focus = AddWorld(Box("box", 2, 0));
  TOGGLE_SELECTION = 1;
  for (int id : {16069, 16077, 16074, 16215, 16244, 16245, 16424, 15851}) {
    ClearShown();
    Run(id);
    EXPECT_EQ(Message(), kNothing) << id;
    EXPECT_EQ(Scene.World[0]->nFaces, 12) << id;
  }
}

TEST_F(SurfaceCommands, SortingTakesTheLevelOfDetailAlong) {
  // Face 1 (near x = 0) is selected; face 0 lies at x = 10.
  CObject3D* o = Mesh("o", {{10, 0, 0}, {11, 0, 0}, {10, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                      {{0, 2, 1}, {3, 5, 4}});
  o->Faces[1].tag2 = 1;
  // Its low-detail copy: faces near x = 10, 5 and 0.3.
  CObject3D* lod = Mesh("lod", {{10, 0, 0}, {11, 0, 0}, {10, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1},
                                {0.3f, 0, 0}, {1.3f, 0, 0}, {0.3f, 0, 1}},
                        {{0, 2, 1}, {3, 5, 4}, {6, 8, 7}});
  lod->Faces[0].tag2 = 1;
  o->child = lod;
  Scene.Focus = AddWorld(o);
  Run(16245);
  EXPECT_EQ(Tooltip(), "SORTING FACES");
  // Nearest first.
  EXPECT_EQ(o->Faces[0].v0, 3);
  EXPECT_EQ(lod->Faces[0].v0, 6);
  EXPECT_EQ(lod->Faces[2].v0, 0);
  // Only the nearest face was selected in the copy before its sort.
  EXPECT_EQ(Tagged(lod), 1);
  EXPECT_EQ(lod->Faces[0].tag2, 1);

  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 0;
  Run(16247);
  EXPECT_EQ(Message(), "You must select Faces before...");
}

TEST_F(SurfaceCommands, RandomTurnOfTheSelectedObjects) {
  for (int i = 0; i < 3; ++i) AddWorld(Box("box", 1, 0));
  TOGGLE_SELECTION = WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  Scene.World[2]->Rot.y = 10;
  srand(1234);
  const int r0 = rand() % 1000, r2 = rand() % 1000;
  srand(1234);
  ASSERT_TRUE(DialogAnswerValue(90));
  Run(15838);
  EXPECT_STREQ(choicevalue_str, "Choose Rotation !");
  EXPECT_FLOAT_EQ(Scene.World[0]->Rot.y, 45.0f * (1 + r0 * 0.001f));
  EXPECT_FLOAT_EQ(Scene.World[2]->Rot.y, 10 + 45.0f * (1 + r2 * 0.001f));
  EXPECT_GE(Scene.World[0]->Rot.y, 45.0f);
  EXPECT_LT(Scene.World[0]->Rot.y, 90.0f);
  EXPECT_FLOAT_EQ(Scene.World[1]->Rot.y, 0);
  EXPECT_EQ(Tooltip(), "ROTATION RANDOM");

  ASSERT_TRUE(DialogAnswerCancel());
  const float before = Scene.World[0]->Rot.y;
  Run(15838);
  EXPECT_FLOAT_EQ(Scene.World[0]->Rot.y, before);

  TOGGLE_SELECTION = 0;
  ClearShown();
  Run(15838);
  EXPECT_EQ(Message(), kNothing);
}

TEST_F(SurfaceCommands, InsideEntriesAskTheirValue) {
  struct Case {
    const char* name;
    int id;
    bool shift;
    std::vector<std::string> dialogs;
    const char* title;
    const char* tooltip;
  };
  const Case cases[] = {
      {"Scale Objects Inside", 15683, false, {"ScaleC"}, "Choose Scale !", "SCALE INSIDE"},
      {"Scale Objects Inside (Randomly Base Vertical Up)", 16380, false, {"ScaleC"}, "Choose Scale !", "SCALE INSIDE"},
      {"Rotation Objects Inside (Randomly)", 15837, false, {"ScaleC"}, "Choose Rotation !", "ROTATION INSIDE"},
      {"Rotation Objects Inside (Randomly) with Shift: no dialog", 15837, true, {}, "", "ROTATION INSIDE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Scene.Focus = AddWorld(Box("box", 2, 0));
    choicevalue_str[0] = 0;
    TabKeys[KEY_LSHIFT] = c.shift ? 1 : 0;
    if (!c.shift) ASSERT_TRUE(DialogAnswerValue(2));
    Run(c.id);
    TabKeys[KEY_LSHIFT] = 0;
    EXPECT_EQ(Dialogs(), c.dialogs);
    EXPECT_STREQ(choicevalue_str, c.title);
    EXPECT_EQ(Tooltip(), c.tooltip);
    if (c.shift) continue;
    // Dismissed: no tooltip.
    Reset();
    Scene.Focus = AddWorld(Box("box", 2, 0));
    ASSERT_TRUE(DialogAnswerCancel());
    Run(c.id);
    EXPECT_EQ(Tooltip(), "");
  }
}

TEST_F(SurfaceCommands, FitnessAlignsThePatchesOfTheCurrentObject) {
  // Two patches of the disc texture, the second 0.1 off along x: the command
  // moves it a tenth of the way back, in the world table or the added one.
  const std::vector<unsigned char> disc = DiscTexture(64);
  const float dx = 0.1f;
  for (int added = 0; added < 2; ++added) {
    for (int multiple = 0; multiple < 2; ++multiple) {
      SCOPED_TRACE(std::to_string(added) + " " + std::to_string(multiple));
      Reset();
      Scene.InitTexture(0, (char*)disc.data(), 64, 64);
      TOGGLE_ADDED = added;
      CObject3D* o = new CObject3D;
      ColourPatches(*o, {CVector{-0.5f * dx, 0, 5}, CVector{0.5f * dx, 0, 5}}, 4);
      Scene.Focus = added ? AddAdded(o) : AddWorld(o);
      TOGGLE_SELECTION = WorldObjectSelected[0] = multiple;
      const float x = o->Vertices[25].Stok.x;
      Run(15851);
      EXPECT_EQ(Message(), multiple ? kNothing : "");
      EXPECT_NEAR(o->Vertices[25].Stok.x, multiple ? x : x - 0.1f * dx, 2e-5f);
      EXPECT_EQ(o->Vertices[0].Stok.x, -1 - 0.5f * dx);
    }
  }
  // No current object: nothing happens.
  Reset();
  Scene.Focus = 3;
  ClearShown();
  Run(15851);
  EXPECT_EQ(Message(), "");
}

// Three scans of one patch, offset along x and z, selected in the world table.
void ThreeScans() {
  for (int k = 0; k < 3; ++k) {
    CMatrix shift;
    shift.Id();
    shift.Translation(0.06f * k, 0, 0.03f * k);
    CObject3D* o = new CObject3D;
    ScanPatch(*o, 12, 0.4f, &shift, 5.0f);
    WorldObjectSelected[AddWorld(o)] = 1;
  }
  TOGGLE_SELECTION = 1;
}

float Gap(int i, int j, int vertex) {
  return (WorldPositions(Scene.World[i])[vertex] - WorldPositions(Scene.World[j])[vertex]).Norme();
}

TEST_F(SurfaceCommands, PointCloudChainsNeedWorldScansInMultipleSelection) {
  for (int id : {16293, 16294, 16481}) {
    for (int form = 0; form < 2; ++form) {
      SCOPED_TRACE(id * 10 + form);
      Reset();
      ThreeScans();
      if (form == 0) TOGGLE_SELECTION = 0;
      if (form == 1) TOGGLE_ADDED = 1;
      const float gap = Gap(0, 2, 30);
      Run(id);
      TOGGLE_ADDED = 0;
      EXPECT_EQ(Message(), kNothing);
      EXPECT_EQ(Gap(0, 2, 30), gap);
    }
  }
}

TEST_F(SurfaceCommands, TranslationChainsFitAtOnce) {
  for (int id : {16293, 16481}) {
    SCOPED_TRACE(id);
    Reset();
    ThreeScans();
    Run(id);
    EXPECT_EQ(Message(), "");
    // Each scan now lies on its successor, the last one staying.
    EXPECT_LT(Gap(0, 2, 40), 0.02f);
    EXPECT_LT(Gap(1, 2, 40), 0.02f);
    const std::vector<std::string> progress = Shown("progress");
    if (!progress.empty()) EXPECT_EQ(progress.front(), "FIT...");
    // One undo puts the chain back.
    UndoStep();
    EXPECT_NEAR(Gap(0, 2, 40), 0.06f * 2 * sqrtf(1.25f), 1e-4f);
  }
}

TEST_F(SurfaceCommands, TheSequentialFitGoesThirteenPercentARun) {
  Reset();
  for (int k = 0; k < 2; ++k) {
    CMatrix shift;
    shift.Id();
    shift.Translation(0.1f * k, 0, 0.05f * k);
    CObject3D* o = new CObject3D;
    ScanPatch(*o, 14, 0.4f, &shift);
    WorldObjectSelected[AddWorld(o)] = 1;
  }
  TOGGLE_SELECTION = 1;
  // The pivots: both at the common centre, then b 13 % onto a and a 13 % onto b.
  const float step = 0.13f + 0.13f * 0.87f;
  Run(16294);
  const CVector once = Scene.World[1]->Coo - Scene.World[0]->Coo;
  EXPECT_NEAR(once.x, -0.1f * step, 3e-3f);
  Run(16294);
  // The second run goes on from where the first left them (the pivots meet at the
  // common centre again): b moves on towards a.
  const CVector twice = Scene.World[1]->Coo - Scene.World[0]->Coo;
  EXPECT_LT(twice.x, -0.005f);
  UndoStep();
  EXPECT_NEAR((Scene.World[1]->Coo - Scene.World[0]->Coo).x, once.x, 1e-5f);
}

TEST_F(SurfaceCommands, ExtractImageImpostorsWritesTheQuarters) {
  ASSERT_EQ(system("/usr/bin/python3 -c 'import PIL' 2>/dev/null"), 0) << "install python3-pil";
  TempDir folder;
  snprintf(current_path, sizeof current_path, "%s", folder.path.c_str());
  // Slots 1, 5 and 9 in use (slot 0 is never visited); slot 5 is 8 x 4.
  PatternTexture(0, 4, 4, 255);
  PatternTexture(1, 4, 4, 255);
  PatternTexture(5, 8, 4, 200);
  PatternTexture(9, 2, 2, 255);
  Run(15860);
  current_path[0] = 0;
  std::vector<std::string> files = folder.Files();
  std::sort(files.begin(), files.end());
  std::vector<std::string> expected;
  for (int n = 0; n < 12; ++n) expected.push_back("img" + std::to_string(n) + ".png");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
  // img5 is slot 5's quarter at (4, 0): 4 x 2 texels (x, y, 5, 200) for x from 4.
  const std::string out = CommandOutput("/usr/bin/python3 -c \"from PIL import Image; i = Image.open('" +
                                        folder.File("img5.png") + "').convert('RGBA'); print(i.size, list(i.getdata()))\"");
  EXPECT_EQ(out,
            "(4, 2) [(4, 0, 5, 200), (5, 0, 5, 200), (6, 0, 5, 200), (7, 0, 5, 200), "
            "(4, 1, 5, 200), (5, 1, 5, 200), (6, 1, 5, 200), (7, 1, 5, 200)]\n");
  FreeTextureSlots();
}

}  // namespace
