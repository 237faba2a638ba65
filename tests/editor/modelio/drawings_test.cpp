// Export formats 5 (TRI) and 6 (SWF) through the export dispatcher, read back
// by tests/fixtures/drawings/read_drawings.py: the still scene, frames per key
// of an animation, the stage size and a target that cannot be made.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "editor/modelio/drawings.h"
#include "editor/modelio/export.h"
#include "editor/state/capture.h"
#include "editor/state/modes.h"
#include "editor/tabs/animkeys.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "publish/drawing/swf.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "command_output.h"
#include "fixture.h"
#include "info_messages.h"
#include "scene_tables.h"
#include "temp_dir.h"

namespace drawings_test {

// A square of two faces facing the camera and the same two turned away, at z.
CObject3D* Square(const char* name, float z) {
  CObject3D* o = new CObject3D;
  o->Init(4, 4);
  const float p[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) o->Vertices[i].Stok.Init(p[i][0], p[i][1], z);
  o->Faces[0].Init(0, 1, 2), o->Faces[1].Init(0, 2, 3);
  o->Faces[2].Init(0, 2, 1), o->Faces[3].Init(0, 3, 2);
  for (int f = 0; f < 4; ++f) o->Faces[f].Norm.Init(0, 0, f < 2 ? -1.0f : 1.0f), o->Faces[f].nT = 0;
  o->SetFaces();
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

std::vector<std::string> ReadBack(const char* kind, const std::string& path) {
  return CommandLines("/usr/bin/python3 " + FixturePath("drawings/read_drawings.py") + " " + kind + " '" + path + "'");
}

int Count(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& s : lines) n += s.compare(0, prefix.size(), prefix) == 0;
  return n;
}

class DrawingsTest : public ::testing::Test {
 protected:
  int savedX = TRI_screen_x, savedY = TRI_screen_y, savedWidth = Render.width, savedHeight = Render.height;
  int savedShape = COUNT_FRAMES;
  CVector savedCamera = Camera, savedTarget = Target;
  void SetUp() override {
    ANIM_Kill();
    EmptyScene();
    FreeTextureSlots();
    TAG_ANIM_EXECUTESCRIPT = TAG_ANIM_CAMERA = 0;
    ANIM_DT = 0;
    Scene.SuperRendu = 0;
    ExportModelWriters[5] = WriteDrawingTRI;
    ExportModelWriters[6] = WriteDrawingSWF;
    TRI_screen_x = 64, TRI_screen_y = 40;
    Render.width = 64, Render.height = 40;
    Camera.Init(0, 0, -10), Target.Init(0, 0, 0);
    snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
    PatternTexture(0, 2, 2, 255);
    AddWorld(Square("W", 0));
  }
  void TearDown() override {
    ANIM_Kill();
    EmptyScene();
    FreeTextureSlots();
    Export.Free();
    ExportModelWriters[5] = ExportModelWriters[6] = nullptr;
    TRI_screen_x = savedX, TRI_screen_y = savedY;
    Render.width = savedWidth, Render.height = savedHeight;
    Camera = savedCamera, Target = savedTarget;
    COUNT_FRAMES = savedShape;
    ANIM_DT = 0;
  }
  void ExportAs(int format, const std::string& name) {
    export_file_format = format;
    doExportFile(name.c_str());
  }
  TempDir dir;
};

TEST_F(DrawingsTest, StillSceneWritesOneFrameOfItsFrontFaces) {
  ExportAs(5, "still");
  const std::vector<std::string> tri = ReadBack("tri", dir.File("still.tri"));
  ASSERT_GE(tri.size(), 2u);
  EXPECT_EQ(tri[0], "header 1 64 40");
  EXPECT_EQ(tri[1], "frame 2");  // the two faces turned away are dropped
  EXPECT_EQ(Count(tri, "tri "), 2);
  EXPECT_EQ(Count(tri, "error"), 0);

  COUNT_FRAMES = 5;
  ExportAs(6, "still");
  const std::vector<std::string> swf = ReadBack("swf", dir.File("still.swf"));
  ASSERT_FALSE(swf.empty());
  EXPECT_EQ(swf[0].substr(0, 9), "header 5 ");
  EXPECT_NE(swf[0].find(" 0 1280 0 800 12800 1"), std::string::npos) << swf[0];
  EXPECT_EQ(Count(swf, "tag 22 "), 1);
  EXPECT_EQ(Count(swf, "tag 26 5"), 1);
  EXPECT_EQ(Count(swf, "tag 1 0"), 1);
  EXPECT_EQ(Count(swf, "shape 5"), 1);
  EXPECT_EQ(Count(swf, "move "), 2);
  EXPECT_EQ(Count(swf, "edge "), 6);
  EXPECT_EQ(Count(swf, "error"), 0);
  EXPECT_EQ(COUNT_FRAMES, 6);
}

TEST_F(DrawingsTest, AnimationsGiveFramesPerKey) {
  ANIM_SetNbFrames(10);
  struct Case {
    int speed, tri, swf;
  } cases[] = {{200, 30, 20}, {1000, 10, 10}, {50, 60, 50}};
  for (const Case& c : cases) {
    Anim.speed = c.speed;
    ExportAs(5, "anim");
    const std::vector<std::string> tri = ReadBack("tri", dir.File("anim.tri"));
    ASSERT_FALSE(tri.empty());
    EXPECT_EQ(tri[0], "header " + std::to_string(c.tri) + " 64 40");
    EXPECT_EQ(Count(tri, "frame 2"), c.tri);
    ExportAs(6, "anim");
    const std::vector<std::string> swf = ReadBack("swf", dir.File("anim.swf"));
    ASSERT_FALSE(swf.empty());
    EXPECT_NE(swf[0].find(" 12800 " + std::to_string(c.swf)), std::string::npos) << swf[0];
    EXPECT_EQ(Count(swf, "tag 1 0"), c.swf);
    EXPECT_EQ(Count(swf, "error"), 0);
  }
}

// The first corner's x of every frame's first triangle (TRI) or MoveTo (SWF).
std::vector<int> FirstCorners(const std::vector<std::string>& lines, const char* word) {
  std::vector<int> xs;
  bool next = true;
  for (const std::string& s : lines) {
    int x = 0;
    if (s.compare(0, 6, "frame ") == 0 || s.compare(0, 6, "shape ") == 0) next = true;
    if (next && sscanf(s.c_str(), word, &x) == 1) xs.push_back(x), next = false;
  }
  return xs;
}

TEST_F(DrawingsTest, WorldObjectsFollowTheirKeysTheSwfOnlyThoseAnimated) {
  ANIM_SetNbFrames(2);
  Anim.speed = 100;  // TRI: 6 frames a key; SWF: 5
  for (int k = 0; k < 3; ++k) {
    Anim.positionKeys[0][k].Init(k == 1 ? 1.0f : 0.0f, 0, 0);
    Anim.rotationKeys[0][k].Init(0, 0, 0);
  }
  Scene.WorldAnimated[0] = 0;
  ExportAs(5, "moves");
  const std::vector<int> tri = FirstCorners(ReadBack("tri", dir.File("moves.tri")), "tri %d");
  ASSERT_EQ(tri.size(), 12u);
  // Towards key 1 and back towards key 0: one way for 6 frames, then the other.
  for (int i = 1; i < 7; ++i) EXPECT_NE(tri[i], tri[i - 1]) << i;
  EXPECT_EQ(tri[1] > tri[0], tri[6] > tri[5]);
  EXPECT_EQ(tri[8] > tri[7], tri[1] < tri[0]);
  // The export leaves the object at its last frame.
  EXPECT_NEAR(Scene.World[0]->Coo.x, 1.0f - 0.65f, 1e-4);  // frame 11: t 1.65

  ExportAs(6, "held");
  const std::vector<int> held = FirstCorners(ReadBack("swf", dir.File("held.swf")), "move %d");
  ASSERT_EQ(held.size(), 10u);
  for (int x : held) EXPECT_EQ(x, held[0]);
  Scene.WorldAnimated[0] = 1;
  ExportAs(6, "moves");
  const std::vector<int> swf = FirstCorners(ReadBack("swf", dir.File("moves.swf")), "move %d");
  ASSERT_EQ(swf.size(), 10u);
  for (int i = 1; i < 5; ++i) EXPECT_NE(swf[i], swf[i - 1]) << i;
  // Faces with an emitting texture keep the object where it is.
  Scene.World[0]->EmissiveFaces = 1;
  ExportAs(6, "lit");
  const std::vector<int> lit = FirstCorners(ReadBack("swf", dir.File("lit.swf")), "move %d");
  ASSERT_EQ(lit.size(), 10u);
  for (int x : lit) EXPECT_EQ(x, lit[0]);
  Scene.WorldAnimated[0] = 0;
}

TEST_F(DrawingsTest, TargetThatCannotBeMadeIsToldAndNothingIsWritten) {
  InfoMessages shown;
  ExportAs(5, dir.File("missing/x.tri"));
  ExportAs(6, dir.File("missing/x.swf"));
  EXPECT_EQ(shown.texts(), std::vector<std::string>(2, "The drawing file could not be written."));
  EXPECT_TRUE(dir.Files().empty());
}

}  // namespace drawings_test
