// Faces to screen triangles (clipping at depth 2, culling, shading, the screen
// test), the scene walk, and the TRI and SWF files read back by an independent
// reader (tests/fixtures/drawings/read_drawings.py), the SWF files by python3-yaswfp too.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "publish/drawing/swf.h"
#include "publish/drawing/triangles.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "command_output.h"
#include "fixture.h"
#include "temp_dir.h"

namespace {

const int kW = 320, kH = 200;

// Identity world and view; x / z and y / z onto a 320 x 200 stage (y down).
DrawingView Stage() {
  DrawingView v;
  v.world.Id();
  v.view.Id();
  v.proj.Id();
  v.proj.m[11] = 1, v.proj.m[15] = 0;
  v.screen.Id();
  v.screen.m[0] = kW / 2.0f, v.screen.m[12] = kW / 2.0f;
  v.screen.m[5] = -kH / 2.0f, v.screen.m[13] = kH / 2.0f;
  v.width = kW, v.height = kH;
  return v;
}

// Slot 0 mean (0.4, 0.2, 1.0); the rest black.
const AverageColours& Colours() {
  static AverageColours c = [] {
    AverageColours a = {};
    a.rgb[0][0] = 0.4f, a.rgb[0][1] = 0.2f, a.rgb[0][2] = 1.0f;
    return a;
  }();
  return c;
}

CFace Face(float nz = -1, int nt = 0) {
  CFace f = {};
  f.Norm.Init(0, 0, nz);
  f.nT = (short)nt;
  return f;
}

const CVector2 kUV[3] = {{{0.5f}, {0.25f}}, {{1.0f}, {0.0f}}, {{-0.5f}, {2.0f}}};

// Counter-clockwise on the stage (y down): (0, 0, z0), (-1, 0, z1), (0, 1, z2).
int Project(float z0, float z1, float z2, DrawTriangle t[2], float factor = 1, CVector light = {0, 0, -1},
            CFace face = Face()) {
  const CVector c[3] = {{0, 0, z0}, {-z1 * 0.2f, 0, z1}, {0, z2 * 0.2f, z2}};
  return UpTri(&t[0], &t[1], face, c, Colours(), factor, Stage(), light, kUV, face.nT);
}

std::vector<std::string> ReadBack(const std::string& kind, const std::string& path) {
  return CommandLines("/usr/bin/python3 " + FixturePath("drawings/read_drawings.py") + " " + kind + " " + path);
}

bool Save(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

std::vector<std::string> Lines(const std::vector<std::string>& all, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& s : all)
    if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
  return out;
}

}  // namespace

TEST(DrawingTriangles, NearPlaneClipping) {
  struct Case {
    float z0, z1, z2;
    int count;
  } cases[] = {
      {5, 5, 5, 1},  {1, 1, 1, 0},    {5, 2, 5, 0},  // wholly behind; a corner on the plane
      {1, 5, 5, 2},  {5, 1, 5, 2},    {5, 5, 1, 2},  // one behind
      {5, 1, 1, 1},  {1, 5, 1, 1},    {1, 1, 5, 1},  // two behind
  };
  for (const Case& c : cases) {
    DrawTriangle t[2];
    const int n = Project(c.z0, c.z1, c.z2, t);
    EXPECT_EQ(n, c.count) << c.z0 << " " << c.z1 << " " << c.z2;
    for (int i = 0; i < n; ++i) {
      // The winding stays counter-clockwise on the stage.
      const float cross = (t[i].x[1] - t[i].x[0]) * (t[i].y[2] - t[i].y[0]) -
                          (t[i].x[2] - t[i].x[0]) * (t[i].y[1] - t[i].y[0]);
      EXPECT_GT(cross, 0.0f);
    }
  }
}

TEST(DrawingTriangles, CornersDepthAndCoordinates) {
  DrawTriangle t[2];
  ASSERT_EQ(Project(5, 4, 6, t), 1);
  EXPECT_FLOAT_EQ(t[0].x[0], 160);
  EXPECT_FLOAT_EQ(t[0].y[0], 100);
  EXPECT_FLOAT_EQ(t[0].x[1], 160 - 32);
  EXPECT_FLOAT_EQ(t[0].y[1], 100);
  EXPECT_FLOAT_EQ(t[0].x[2], 160);
  EXPECT_FLOAT_EQ(t[0].y[2], 100 - 20);
  EXPECT_FLOAT_EQ(t[0].depth, 6);
  EXPECT_FLOAT_EQ(t[0].uv[2].x, -0.5f);
  EXPECT_EQ(t[0].texture, 0);
  // Two behind: the front corner and the crossings at depth 2 on its two edges.
  ASSERT_EQ(Project(4, 1, 1, t), 1);
  EXPECT_FLOAT_EQ(t[0].x[0], 160);
  // Edge from (0, 0, 4) to (-0.2, 0, 1): at z 2, t = 2/3, x = -0.4/3; stage x = 160 - 160 * x / 2.
  EXPECT_NEAR(t[0].x[1], 160 + 160 * (-0.4f / 3) / 2, 1e-3);
}

TEST(DrawingTriangles, BackFacesAndAttributeReverse) {
  DrawTriangle t[2];
  const CVector c[3] = {{0, 0, 5}, {0, 1, 5}, {-1, 0, 5}};  // clockwise on the stage
  EXPECT_EQ(UpTri(&t[0], &t[1], Face(), c, Colours(), 1, Stage(), {0, 0, -1}, kUV, 0), 0);
  EXPECT_EQ(UpTri(&t[0], &t[1], Face(), c, Colours(), -1, Stage(), {0, 0, -1}, kUV, 0), 1);
  EXPECT_EQ(Project(5, 5, 5, t, -1), 0);
}

TEST(DrawingTriangles, Shading) {
  struct Case {
    CVector light;
    int texture;
    float shade;  // of slot 0's red 0.4
  } cases[] = {
      {{0, 0, -1}, 0, 0.4f},        // facing the light
      {{0, 0, 1}, 0, 0.4f * 0.3f},  // turned from it: 30 %
      {{0, -0.6f, -0.8f}, 0, 0.4f * 0.8f},
      {{0, 0, -1}, 7, 0.0f},    // empty slot
      {{0, 0, -1}, 448, 0.0f},  // outside the table
      {{0, 0, -1}, -1, 0.0f},
  };
  for (const Case& c : cases) {
    DrawTriangle t[2];
    ASSERT_EQ(Project(5, 5, 5, t, 1, c.light, Face(-1, c.texture)), 1);
    EXPECT_NEAR(t[0].r, c.shade, 1e-6) << c.texture;
    EXPECT_NEAR(t[0].g, c.shade / 2, 1e-6);
    EXPECT_EQ(t[0].texture, c.texture);
  }
}

TEST(DrawingTriangles, ScreenTest) {
  // Stage corners at depth 5; either winding, so one of the two factors passes
  // the back-face test and the sum tells the screen test.
  struct Case {
    float c[6];
    int kept;
  } cases[] = {
      {{100, 100, 102, 100, 102, 98}, 1},  {{-3, 100, -1.5f, 100, -1.5f, 98}, 0},  // all x negative dropped
      {{-3, 100, 1, 100, 1, 98}, 1},       {{320, 100, 322, 100, 322, 98}, 0},     // smallest x at the width
      {{319, 100, 321, 100, 321, 98}, 1},  {{100, 200, 102, 200, 102, 202}, 0},    // smallest y at the height
      {{100, 199, 102, 199, 102, 201}, 1}, {{100, -1, 102, -1, 102, -3}, 1},       // all y negative kept
  };
  for (const Case& c : cases) {
    CVector corners[3];
    for (int k = 0; k < 3; ++k) corners[k] = CVector{(c.c[2 * k] - 160) / 160, -(c.c[2 * k + 1] - 100) / 100, 1} * 5;
    DrawTriangle t[2];
    EXPECT_EQ(UpTri(&t[0], &t[1], Face(), corners, Colours(), -1, Stage(), {0, 0, -1}, kUV, 0) +
                  UpTri(&t[0], &t[1], Face(), corners, Colours(), 1, Stage(), {0, 0, -1}, kUV, 0),
              c.kept)
        << c.c[0] << " " << c.c[1];
  }
}

namespace {

// Scene tables filled by a case and emptied after it.
class DrawingScene : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int i = 0; i < 4; ++i) {
      for (CObject3D** o : {&Scene.World[i], &Scene.Added[i]})
        if (*o) (*o)->Free(), delete *o, *o = nullptr;
    }
    Scene.nbWorld = Scene.nbAdded = 0;
  }
  // One face (0, 0), (-1, 0), (0, 1) at depth z, its winding reversed when flip.
  static CObject3D* Quad(float z, bool flip, const char* name = "obj") {
    CObject3D* o = new CObject3D();
    o->Init(3, 1);
    snprintf(o->Name, sizeof o->Name, "%s", name);
    o->Vertices[0].Stok.Init(0, 0, z);
    o->Vertices[1].Stok.Init(-1, 0, z);
    o->Vertices[2].Stok.Init(0, 1, z);
    for (int k = 0; k < 3; ++k) o->Vertices[k].Map = kUV[k];
    if (flip)
      o->Faces[0].Init(0, 2, 1);
    else
      o->Faces[0].Init(0, 1, 2);
    o->Faces[0].Norm.Init(0, 0, -1);
    o->Faces[0].nT = 0;
    o->Coo.Init(0, 0, 0);
    o->Rot.Init(0, 0, 0);
    o->Status = 0;
    return o;
  }
};

}  // namespace

TEST_F(DrawingScene, WalkSortAndTriFile) {
  Scene.World[0] = Quad(9, false);
  Scene.World[1] = Quad(8, true);  // reversed by its attribute
  Scene.World[1]->Status = 1;
  Scene.World[2] = Quad(7, true);  // a back face
  Scene.nbWorld = 3;
  Scene.Added[0] = Quad(5, false, "TAG");
  Scene.Added[1] = Quad(4, false);
  Scene.Added[1]->Coo.Init(0, 0, -1);  // at depth 3
  Scene.Added[2] = Quad(6, false);
  Scene.Added[2]->M.Id();
  Scene.Added[2]->M.Translation(0, 0, 4);  // its own matrix: depth 10
  Scene.nbAdded = 3;
  const unsigned char own[4] = {0, 0, 1, 0};
  std::vector<DrawTriangle> list;
  EXPECT_EQ(WalkSceneTriangles(Scene, Stage(), {0, 0, -1}, Colours(), own, &list), 4);
  SortTriangles(&list, false);
  std::vector<float> depths;
  for (const DrawTriangle& t : list) depths.push_back(t.depth);
  EXPECT_EQ(depths, (std::vector<float>{3, 8, 9, 10}));
  list.clear();
  WalkSceneTriangles(Scene, Stage(), {0, 0, -1}, Colours(), nullptr, &list);
  SortTriangles(&list, true);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_FLOAT_EQ(list[0].depth, 9);  // without its matrix the added object sits at 6
  EXPECT_FLOAT_EQ(list[3].depth, 3);

  TempDir dir;
  const std::string path = dir.File("scene.tri");
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_TRUE(WriteTriHeader(f, 1, kW, kH));
  EXPECT_TRUE(WriteTriFrame(f, list));
  fclose(f);
  const std::vector<std::string> lines = ReadBack("tri", path);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "header 1 320 200");
  EXPECT_EQ(lines[1], "frame 4");
  // Depth 3: (160, 100), (160 - 160 * 0.2 / 3 ... ) truncated; colour 0.4 0.2 1.0 of 255; uv x 256.
  EXPECT_EQ(lines[5], "tri 160 100 106 100 160 66 102 51 255 128 64 256 0 -128 512 0");
}

TEST_F(DrawingScene, FramesHoldMoreThanTheOldTableOf524288) {
  const int n = 524288 + 1000;
  CObject3D* o = new CObject3D();
  o->Init(3, n);
  o->Vertices[0].Stok.Init(0, 0, 5);
  o->Vertices[1].Stok.Init(-1, 0, 5);
  o->Vertices[2].Stok.Init(0, 1, 5);
  for (int f = 0; f < n; ++f) o->Faces[f].Init(0, 1, 2), o->Faces[f].Norm.Init(0, 0, -1);
  o->Rot.Init(0, 0, 0), o->Coo.Init(0, 0, 0), o->Status = 0;
  Scene.World[0] = o;
  Scene.nbWorld = 1;
  std::vector<DrawTriangle> list;
  EXPECT_EQ(WalkSceneTriangles(Scene, Stage(), {0, 0, -1}, Colours(), nullptr, &list), n);
  ASSERT_EQ(list.size(), (size_t)n);
  TempDir dir;
  const std::string path = dir.File("big.tri");
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_TRUE(WriteTriFrame(f, list));
  EXPECT_EQ(ftell(f), 8L + 40L * n);
  fclose(f);
}

TEST(DrawingTriFile, RecordFieldsClampedAndTruncated) {
  DrawTriangle t = {};
  const float corners[6] = {1.9f, -2.7f, 40000.0f, -50000.0f, -0.5f, 32767.5f};
  for (int k = 0; k < 3; ++k) t.x[k] = corners[2 * k], t.y[k] = corners[2 * k + 1];
  t.r = 0.5f, t.g = 1.0f / 255, t.b = 2.0f;  // 2.0 gives 510: its low byte
  t.uv[0] = CVector2{{0.999f}, {-0.25f}};
  t.uv[1] = CVector2{{200.0f}, {-300.0f}};  // beyond the int16 range
  t.uv[2] = CVector2{{0}, {1}};
  t.texture = 300;
  TempDir dir;
  const std::string path = dir.File("one.tri");
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_TRUE(WriteTriHeader(f, 2, 64, 48));
  EXPECT_TRUE(WriteTriFrame(f, {t}));
  EXPECT_TRUE(WriteTriFrame(f, {}));
  fclose(f);
  EXPECT_EQ(ReadBack("tri", path), (std::vector<std::string>{
                                       "header 2 64 48", "frame 1",
                                       "tri 1 -2 32767 -32768 0 32767 127 1 254 255 -64 32767 -32768 0 256 44",
                                       "frame 0"}));
}

TEST(DrawingTriFile, FramesPerKey) {
  struct Case {
    int speed, steps;
  } cases[] = {{0, 6}, {100, 6}, {200, 3}, {300, 2}, {1000, 1}, {5000, 1}, {-40, 6}};
  for (const Case& c : cases) EXPECT_EQ(TriStepsPerKey(c.speed), c.steps) << c.speed;
}

namespace {

// The lines python3-yaswfp reads that our own reader gives too: the header's
// frame count and frame size, the tag names, shape ids, moves and edges.
std::vector<std::string> Yaswfp(const std::string& path) {
  return CommandLines("/usr/bin/python3 " + FixturePath("drawings/read_swf_yaswfp.py") + " " + path + " 2>&1");
}

// Our reader's lines in yaswfp's terms.
std::vector<std::string> AsYaswfp(const std::vector<std::string>& own) {
  static const std::pair<const char*, const char*> names[] = {{"9", "SetBackgroundColor"}, {"22", "DefineShape2"},
                                                              {"28", "RemoveObject2"},     {"26", "PlaceObject2"},
                                                              {"1", "ShowFrame"}};
  std::vector<std::string> out;
  for (const std::string& s : own) {
    unsigned version, length;
    int x0, x1, y0, y1, rate, frames;
    char code[16];
    if (sscanf(s.c_str(), "header %u %u %d %d %d %d %d %d", &version, &length, &x0, &x1, &y0, &y1, &rate, &frames) == 8)
      out.push_back("header " + std::to_string(frames) + " " + std::to_string(x0) + " " + std::to_string(x1) + " " +
                    std::to_string(y0) + " " + std::to_string(y1));
    else if (sscanf(s.c_str(), "tag %15s", code) == 1) {
      for (const auto& n : names)
        if (std::string(code) == n.first) out.push_back(std::string("tag ") + n.second);
    } else if (s.compare(0, 5, "shape") == 0 || s.compare(0, 4, "move") == 0 || s.compare(0, 4, "edge") == 0) {
      out.push_back(s);
    }
  }
  return out;
}

// Shape ids start at 1 in each case and are put back after it.
class DrawingSwf : public ::testing::Test {
 protected:
  int saved = COUNT_FRAMES;
  TempDir dir;
  void SetUp() override { COUNT_FRAMES = 1; }
  void TearDown() override { COUNT_FRAMES = saved; }
  std::vector<std::string> Read(const SwfWriter& w, const char* name = "out.swf") {
    const std::string path = dir.File(name);
    EXPECT_TRUE(Save(path, w.data));
    const std::vector<std::string> own = ReadBack("swf", path);
    EXPECT_EQ(Yaswfp(path), AsYaswfp(own));
    return own;
  }
};

DrawTriangle Pixels(float x0, float y0, float x1, float y1, float x2, float y2, float r) {
  DrawTriangle t = {};
  t.x[0] = x0, t.y[0] = y0, t.x[1] = x1, t.y[1] = y1, t.x[2] = x2, t.y[2] = y2;
  t.r = r;
  return t;
}

}  // namespace

TEST_F(DrawingSwf, OneTriangleKnownBytes) {
  SwfWriter w;
  w.Header(1, 0, 0, 320, 200);
  w.OpenFrame();
  w.Triangle(0, 0, 6400, 0, 0, 4000, 255, 0, 0);
  w.CloseFrame();
  w.End();
  const std::vector<unsigned char> head = {0x46, 0x57, 0x53, 0x05, 0x5f, 0x00, 0x00, 0x00, 0x78, 0x00, 0x03, 0x20,
                                           0x00, 0x00, 0x07, 0xd0, 0x00, 0x00, 0x32, 0x01, 0x00, 0x43, 0x02, 0x00,
                                           0x00, 0x00, 0xbf, 0x05, 0x30, 0x00, 0x00, 0x00, 0x01, 0x00};
  const std::vector<unsigned char> tail = {0x02, 0x07, 0x01, 0x00, 0x85, 0x06, 0x02, 0x01,
                                           0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00};
  ASSERT_EQ(w.data.size(), 95u);
  EXPECT_EQ(std::vector<unsigned char>(w.data.begin(), w.data.begin() + head.size()), head);
  EXPECT_EQ(std::vector<unsigned char>(w.data.end() - tail.size(), w.data.end()), tail);
  EXPECT_EQ(Read(w), (std::vector<std::string>{"header 5 95 0 6400 0 4000 12800 1", "tag 9 3", "tag 22 48",
                                               "shape 1", "fill 255 255 255", "fill 255 0 0", "move 0 0",
                                               "edge 6400 0", "edge -6400 4000", "edge 0 -4000", "end", "tag 28 2",
                                               "tag 26 5", "tag 1 0", "tag 0 0"}));
  EXPECT_EQ(COUNT_FRAMES, 2);
}

TEST_F(DrawingSwf, SecondExportContinuesShapeIds) {
  for (int run = 0; run < 2; ++run) {
    SwfWriter w;
    w.Header(2, 0, 0, 64, 48);
    WriteSwfFrame(&w, {Pixels(1, 2, 30, 2, 1, 40, 1.0f)});
    WriteSwfFrame(&w, {});  // an empty frame keeps its shape and display tags
    w.End();
    const std::vector<std::string> lines = Read(w);
    const std::vector<std::string> ids = {"shape " + std::to_string(2 * run + 1),
                                          "shape " + std::to_string(2 * run + 2)};
    EXPECT_EQ(Lines(lines, "shape"), ids);
    EXPECT_EQ(Lines(lines, "tag 1 ").size(), 2u);
    EXPECT_EQ(Lines(lines, "move"), (std::vector<std::string>{"move 20 40"}));
    EXPECT_EQ(Lines(lines, "error"), std::vector<std::string>{});
  }
}

TEST_F(DrawingSwf, WideStagesAndLongEdges) {
  SwfWriter w;
  w.Header(1, 0, 0, 1920, 1080);
  // 40000 px is held to 32767 px; edges of more than 17 bits are cut in pieces.
  WriteSwfFrame(&w, {Pixels(1900, 1000, -5000, 1070, 40000, -20, 0.5f), Pixels(-1, -1, 10, -1, -1, 10, 0.25f)});
  w.End();
  const std::vector<std::string> lines = Read(w);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "header 5 " + std::to_string(w.data.size()) + " 0 38400 0 21600 12800 1");
  EXPECT_EQ(Lines(lines, "error"), std::vector<std::string>{});
  EXPECT_EQ(Lines(lines, "move"), (std::vector<std::string>{"move 38000 20000", "move -20 -20"}));
  EXPECT_EQ(Lines(lines, "fill"), (std::vector<std::string>{"fill 255 255 255", "fill 127 0 0", "fill 63 0 0"}));
  // The pieces of each triangle's edges add up to its sides and close it.
  long long x = 0, y = 0, sx = 0, sy = 0;
  int edges = 0;
  std::vector<std::pair<long long, long long>> ends;
  for (const std::string& s : lines) {
    long long a, b;
    if (sscanf(s.c_str(), "move %lld %lld", &a, &b) == 2) x = sx = a, y = sy = b;
    if (sscanf(s.c_str(), "edge %lld %lld", &a, &b) == 2) {
      x += a, y += b, ++edges;
      EXPECT_LE(std::max(std::llabs(a), std::llabs(b)), 65535);
      ends.push_back({x, y});
    }
  }
  EXPECT_EQ(x, sx);
  EXPECT_EQ(y, sy);
  EXPECT_GT(edges, 6);
  const std::pair<long long, long long> corner{655340, -400};
  EXPECT_NE(std::find(ends.begin(), ends.end(), corner), ends.end());
}
