// The ray-traced animation video, the ray tracer stood in for by a counting
// frame writer: steps per key, the "PACK" file, the objects and the camera
// between their keys, hidden "TAG" objects, and what happens without the ray
// tracer or without a file.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/modelio/video.h"
#include "editor/state/modes.h"
#include "editor/tabs/animkeys.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "info_messages.h"
#include "scene_tables.h"
#include "temp_dir.h"

namespace video_test {

CObject3D* Named(const char* name) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Faces[0].Init(0, 1, 2);
  o->SetFaces();
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

// One entry per frame the stand-in ray tracer was asked for.
struct Frame {
  bool file;
  std::string path;
  int number;
  float cameraX, doorY, movedZ, heldZ;
  int tagVisible, doorVisible;
};
std::vector<Frame> frames;
int tag = -1, door = -1, moved = -1, held = -1;

void CountFrame(FILE* file, const char* path, int, int frame) {
  Frame f{file != nullptr, path ? path : "", frame, Camera.x, 0, 0, 0, -1, -1};
  if (door >= 0) f.doorY = Scene.Added[door]->Coo.y, f.doorVisible = Scene.AddedVisible[door];
  if (tag >= 0) f.tagVisible = Scene.AddedVisible[tag];
  if (moved >= 0) f.movedZ = Scene.World[moved]->Coo.z, f.heldZ = Scene.World[held]->Coo.z;
  frames.push_back(f);
  if (file) fputc(frame, file);
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ANIM_Kill();
    EmptyScene();
    ANIM = 0;
    TAG_ANIM_EXECUTESCRIPT = 0;
    TAG_ANIM_CAMERA = 0;
    RayTraceFrameHook = CountFrame;
    frames.clear();
    tag = door = moved = held = -1;
  }
  void TearDown() override {
    ANIM_Kill();
    EmptyScene();
    ANIM = 0;
    TAG_ANIM_CAMERA = 0;
    RayTraceFrameHook = nullptr;
  }
  // An animation of n keys of ms milliseconds.
  static void Keys(int n, int ms) {
    ANIM_SetNbFrames(n);
    Anim.speed = ms;
  }
  TempDir dir;
};

TEST(VideoSteps, FramesPerKeyFollowTheKeyDuration) {
  const int cases[][2] = {{0, 5},   {100, 5}, {101, 4}, {125, 4}, {126, 3}, {166, 3}, {167, 2},
                          {200, 2}, {250, 2}, {251, 1}, {500, 1}, {501, 0}, {-40, 5}};
  for (const auto& c : cases) EXPECT_EQ(VideoStepsPerKey(c[0]), c[1]) << c[0];
}

TEST_F(VideoTest, PackFileAnnouncesKeysTimesStepsAndHoldsEveryFrame) {
  Keys(10, 200);
  const std::string path = dir.File("ten.pack");
  ANIM_ExportVIDEO(path.c_str(), 64, 48, 0);
  std::vector<unsigned char> expected = {'P', 'A', 'C', 'K', 0, 20, 0, 0, 0};
  for (int i = 0; i < 20; ++i) expected.push_back((unsigned char)i);
  EXPECT_EQ(ReadBytes(path), expected);
  ASSERT_EQ(frames.size(), 20u);
  EXPECT_TRUE(frames[0].file && frames[0].path.empty());
  EXPECT_EQ(nb_jpeg2000_total_sequences, 20);
  EXPECT_EQ(ANIM, 1);

  // Keys over 500 ms give no frame: the header alone.
  frames.clear();
  Anim.speed = 501;
  ANIM_ExportVIDEO(path.c_str(), 64, 48, 0);
  EXPECT_EQ(ReadBytes(path), std::vector<unsigned char>({'P', 'A', 'C', 'K', 0, 0, 0, 0, 0}));
  EXPECT_TRUE(frames.empty());

  // Separate frames go to the ray tracer by path; no video file is made.
  Anim.speed = 200;
  const std::string base = dir.File("frame");
  ANIM_ExportVIDEO(base.c_str(), 64, 48, 1);
  ASSERT_EQ(frames.size(), 20u);
  EXPECT_FALSE(frames[19].file);
  EXPECT_EQ(frames[19].path, base);
  EXPECT_EQ(frames[19].number, 19);
  EXPECT_TRUE(ReadBytes(base).empty());
}

TEST_F(VideoTest, CameraAndObjectsMoveBetweenKeysAndTheLastKeyRunsTowardsTheFirst) {
  tag = AddAdded(Named("TAG"));
  door = AddAdded(Named("door"));
  moved = AddWorld(Named("moved"));
  held = AddWorld(Named("held"));
  Scene.World[held]->EnvPhysic = 1;  // excluded from animation
  Keys(2, 200);                      // 2 steps a key, 4 frames
  TAG_ANIM_CAMERA = 1;
  Scene.WorldAnimated[moved] = Scene.WorldAnimated[held] = 1;
  Scene.AddedVisible[tag] = 1;
  Scene.AddedVisible[door] = 0;
  // Key 2 exists in the arrays but lies past the key count: it is never used.
  const float x[3] = {0, 10, 100}, y[3] = {0, 20, 200}, z[3] = {0, 4, 40};
  for (int k = 0; k < 3; ++k) {
    Anim.cameraKeys[k].Init(x[k], 0, 0);
    Anim.targetKeys[k].Init(x[k], 0, 1);
    Anim.positionAddedKeys[door][k].Init(0, y[k], 0);
    Anim.quaternionKeys[door][k].Id();
    Anim.positionKeys[moved][k].Init(0, 0, z[k]);
    Anim.positionKeys[held][k].Init(0, 0, z[k]);
  }
  ANIM_ExportVIDEO(dir.File("moves.pack").c_str(), 32, 32, 0);
  ASSERT_EQ(frames.size(), 4u);
  const float cameraX[4] = {0, 5, 10, 5}, doorY[4] = {0, 10, 20, 10}, movedZ[4] = {0, 2, 4, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(frames[i].cameraX, cameraX[i]) << i;
    EXPECT_FLOAT_EQ(frames[i].doorY, doorY[i]) << i;
    EXPECT_FLOAT_EQ(frames[i].movedZ, movedZ[i]) << i;
    EXPECT_EQ(frames[i].heldZ, 0.0f) << i;
    EXPECT_EQ(frames[i].tagVisible, 0) << "an added object named TAG is hidden";
    EXPECT_EQ(frames[i].doorVisible, 1) << i;
  }
}

TEST_F(VideoTest, WithoutRayTracerOrFileNothingChanges) {
  Keys(4, 100);
  const int t = AddAdded(Named("TAG"));
  Scene.AddedVisible[t] = 1;
  const std::string path = dir.File("none.pack");
  {
    InfoMessages shown;
    RayTraceFrameHook = nullptr;
    ANIM_ExportVIDEO(path.c_str(), 32, 32, 0);
    ASSERT_EQ(shown.texts().size(), 1u);
    EXPECT_EQ(shown.texts()[0], "This operation is not available in this build.");
  }
  RayTraceFrameHook = CountFrame;
  ANIM_ExportVIDEO(dir.File("no/folder/none.pack").c_str(), 32, 32, 0);
  EXPECT_TRUE(frames.empty());
  EXPECT_TRUE(dir.Files().empty());
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(Scene.AddedVisible[t], 1);
}

}  // namespace video_test
