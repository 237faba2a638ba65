// Frame captures read back by python3-pil (tests/fixtures/read_captures.py):
// the movie file and the picture sequence of a captured play, the movie that
// cannot be created, and the snapshot and probe requests into texture slots.
#include "editor/frame/captures.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../support/fixture.h"
#include "../../../support/temp_dir.h"
#include "editor/state/capture.h"
#include "editor/state/queues.h"
#include "foundation/globals.h"
#include "frame_fixture.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

const char kNothing[] = "infos There is nothing to do with your selection.";

// The lines the reader prints.
std::vector<std::string> ReadBack(const std::string& arguments) {
  std::vector<std::string> lines;
  const std::string command = "/usr/bin/python3 " + FixturePath("read_captures.py") + " " + arguments;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return lines;
  char line[256];
  while (fgets(line, sizeof line, p)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    lines.push_back(s);
  }
  pclose(p);
  return lines;
}

bool HavePil() { return system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0; }

// Frame k of a play clears the view to this colour.
const int kColours[5][3] = {{250, 10, 10}, {10, 250, 10}, {10, 10, 250}, {250, 250, 10}, {10, 250, 250}};

class Captures : public FrameTest {
 protected:
  TempDir dir;
  void SetUp() override {
    FrameTest::SetUp();
    TRI_screen_x = 64, TRI_screen_y = 40;
    SAVE_ANIM_DIRECTX_RENDERING = 0;
    export_as_sequence = 0;
    Render.END();  // every test presents its own frames
  }
  void TearDown() override {
    ANIM = 0;
    SAVE_ANIM_DIRECTX_RENDERING = 0;
    export_as_sequence = 0;
    TAG_SNAPSHOT_OBJECT = TAG_DUZOD_PROBE = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    for (int i = 0; i < Scene.nbWorld; ++i) delete Scene.World[i], Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded; ++i) delete Scene.Added[i], Scene.Added[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    Scene.Focus = -1;
    ASSERT_TRUE(Render.BEGIN());
    FrameTest::TearDown();
  }
  void Target(const char* name) {
    snprintf(SAVE_ANIM_DIRECTX_RENDERING_str, sizeof SAVE_ANIM_DIRECTX_RENDERING_str, "%s", dir.File(name).c_str());
  }
  // One presented frame in colour k, then the capture step after it.
  static void Present(int k) {
    ASSERT_TRUE(Render.BEGIN());
    Render.ClearVideoAndZBuffer(kColours[k][0] / 255.0f, kColours[k][1] / 255.0f, kColours[k][2] / 255.0f);
    Render.END();
    Render.FlipDoubleBuffer();
    CapturePresentedFrame();
  }
  // A play of four presented frames, then the frame after the stop.
  void Play() {
    ANIM = 1;
    const int kCounters[4] = {2, 3, 4, 5};
    for (int k = 0; k < 4; ++k) {
      Present(k);
      EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, kCounters[k]) << k;
    }
    ANIM = 0;
    Present(4);
    EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, 0);
    EXPECT_EQ(FILE_EXPORT_MOVIE, nullptr);
  }
  static std::string Expected(int k) {
    char s[64];
    snprintf(s, sizeof s, "64 40 %d %d %d", kColours[k][0], kColours[k][1], kColours[k][2]);
    return s;
  }
};

// Parses "w h r g b" and compares within a tolerance (JPEG 2000 at quality 25 is lossy).
void ExpectFrame(const std::string& line, int k, int tolerance) {
  int w, h, r, g, b;
  ASSERT_EQ(sscanf(line.c_str(), "%d %d %d %d %d", &w, &h, &r, &g, &b), 5) << line;
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 40);
  EXPECT_NEAR(r, kColours[k][0], tolerance) << line;
  EXPECT_NEAR(g, kColours[k][1], tolerance) << line;
  EXPECT_NEAR(b, kColours[k][2], tolerance) << line;
}

TEST_F(Captures, MovieOfAPlayOfFourFrames) {
  Target("clip.movie");
  ASSERT_TRUE(StartMovieCapture(9));
  EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, 1);
  ASSERT_NE(FILE_EXPORT_MOVIE, nullptr);
  EXPECT_NE(access(SAVE_ANIM_DIRECTX_RENDERING_str, F_OK), 0) << "the movie is in place only when finished";
  Play();
  ASSERT_EQ(dir.Files(), std::vector<std::string>{"clip.movie"});
  // The header as python's struct reads it, then frames 0 to 3: the first
  // presented frame was skipped, the frame after the stop is the last.
  if (!HavePil()) GTEST_SKIP() << "python3-pil is needed to read the frames back";
  const std::vector<std::string> lines = ReadBack("movie " + dir.File("clip.movie"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "MOVIE 4");
  for (int k = 0; k < 4; ++k) ExpectFrame(lines[1 + k], k + 1, 12);
}

TEST_F(Captures, PictureSequenceNamedByTheTargetAndTheNumber) {
  export_as_sequence = 1;
  Target("shot");
  ASSERT_TRUE(StartMovieCapture(9));
  EXPECT_EQ(FILE_EXPORT_MOVIE, nullptr) << "no movie file for a sequence";
  Play();
  std::vector<std::string> files = dir.Files();
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files, (std::vector<std::string>{"shot0.png", "shot1.png", "shot2.png", "shot3.png"}));
  if (!HavePil()) GTEST_SKIP() << "python3-pil is needed to read the pictures back";
  std::string arguments = "png";
  for (const std::string& f : files) arguments += " " + dir.File(f);
  const std::vector<std::string> lines = ReadBack(arguments);
  ASSERT_EQ(lines.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(lines[k], Expected(k + 1));
}

TEST_F(Captures, StopBeforeTheFirstCapturedFrameStoresNone) {
  Target("empty.movie");
  ASSERT_TRUE(StartMovieCapture(3));
  ANIM = 0;
  Present(0);
  EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, 0);
  if (!HavePil()) GTEST_SKIP() << "python3-pil is needed to read the movie back";
  EXPECT_EQ(ReadBack("movie " + dir.File("empty.movie")), std::vector<std::string>{"MOVIE 0"});
}

TEST_F(Captures, MovieThatCannotBeCreatedDoesNotStart) {
  Target("missing/clip.movie");
  EXPECT_FALSE(StartMovieCapture(9));
  EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, 0);
  EXPECT_EQ(FILE_EXPORT_MOVIE, nullptr);
  EXPECT_EQ(Count("infos Problem accessing file."), 1);
  ANIM = 1;
  Present(0);
  EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, 0) << "no capture runs";
  EXPECT_TRUE(dir.Files().empty());
}

TEST(SnapshotEyes, OrderAroundTheTarget) {
  const CVector camera = {1, 2, -2}, target = {1, 2, 3};  // 5 apart
  CVector eyes[6];
  const struct {
    int request;
    bool shift;
    std::vector<CVector> eyes;
  } kCases[] = {
      {1, false, {{1, 2, -2}}},
      {11, true, {{1, 2, -2}}},
      {3, false, {{-4, 2, 3}, {1, -3, 3}, {1, 2, -2}}},
      {33, false, {{-4, 2, 3}, {1, -3, 3}, {1, 2, -2}}},
      {3, true, {{-4, 2, 3}, {6, 2, 3}, {1, -3, 3}, {1, 7, 3}, {1, 2, -2}, {1, 2, 8}}},  // -X +X -Y +Y -Z +Z
      {2, false, {}},
      {0, true, {}},
  };
  for (const auto& c : kCases) {
    const int n = SnapshotEyes(c.request, c.shift, camera, target, eyes);
    ASSERT_EQ(n, (int)c.eyes.size()) << c.request << " " << c.shift;
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(eyes[k].x, c.eyes[k].x, 1e-5) << c.request << " " << k;
      EXPECT_NEAR(eyes[k].y, c.eyes[k].y, 1e-5) << c.request << " " << k;
      EXPECT_NEAR(eyes[k].z, c.eyes[k].z, 1e-5) << c.request << " " << k;
    }
  }
}

// The texture tools' shots and probes drawn by the view's interface into a
// small shot surface, files in the test's folder; the slots are emptied after.
class ShotSurface {
 public:
  explicit ShotSurface(const std::string& folder) : actual(ActualScene), renderer(Scene.Renderer) {
    memcpy(path, ExecutablePath, sizeof path);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", folder.c_str());
    ActualScene = &Scene;
    Scene.Renderer = &Render;
    Render.setupRenderTexture(5, 8, 8);
  }
  ~ShotSurface() {
    for (int s = 0; s < SCENE_SLOTS; ++s) Scene.EraseTexture(s);
    Scene.Renderer = renderer;
    ActualScene = actual;
    memcpy(ExecutablePath, path, sizeof path);
  }
  // The slots in use.
  static int Slots() {
    const int free = Scene.GetIndexTextureNotUsed();
    return free < 0 ? SCENE_SLOTS : free;
  }

 private:
  QEL* actual;
  C3DAPIBASE* renderer;
  char path[VELMORA_PATH_SIZE];
};

// One shot a slot, each saved as a file.
TEST_F(Captures, SnapshotRequests) {
  ShotSurface surface(dir.path);
  const struct {
    int request, shift, anim;
    int shots, after;
  } kCases[] = {
      {1, 0, 0, 1, 0},                    // the camera
      {11, 0, 0, 1, 0},                   // the same, fitted
      {3, 0, 0, 3, 0},                    // -X, -Y, -Z
      {3, 1, 0, 6, 0},                    // both ways on each axis with left Shift
      {33, 1, 0, 6, 0}, {2, 0, 0, 0, 2},  // not a request the frame serves
      {3, 1, 1, 0, 3},                    // waits while playing
  };
  for (const auto& c : kCases) {
    const int before = ShotSurface::Slots();
    TAG_SNAPSHOT_OBJECT = c.request;
    TabKeys[KEY_LEFT_SHIFT] = c.shift;
    ANIM = c.anim;
    ServeSnapshotRequests();
    EXPECT_EQ(ShotSurface::Slots() - before, c.shots) << c.request << " " << c.shift << " " << c.anim;
    EXPECT_EQ(TAG_SNAPSHOT_OBJECT, c.after);
  }
  // From (1, 2, -2) towards (1, 2, 3) (the frame's camera and target) and the six axes.
  ::Camera = CVector{1, 2, -2};
  ::Target = CVector{1, 2, 3};
  for (const std::string& f : dir.Files()) unlink(dir.File(f).c_str());
  TAG_SNAPSHOT_OBJECT = 3;
  TabKeys[KEY_LEFT_SHIFT] = 1;
  ANIM = 0;
  ServeSnapshotRequests();
  std::vector<std::string> files = dir.Files();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"shot(-255_0_0).png", "shot(0_-255_0).png", "shot(0_0_-255).png",
                                             "shot(0_0_255).png", "shot(0_255_0).png", "shot(255_0_0).png"}));
}

TEST_F(Captures, ProbePosition) {
  CVector p;
  EXPECT_FALSE(ProbePosition(&p)) << "empty table";
  const CVector kAt[3] = {{1, 0, 0}, {3, 0, 6}, {5, 3, 0}};
  for (const CVector& at : kAt) {
    CObject3D* o = new CObject3D;
    o->Coo = at;
    Scene.World[Scene.nbWorld++] = o;
  }
  Scene.Focus = 1;
  ASSERT_TRUE(ProbePosition(&p));
  EXPECT_FLOAT_EQ(p.z, 6);
  for (int bad : {-1, 3, 8192}) {
    Scene.Focus = bad;
    EXPECT_FALSE(ProbePosition(&p)) << bad;
  }
  // Multiple selection: the mean of the selected ones, none selected gives none.
  TOGGLE_SELECTION = 1;
  EXPECT_FALSE(ProbePosition(&p));
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  WorldObjectSelected[1] = 2;  // only 1 means selected
  ASSERT_TRUE(ProbePosition(&p));
  EXPECT_FLOAT_EQ(p.x, 3);
  EXPECT_FLOAT_EQ(p.y, 1.5f);
  EXPECT_FLOAT_EQ(p.z, 0);
  // The added table in added mode.
  TOGGLE_ADDED = 1;
  EXPECT_FALSE(ProbePosition(&p));
}

// A probe from the current object takes a slot; no current object, or multiple
// selection with nothing selected, says there is nothing to do.
TEST_F(Captures, ProbeRequestIsClearedAndAnsweredOnce) {
  ShotSurface surface(dir.path);
  CObject3D* o = new CObject3D;
  Scene.World[Scene.nbWorld++] = o;
  const struct {
    int focus, selection, slots, nothing;
  } kCases[] = {{0, 0, 1, 0}, {-1, 0, 0, 1}, {0, 1, 0, 1}};
  for (const auto& c : kCases) {
    kit::ClearLog();
    Scene.Focus = c.focus;
    TOGGLE_SELECTION = c.selection;
    const int before = ShotSurface::Slots();
    TAG_DUZOD_PROBE = 1;
    ServeSnapshotRequests();
    EXPECT_EQ(TAG_DUZOD_PROBE, 0);
    EXPECT_EQ(ShotSurface::Slots() - before, c.slots) << c.focus << " " << c.selection;
    EXPECT_EQ(Count(kNothing), c.nothing) << c.focus << " " << c.selection;
  }
  EXPECT_EQ(Scene.Textures[0].Width, 2048);
  ANIM = 1;
  TAG_DUZOD_PROBE = 1;
  ServeSnapshotRequests();
  EXPECT_EQ(TAG_DUZOD_PROBE, 1) << "waits while playing";
}

}  // namespace
