// The relief image written beside the editor, and the command's choice of the
// two world objects.
#include "modelling/scene/reliefmap.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>  // Required for: rmdir()

#include <string>
#include <utility>  // Required for: std::swap()

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "foundation/globals.h"         // Required for: ExecutablePath
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/deform/reliefmap.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace scene_reliefmap_test {

// The square [x0, x1]^2 (in x and z) at height y, its normal -y, mapped from
// (0, 0) to (span, span).
CObject3D* Square(float x0, float x1, float y, float span) {
  CObject3D* o = new CObject3D;
  Build(*o, {{x0, y, x0}, {x1, y, x0}, {x0, y, x1}, {x1, y, x1}}, {{0, 2, 1}, {1, 2, 3}});
  const float m[4][2] = {{0, 0}, {span, 0}, {0, span}, {span, span}};
  for (int i = 0; i < 4; ++i) o->Vertices[i].Map.Init(m[i][0], m[i][1]);
  return o;
}

// An object made here, released at the end of the test.
struct Owned {
  CObject3D* o;
  ~Owned() { DeleteObject(o); }
};

// A temporary ExecutablePath, restored with the scene at the end.
class ReliefImage : public ::testing::Test {
 protected:
  void SetUp() override {
    memcpy(saved_, ExecutablePath, sizeof saved_);
    ASSERT_NE(mkdtemp(dir_), nullptr);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir_);
    path_ = std::string(dir_) + "/relief.png";
    EmptyScene(&Scene);
    TOGGLE_ADDED = 0;
  }
  void TearDown() override {
    remove(path_.c_str());
    rmdir(dir_);
    memcpy(ExecutablePath, saved_, sizeof saved_);
    EmptyScene(&Scene);
    TOGGLE_ADDED = 0;
  }
  // The written image, grey; width 0 when there is none.
  IMAGE_DATAS Read() {
    IMAGE_DATAS image{};
    READ_PNG(path_.c_str(), &image, 0);
    return image;
  }
  bool Written() {
    FILE* f = fopen(path_.c_str(), "rb");
    if (f) fclose(f);
    return f != nullptr;
  }
  char dir_[32] = "/tmp/velmora_relief_XXXXXX";
  char saved_[VELMORA_PATH_SIZE];
  std::string path_;
};

// The floor 1 below a reference mapped over 64 x 64 texels: those are white,
// the unreached rest black.
TEST_F(ReliefImage, TheDistancesAreWrittenAsAGreyImage) {
  Owned floor{Square(-1, 2, 0, 1)}, reference{Square(0, 1, 1, 1.0f / 16)};
  ASSERT_TRUE(SubstractDiff(floor.o, reference.o));
  IMAGE_DATAS image = Read();
  ASSERT_EQ(image.width, RELIEF_SIZE);
  ASSERT_EQ(image.height, RELIEF_SIZE);
  EXPECT_EQ(image.grayscale, 1);
  ASSERT_NE(image.data, nullptr);
  EXPECT_EQ(image.data[10 + RELIEF_SIZE * 20], 255);
  EXPECT_EQ(image.data[63 + RELIEF_SIZE * 63], 255);
  EXPECT_EQ(image.data[100 + RELIEF_SIZE * 20], 0);
  EXPECT_EQ(image.data[10 + RELIEF_SIZE * 700], 0);
  ImageFree(&image);
}

// A reference without faces leaves every texel 0: one value, a black image.
TEST_F(ReliefImage, ARasterOfOneValueIsBlack) {
  Owned floor{Square(-1, 2, 0, 1)}, reference{new CObject3D};
  ASSERT_TRUE(SubstractDiff(floor.o, reference.o));
  IMAGE_DATAS image = Read();
  ASSERT_EQ(image.width, RELIEF_SIZE);
  ASSERT_NE(image.data, nullptr);
  int lit = 0;
  for (int i = 0; i < RELIEF_SIZE * RELIEF_SIZE; ++i) lit += image.data[i] != 0;
  EXPECT_EQ(lit, 0);
  ImageFree(&image);
}

// A base folder that leaves no room for "/relief.png" writes nothing.
TEST_F(ReliefImage, APathThatDoesNotFitWritesNothing) {
  Owned floor{Square(-1, 2, 0, 1)}, reference{new CObject3D};
  memset(ExecutablePath, 'a', VELMORA_PATH_SIZE - 5);
  ExecutablePath[VELMORA_PATH_SIZE - 5] = 0;
  EXPECT_FALSE(SubstractDiff(floor.o, reference.o));
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir_);
  EXPECT_FALSE(Written());
  EXPECT_FALSE(SubstractDiff(nullptr, reference.o));
}

// The command: current world object against the one selected before it.
TEST_F(ReliefImage, TheCommandNeedsTwoDistinctWorldObjects) {
  Scene.World[0] = Square(-1, 2, 0, 1);
  Scene.World[1] = Square(0, 1, 1, 1.0f / 16);
  Scene.nbWorld = 2;
  const struct {
    const char* name;
    int added, focus, old, emptied;
    bool runs;
  } cases[] = {
      {"added table", 1, 0, 1, -1, false}, {"same object", 0, 1, 1, -1, false},
      {"outside", 0, 0, 2, -1, false},     {"negative", 0, -1, 1, -1, false},
      {"empty slot", 0, 0, 1, 1, false},   {"runs", 0, 0, 1, -1, true},
  };
  for (const auto& c : cases) {
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    Scene.FocusOld = c.old;
    CObject3D* kept = nullptr;
    if (c.emptied >= 0) std::swap(kept, Scene.World[c.emptied]);
    remove(path_.c_str());
    EXPECT_EQ(SubstractDiffCurrent(), c.runs) << c.name;
    EXPECT_EQ(Written(), c.runs) << c.name;
    if (c.emptied >= 0) std::swap(kept, Scene.World[c.emptied]);
  }
  IMAGE_DATAS image = Read();
  ASSERT_NE(image.data, nullptr);
  EXPECT_EQ(image.data[10 + RELIEF_SIZE * 20], 255);  // the floor was probed under the reference
  ImageFree(&image);
}

}  // namespace scene_reliefmap_test
