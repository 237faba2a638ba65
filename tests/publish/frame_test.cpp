// The ray tracer's frame: modes written per pixel, the empty scene, depth to
// grey, the stereo merge, supersampling, the worker pool (every row once,
// the same bytes for any worker count, workers that cannot start) and the PNG
// written by the entry points, read back by PIL.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/globals.h"
#include "image/imagedata.h"
#include "publish/raytrace/frame.h"
#include "ray_fixture.h"
#include "render/api.h"
#include "render/software/softraster.h"
#include "scene/envimages.h"

namespace {

class FrameTest : public RaySceneTest {
 protected:
  void SetUp() override {
    RaySceneTest::SetUp();
    savedProbe = probe;
    savedEnv = TAG_ANIM_DRAWENV;
    savedCamera = Camera, savedTarget = Target, savedView = MVIEW;
    savedHooks = RayProgressHooks;
    RayProgressHooks = RayProgress{};
    Camera = CVector{0, 0, 0};
    Target = CVector{0, 0, 1};
    MVIEW.Id();
    MVIEW.View(Camera, Target - Camera, 0);
    TAG_ANIM_DRAWENV = 0;
    probe = IMAGE_DATAS{};
    savedSize[0] = Render.width, savedSize[1] = Render.height;
    Render.width = 64, Render.height = 48;  // the drawable is the view
    RayPoolRestart(4);
  }
  void TearDown() override {
    probe = savedProbe;
    Render.width = savedSize[0], Render.height = savedSize[1];
    TAG_ANIM_DRAWENV = savedEnv;
    Camera = savedCamera, Target = savedTarget, MVIEW = savedView;
    RayProgressHooks = savedHooks;
    RayPoolRestart(0);
    RaySceneTest::TearDown();
  }
  // A one-colour environment image.
  void Environment(unsigned char r, unsigned char g, unsigned char b) {
    env.assign(8 * 4 * 4, 255);
    for (size_t i = 0; i < env.size(); i += 4) env[i] = r, env[i + 1] = g, env[i + 2] = b;
    probe.data = env.data();
    probe.width = 8;
    probe.height = 4;
  }
  static RayStill Still(int w, int h) {
    RayStill s;
    s.width = w, s.height = h, s.renderx = 64, s.rendery = 48;
    return s;
  }
  static void ExpectAll(const std::vector<unsigned char>& px, int r, int g, int b, const char* what) {
    ASSERT_FALSE(px.empty()) << what;
    for (size_t i = 0; i < px.size(); i += 4) {
      ASSERT_EQ(px[i], r) << what << " pixel " << i / 4;
      ASSERT_EQ(px[i + 1], g) << what << " pixel " << i / 4;
      ASSERT_EQ(px[i + 2], b) << what << " pixel " << i / 4;
    }
  }
  IMAGE_DATAS savedProbe{};
  int savedEnv = 0;
  int savedSize[2] = {0, 0};
  CVector savedCamera, savedTarget;
  CMatrix savedView;
  RayProgress savedHooks;
  std::vector<unsigned char> env;
};

TEST_F(FrameTest, EmptySceneInEveryMode) {
  for (int mode : {RAY_LIT, RAY_UNLIT, RAY_STEREO_RED, RAY_STEREO_BLUE})
    ExpectAll(RayRenderImage(Still(5, 3), mode), 0, 0, 0, "black");
  ExpectAll(RayRenderImage(Still(5, 3), RAY_DEPTH), 0, 0, 0, "depth");
  ExpectAll(RayRenderImage(Still(5, 3), RAY_NORMALS), 128, 128, 255, "normals");
  ExpectAll(RayRenderImage(Still(5, 3), RAY_MAPPING), 0, 0, 255, "mapping");
  Environment(10, 200, 30);
  TAG_ANIM_DRAWENV = 1;
  for (int mode : {RAY_LIT, RAY_UNLIT}) ExpectAll(RayRenderImage(Still(5, 3), mode), 10, 200, 30, "environment");
}

// Depth grey: hits at 4 and 6 with a miss give 73 and 0; without misses 255
// and 0; hits at one depth 255.
TEST(RayDepthGreyTest, KnownValues) {
  struct Case {
    std::vector<float> depth;
    std::vector<int> grey;
  };
  const Case cases[] = {{{4, 6, -1}, {73, 0, 0}}, {{4, 6}, {255, 0}}, {{3, 3, 3}, {255, 255, 255}}, {{-1, -1}, {0, 0}}};
  for (const Case& c : cases) {
    std::vector<unsigned char> out(c.depth.size() * 4, 7);
    RayDepthGrey(c.depth.data(), (int)c.depth.size(), out.data());
    for (size_t i = 0; i < c.grey.size(); ++i)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(out[i * 4 + k], c.grey[i]) << i;
  }
}

TEST(RayReduceTest, BlockAverageShifted) {
  // A 2 x 1 output from a 4 x 2 buffer.
  std::vector<unsigned char> big(4 * 2 * 4, 0);
  const unsigned char block[4] = {1, 2, 3, 255};
  const int at[4] = {0, 1, 4, 5};
  for (int k = 0; k < 4; ++k) big[at[k] * 4] = block[k], big[at[k] * 4 + 1] = (unsigned char)(10 * k);
  big[2 * 4 + 2] = 200;
  std::vector<unsigned char> out(2 * 4);
  RayReduce(big.data(), 2, 1, out.data());
  EXPECT_EQ(out[0], (1 + 2 + 3 + 255) >> 2);
  EXPECT_EQ(out[1], (0 + 10 + 20 + 30) >> 2);
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[4 + 2], 200 >> 2);
}

TEST(RayWorkerCountTest, CappedAt32) {
  EXPECT_EQ(RayWorkerCount(64), 32);
  EXPECT_EQ(RayWorkerCount(32), 32);
  EXPECT_EQ(RayWorkerCount(3), 3);
  EXPECT_EQ(RayWorkerCount(0), 1);
}

// New (255, 0, 0) over (0, 0, 255): (76, 25, 50) in mode 5 and (76, 50, 25) in mode 6.
TEST_F(FrameTest, StereoMergeOverThePixelInTheBuffer) {
  Environment(255, 0, 0);
  TAG_ANIM_DRAWENV = 1;
  RayTrace t;
  t.view.scene = &Scene, t.view.api = &Render, t.view.env = &probe, t.view.drawEnv = 1;
  t.api = &Render, t.renderx = 64, t.rendery = 48;
  Render.SetViewport(0, 0, 64, 48);
  Render.SetProjection(64, 48);
  Render.LoadViewMatrix(MVIEW);
  for (int mode : {RAY_STEREO_RED, RAY_STEREO_BLUE}) {
    std::vector<unsigned char> px(3 * 2 * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 0, px[i + 1] = 0, px[i + 2] = 255, px[i + 3] = 9;
    RayTraceRows(t, mode, 3, 2, px.data());
    if (mode == RAY_STEREO_RED)
      ExpectAll(px, 76, 25, 50, "mode 5");
    else
      ExpectAll(px, 76, 50, 25, "mode 6");
    EXPECT_EQ(px[3], 255);
  }
}

// A rectangle at z 25 facing the eye: view depth 25 inside, misses out;
// the outline matches the projected square within one pixel.
class SquareFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    CObject3D* o = new CObject3D;
    o->Init(4, 2);
    const float c[4][2] = {{-0.9f, -0.6f}, {-0.9f, 0.8f}, {0.9f, 0.8f}, {0.9f, -0.6f}};
    for (int i = 0; i < 4; ++i) {
      o->Vertices[i].Stok.Init(c[i][0], c[i][1], 25);
      o->Vertices[i].Map.Init((c[i][0] + 0.9f) / 1.8f, (c[i][1] + 0.6f) / 1.4f);
    }
    o->Faces[0].Init(0, 2, 1);
    o->Faces[1].Init(0, 3, 2);
    o->SetFaces();
    o->CalculateFaceNormals();
    for (int i = 0; i < 4; ++i) o->Vertices[i].Norm = o->Faces[0].Norm;
    AddAdded(o);
  }
};

TEST_F(SquareFrameTest, DepthAndOutline) {
  const int W = 32, H = 24;
  RayStill s = Still(W, H);
  Render.SetViewport(0, 0, s.renderx, s.rendery);
  Render.SetProjection(s.renderx, s.rendery);
  Render.LoadViewMatrix(MVIEW);
  Tags(&Scene, Render.view);
  RayTrace t;
  t.view.scene = &Scene, t.view.api = &Render, t.api = &Render, t.renderx = s.renderx, t.rendery = s.rendery;
  std::vector<float> depth(W * H, -7.0f);
  RayTraceRows(t, RAY_DEPTH, W, H, depth.data());
  int hits = 0;
  std::vector<int> analytic(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const CVector P = Render.PickVecteur((float)(x * s.renderx / W), (float)(y * s.rendery / H));
      const float k = 25.0f / P.z;  // where the pixel's ray meets z = 25
      analytic[y * W + x] = P.z > 0 && fabsf(P.x * k) < 0.9f && P.y * k > -0.6f && P.y * k < 0.8f;
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float d = depth[y * W + x];
      ASSERT_NE(d, -7.0f);
      const bool hit = d != -1.0f;
      if (hit) {
        EXPECT_NEAR(d, 25.0f, 25e-4f);
        ++hits;
      }
      if (hit == (bool)analytic[y * W + x]) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < W && ny < H && (bool)analytic[ny * W + nx] == hit) near = true;
        }
      EXPECT_TRUE(near) << x << "," << y;
    }
  EXPECT_GT(hits, 10);
  EXPECT_LT(hits, W * H);
  // Nothing is hit 150 units out.
  for (int i = 0; i < 4; ++i) Scene.Added[0]->Vertices[i].Stok.z = 150;
  Tags(&Scene, Render.view);
  RayTraceRows(t, RAY_DEPTH, W, H, depth.data());
  for (float d : depth) ASSERT_EQ(d, -1.0f);
}

// Depth renders of whole frames: the view is the drawable, one ray a pixel.
class DepthFrameTest : public FrameTest {
 protected:
  static const int W = 64, H = 48;
  std::vector<float> Trace() {
    Render.SetViewport(0, 0, W, H);
    Render.SetProjection(W, H);
    Render.LoadViewMatrix(MVIEW);
    Tags(&Scene, Render.view);
    RayTrace t;
    t.view.scene = &Scene, t.view.api = &Render, t.api = &Render, t.renderx = W, t.rendery = H;
    std::vector<float> depth(W * H, -7.0f);
    RayTraceRows(t, RAY_DEPTH, W, H, depth.data());
    return depth;
  }
  // Whether some pixel of (x, y)'s 3 x 3 block satisfies ok.
  template <class F>
  static bool Around(int x, int y, F ok) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < W && ny < H && ok(ny * W + nx)) return true;
      }
    return false;
  }
};

// A unit sphere 5 units in front of the eye: depth 4 at the centre pixel, the
// outline of the true sphere within one pixel; 150 units out nothing is hit.
TEST_F(DepthFrameTest, UnitSphere) {
  CObject3D* o = new CObject3D;
  o->Sphere(1.0f, 48);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.z += 5;
  AddAdded(o);
  std::vector<float> depth = Trace();
  EXPECT_NEAR(depth[(H / 2) * W + W / 2], 4.0f, 1e-4f);
  std::vector<char> inside(W * H);
  int hits = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const CVector P = Render.PickVecteur((float)x, (float)y);
      const CVector C{0, 0, 5};
      CVector c;
      c.cross(C, P);
      inside[y * W + x] = c.dot(c) < P.dot(P);  // the ray passes within 1 of the centre
    }
  for (int i = 0; i < W * H; ++i) {
    const float d = depth[i];
    ASSERT_NE(d, -7.0f);
    const bool hit = d != -1.0f;
    hits += hit;
    if (hit) EXPECT_TRUE(d >= 4.0f - 1e-4f && d <= 5.0f) << i << ": " << d;
    if (hit != (bool)inside[i])
      EXPECT_TRUE(Around(i % W, i / W, [&](int k) { return (bool)inside[k] == hit; }))
          << i % W << "," << i / W << ": " << d;
  }
  EXPECT_GT(hits, 20);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.z += 145;
  for (float d : Trace()) ASSERT_EQ(d, -1.0f);
}

// A hundred quads facing the eye at many depths, overlapping: the depth image
// equals the CPU rasteriser's nearest depth of the same triangles within 1e-3
// relative, with the same misses, but for pixels on an outline whose
// neighbour agrees.
TEST_F(DepthFrameTest, HundredQuadsAgainstTheRasteriser) {
  const std::vector<CVector> corners = RayHundredQuads(8, 90);
  const std::vector<float> depth = Trace();
  CSoftwareRenderer r;
  r.SetScreen(W, H);
  r.SetRenderTarget(r.AddSurface());
  r.Clear(0, 1e30f);
  const int tris[2][3] = {{0, 2, 1}, {0, 3, 2}};
  for (size_t q = 0; q < corners.size(); q += 4)
    for (const auto& t : tris) {
      CVector v[3];
      for (int k = 0; k < 3; ++k) {
        v[k] = Render.Project(corners[q + t[k]]);
        v[k].z = corners[q + t[k]].z;  // view depth: the view is the identity
      }
      r.PrimitiveFlatZ(v[0], v[1], v[2], 1);
      r.PrimitiveFlatZ(v[0], v[2], v[1], 1);  // the winding the rasteriser keeps
    }
  std::vector<float> raster(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) raster[y * W + x] = r.GetZ(x, y) > 1e29f ? -1.0f : r.GetZ(x, y);
  auto same = [](float a, float b) { return a == b || (a > 0 && b > 0 && fabsf(a - b) <= 1e-3f * b); };
  int agree = 0, hits = 0;
  for (int i = 0; i < W * H; ++i) {
    hits += depth[i] != -1.0f;
    if (same(depth[i], raster[i])) {
      ++agree;
      continue;
    }
    EXPECT_TRUE(Around(i % W, i / W, [&](int k) { return same(depth[i], raster[k]); }))
        << i % W << "," << i / W << ": " << depth[i] << " against " << raster[i];
  }
  EXPECT_GT(hits, W * H / 4);
  EXPECT_LT(hits, W * H);
  EXPECT_GT(agree, W * H * 9 / 10);
}

// The normal (0, 0, -1) gives (128, 128, 1); u 1.0 gives byte 0 and 0.5 gives 128.
TEST_F(SquareFrameTest, NormalAndMappingBytes) {
  const std::vector<unsigned char> n = RayRenderImage(Still(16, 12), RAY_NORMALS);
  const std::vector<unsigned char> m = RayRenderImage(Still(16, 12), RAY_MAPPING);
  const size_t centre = (6 * 16 + 8) * 4;
  EXPECT_EQ(n[centre], 128);
  EXPECT_EQ(n[centre + 1], 128);
  EXPECT_EQ(n[centre + 2], 1);
  EXPECT_NEAR(m[centre], 128, 2);
  EXPECT_EQ(m[centre + 2], 0);  // texture index of the faces
  EXPECT_EQ(n[0], 128);  // a corner misses
  EXPECT_EQ(n[2], 255);
}

// The threaded cases (the thread sanitizer's run picks them by name).
class RayTraceThreadsTest : public SquareFrameTest {};

// Every row traced once whatever the worker count, and the same bytes for 1, 3,
// 32 workers and with workers that cannot start.

TEST_F(RayTraceThreadsTest, SameBytesForAnyWorkerCount) {
  PatternTexture(0, 4, 4, 255);
  for (int i = 0; i < 16; ++i) Scene.Textures[0].Pixels[4 * i] = (unsigned char)(40 + 13 * i);
  Scene.AmbientSecond.Init(0.5f, 0.75f, 1.0f);  // an added object without lighting bits
  std::vector<unsigned char> first;
  struct Case {
    int cores;
    unsigned fail;
  };
  for (const Case c : {Case{1, 0}, Case{3, 0}, Case{32, 0}, Case{64, 0}, Case{4, 0x5u}, Case{2, 0x3u}}) {
    RayPoolRestart(c.cores, c.fail);
    EXPECT_EQ(RayPoolWorkers(), RayWorkerCount(c.cores));
    EXPECT_EQ(RayPoolRunning(), RayWorkerCount(c.cores) - __builtin_popcount(c.fail));
    const std::vector<unsigned char> px = RayRenderImage(Still(9, 7), RAY_LIT);
    ASSERT_EQ(px.size(), 9u * 7 * 4);
    if (first.empty())
      first = px;
    else
      EXPECT_EQ(px, first) << c.cores << " cores, fail mask " << c.fail;
  }
  int lit = 0;
  for (size_t i = 0; i < first.size(); i += 4) lit += first[i] || first[i + 1];
  // 7 rows on 3 workers, the last batch short: every pixel written.
  RayPoolRestart(3, 0x2u);
  RayTrace t;
  t.view.scene = &Scene, t.view.api = &Render, t.api = &Render, t.renderx = 64, t.rendery = 48;
  std::vector<float> depth(5 * 7, -7.0f);
  RayTraceRows(t, RAY_DEPTH, 5, 7, depth.data());
  for (float d : depth) EXPECT_NE(d, -7.0f);
  EXPECT_GT(lit, 0);
  // One pixel, supersampled or not.
  EXPECT_EQ(RayRenderImage(Still(1, 1), RAY_LIT).size(), 4u);
  EXPECT_EQ(RayRenderImage(Still(1, 1), RAY_DEPTH).size(), 4u);
}

// Rows are handed out in order across batches, but the progress still follows
// the batches: 20 rows on 3 workers (one that cannot start, whose share the
// caller takes) report after the batches ending on rows 6, 12, 18 and 20, in
// that order, and give the one-worker image.
std::vector<float> recordedProgress;

TEST_F(RayTraceThreadsTest, ProgressFollowsTheBatchesInOrder) {
  PatternTexture(0, 4, 4, 255);
  RayPoolRestart(1);
  const std::vector<unsigned char> one = RayRenderImage(Still(9, 20), RAY_DEPTH);
  for (const unsigned fail : {0x0u, 0x2u, 0x7u}) {
    RayPoolRestart(3, fail);
    recordedProgress.clear();
    RayProgressHooks.set = [](float f) { recordedProgress.push_back(f); };
    EXPECT_EQ(RayRenderImage(Still(9, 20), RAY_DEPTH), one) << "fail mask " << fail;
    RayProgressHooks.set = nullptr;
    ASSERT_EQ(recordedProgress.size(), 4u) << "fail mask " << fail;
    const float want[4] = {0.3f, 0.6f, 0.9f, 1.0f};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(recordedProgress[(size_t)k], want[k]) << "fail mask " << fail;
  }
}

// The entry point writes a PNG of the output size that PIL reads back with the
// bytes of the image; the other entry points' PNGs are sound too.
TEST_F(SquareFrameTest, WritesThePngReadBackByPil) {
  const std::string dir = testing::TempDir();
  const std::string path = dir + "/ray_normals.png", dump = dir + "/ray_normals.txt";
  RayRenderNormals(Still(16, 12), path.c_str());
  const std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
                          "').convert('RGB'); print(*im.size, *im.getpixel((8, 6)), *im.getpixel((0, 0)))\" > " +
                          dump;
  ASSERT_EQ(system(cmd.c_str()), 0);
  FILE* f = fopen(dump.c_str(), "r");
  ASSERT_NE(f, nullptr);
  int v[8] = {};
  ASSERT_EQ(fscanf(f, "%d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]), 8);
  fclose(f);
  const int want[8] = {16, 12, 128, 128, 1, 128, 128, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], want[i]) << i;
  // Every entry point's file: chunks, CRCs and size checked by an independent reader.
  const std::string lit = dir + "/ray_lit.png", depth = dir + "/ray_depth.png", stereo = dir + "/ray_stereo.png";
  RayRenderLit(Still(16, 12), lit.c_str());
  RayRenderDepth(Still(16, 12), depth.c_str());
  RayRenderStereo(Still(16, 12), RAY_STEREO_RED, stereo.c_str());
  std::string check = "/usr/bin/python3 " VELMORA_FIXTURES "/image/png_chunks.py";
  for (const std::string* p : {&path, &lit, &depth, &stereo}) check += " " + *p + ":16x12";
  EXPECT_EQ(system((check + " > " + dump).c_str()), 0);
  for (const std::string* p : {&path, &lit, &depth, &stereo, &dump}) remove(p->c_str());
}

}  // namespace
