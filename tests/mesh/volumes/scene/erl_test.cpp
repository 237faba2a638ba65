// ERL volume files: the fixtures of the three layouts (grid, colour map,
// smoothing), the writer's rays on a box, the first-written writer's bytes,
// the edge cases, and files that are missing, short or out of range.
#include "mesh/volumes/scene/erl.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "closed_surface.h"
#include "erl_literal.h"
#include "fixture.h"
#include "mesh/object/object3d.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "temp_dir.h"

namespace {

// Points the scene's tables at the test's objects, and empties them again.
struct ErlScene {
  std::vector<CObject3D*> owned;
  ErlScene() { Clear(); }
  ~ErlScene() {
    Clear();
    for (CObject3D* o : owned) DeleteObject(o);
    WaitTextureCompression(-1);
    FreeTextureSlots();
    SceneSlotsBind(nullptr);
  }
  void Clear() {
    for (int i = 0; i < Scene.nbWorld; ++i) Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded; ++i) Scene.Added[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
  }
  CObject3D* Box(CVector lo, CVector hi, bool added, int status) {
    CObject3D* o = new CObject3D;
    owned.push_back(o);
    o->CubeWorld(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
    o->Status = status;
    if (added) Scene.Added[Scene.nbAdded++] = o;
    else Scene.World[Scene.nbWorld++] = o;
    return o;
  }
  // A horizontal square at height z, normal up, and one loose vertex at (0, 0, top).
  CObject3D* Square(float z, float half, float top) {
    CObject3D* o = new CObject3D;
    owned.push_back(o);
    o->Init(5, 2);
    const CVector p[5] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}, {0, 0, top}};
    for (int i = 0; i < 5; ++i) o->Vertices[i].Stok = p[i];
    o->Faces[0].Init(0, 1, 2);
    o->Faces[1].Init(0, 2, 3);
    for (int i = 0; i < 2; ++i) o->Faces[i].Norm.Init(0, 0, 1);
    o->Status = 1;
    Scene.World[Scene.nbWorld++] = o;
    return o;
  }
};

struct ErlHeader {
  int n = 0;
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
};

// The rays of a version 1.2 file: (level, colour) pairs per ray, x outermost.
std::vector<std::vector<std::pair<int, int>>> ErlRays(const std::vector<unsigned char>& b, ErlHeader* h) {
  std::vector<std::vector<std::pair<int, int>>> rays;
  if (b.size() < 41) return rays;
  memcpy(&h->n, &b[13], 4);
  memcpy(h->lo, &b[17], 12);
  memcpy(h->hi, &b[29], 12);
  size_t at = 41;
  auto get = [&]() {
    const int v = at + 1 < b.size() ? b[at] | b[at + 1] << 8 : -1;
    at += 2;
    return v;
  };
  for (int r = 0; r < h->n * h->n && at < b.size(); ++r) {
    std::vector<std::pair<int, int>> ray(get());
    for (auto& c : ray) c.first = get(), c.second = get();
    rays.push_back(ray);
  }
  EXPECT_EQ(at, b.size());
  return rays;
}

// The grid of the runs; all zero while no run filled it.
std::vector<unsigned char> Grid(const ERLRuns& r) {
  if (!r.Voxels) return std::vector<unsigned char>((size_t)r.n * r.n * r.n, 0);
  return std::vector<unsigned char>(r.Voxels, r.Voxels + r.n * r.n * r.n);
}

// ---------------------------------------------------------------------------
// Fixtures written by make_erl.py

TEST(ErlRead, FixtureLayoutsFillTheScriptsGrid) {
  const std::vector<unsigned char> grid = ReadFixture("erl/runs.grid");
  const std::vector<unsigned char> map = ReadFixture("erl/runs_v12.map");
  ASSERT_EQ(grid.size(), 1000u);
  ASSERT_EQ(map.size(), 1024u);
  const struct {
    const char* file;
    int version;
  } rows[] = {{"erl/runs_v10.erl", 10}, {"erl/runs_v11.erl", 11}, {"erl/runs_v12.erl", 12}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    ERLRuns r;
    ERL_REZ = 0;
    ASSERT_TRUE(ERLReadRuns(FixturePath(row.file).c_str(), &r));
    EXPECT_EQ(ERL_REZ, 10);
    EXPECT_EQ(r.Version, row.version);
    EXPECT_TRUE(r.Complete);
    EXPECT_EQ(r.Min.x, -1.3f);
    EXPECT_EQ(r.Max.z, 1.19f);
    EXPECT_EQ(Grid(r), grid);
    // Versions 1.0 and 1.1 carry no colours.
    if (row.version == 12)
      EXPECT_EQ(std::vector<unsigned char>(r.Colours, r.Colours + 1024), map);
    else
      EXPECT_EQ(r.Colours, nullptr);
  }
}

TEST(ErlRead, RecordsPastEightThousandCrossingsAreRead) {
  ERLRuns r;
  ASSERT_TRUE(ERLReadRuns(FixturePath("erl/many_v12.erl").c_str(), &r));
  EXPECT_TRUE(r.Complete);
  EXPECT_EQ(Grid(r), ReadFixture("erl/many.grid"));
  EXPECT_EQ(r.Voxels[1 + 3 * 1 + 9 * 0], 255);  // filled by the crossings after the 8,192nd
}

TEST(ErlSmooth, MatchesTheNumpyTranscription) {
  const struct {
    const char* in;
    const char* out;
    int n;
  } rows[] = {{"erl/smooth_in.grid", "erl/smooth_out.grid", 9}, {"erl/sparse_in.grid", "erl/sparse_out.grid", 16}};
  for (const auto& row : rows) {
    const std::vector<unsigned char> in = ReadFixture(row.in), expected = ReadFixture(row.out);
    ASSERT_EQ(in.size(), size_t(row.n * row.n * row.n)) << row.in;
    std::vector<unsigned char> out(in.size(), 77);
    ERLSmooth(in.data(), out.data(), row.n);
    EXPECT_EQ(out, expected) << row.in;
  }
}

TEST(ErlSmooth, KernelWeights) {
  const struct {
    int d2;
    float w;
  } rows[] = {{0, 5.0f}, {1, powf(2.0f / 3.0f, 0.25f)}, {4, powf(1.0f / 3.0f, 0.25f)}, {9, 0.0f}, {27, 0.0f}};
  for (const auto& row : rows) EXPECT_NEAR(ERLWeight(row.d2), row.w, 1e-6f) << row.d2;
  // A full grid keeps its inside at 255 minus the truncation, and darkens at the borders.
  const int n = 8;
  std::vector<unsigned char> in(n * n * n, 255), out(in.size());
  ERLSmooth(in.data(), out.data(), n);
  EXPECT_GE(out[3 + 3 * n + 3 * n * n], 254);
  EXPECT_LT(out[0], 128);
}

// ---------------------------------------------------------------------------
// Faces, colours and the projection

TEST(ErlFaces, PretestSquare) {
  ErlScene s;
  CObject3D* o = s.Square(0.0f, 1.0f, 1.0f);
  o->Calculate();
  ERLPrecalc(o);
  // Face 0 corners (-1,-1), (1,-1), (1,1): mean (1/3, -1/3), radius sqrt(20)/3.
  const float r = sqrtf(20.0f) / 3.0f;
  EXPECT_NEAR(o->Faces[0].Center.x, 1.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(o->Faces[0].coef, r, 1e-6f);
  const struct {
    float x, y;
    bool in;
  } rows[] = {{1.0f / 3.0f, -1.0f / 3.0f, true},
              {1.0f / 3.0f + r + 0.009f, 0.0f, true},
              {1.0f / 3.0f + r + 0.011f, 0.0f, false},
              {0.0f, -1.0f / 3.0f - r - 0.011f, false},
              {1.0f / 3.0f + r, -1.0f / 3.0f + r, true}};  // the square's corner, outside the circle
  for (const auto& row : rows) {
    CVector p = {row.x, row.y, 5.0f};
    EXPECT_EQ(ERLClosieFace(o, 0, p), row.in) << row.x << " " << row.y;
  }
  CVector p = {0, 0, 0};
  EXPECT_FALSE(ERLClosieFace(o, 7, p));
}

TEST(ErlFaces, ColourUnderAPoint) {
  ErlScene s;
  CObject3D* o = s.Square(2.0f, 1.0f, 3.0f);
  o->Calculate();
  // Corner mapping of face 0: (-1,-1) -> (0, 0), (1,-1) -> (1, 0), (1, 1) -> (1, 1).
  o->Vertices[0].Map.Init(0, 0), o->Vertices[1].Map.Init(1, 0), o->Vertices[2].Map.Init(1, 1);
  // Texel (x, y) of slot 3 is (x, y, 3).
  PatternTexture(3, 32, 16, 255);
  const struct {
    const char* name;
    short nT;
    float x, y;
    int colour;
  } rows[] = {
      {"texel (16, 4): (16, 4, 3) >> 4", 3, 0.03f, -0.47f, (1 << 8) | (0 << 4) | 0},
      {"texel (31, 15)", 3, 0.99f, 0.97f, (31 >> 4 << 8) | (15 >> 4 << 4) | 0},
      {"slot without texture", 5, 0.0f, -0.5f, 0xFFFF},
      {"slot out of range", 999, 0.0f, -0.5f, 0xFFFF},
  };
  for (const auto& row : rows) {
    o->Faces[0].nT = row.nT;
    CVector p = {row.x, row.y, 2.0f};
    EXPECT_EQ(FaceColor(o, 0, p), row.colour) << row.name;
  }
  // The mapping wraps: u 1.25 reads texel 8.
  o->Vertices[0].Map.Init(1, 0), o->Vertices[1].Map.Init(2, 0), o->Vertices[2].Map.Init(2, 1);
  FreeTextureSlots();
  PatternTexture(3, 16, 16, 255);
  Scene.Textures[3].Pixels[4 * (16 * 0 + 4)] = 0xA0;  // texel (4, 0)
  o->Faces[0].nT = 3;
  EXPECT_EQ(FaceColor(o, 0, CVector{-0.5f + 0.01f, -1.0f + 0.01f, 2.0f}), 0xA00);
  // A face whose plane holds the origin has no weights: outside the texture.
  CObject3D* flat = s.Square(0.0f, 1.0f, 1.0f);
  flat->Calculate();
  flat->Faces[0].nT = 3;
  EXPECT_EQ(FaceColor(flat, 0, CVector{0.5f, -0.5f, 0.0f}), 0xFFF);
}

TEST(ErlFaces, SphericalProjection) {
  const float pi = 3.14159265f;
  const struct {
    float x, y, z, u, v;
  } rows[] = {{0, 0, 1, 0, 0.5f},         {1, 0, 1, 0.125f, 0.5f}, {-1, 0, 1, 0.875f, 0.5f},
              {1, 0, 0, 0.25f, 0.5f},     {-1, 0, 0, 0.75f, 0.5f}, {0, 0, -1, 0.5f, 0.5f},
              {0, 2, 0, 0.75f, 1.0f},     {0, -1, 1, 0, 0.25f},    {1, 0, -1, 0.375f, 0.5f},
              {0, 1, 1, 0, 0.5f + (pi / 4) / pi}};
  for (const auto& row : rows) {
    const CVector2 m = MapSph(row.x, row.y, row.z);
    EXPECT_NEAR(m.x, row.u, 1e-6f) << row.x << " " << row.y << " " << row.z;
    EXPECT_NEAR(m.y, row.v, 1e-6f) << row.x << " " << row.y << " " << row.z;
  }
}

// ---------------------------------------------------------------------------
// Writing

TEST(ErlWrite, BoxRaysCrossTwiceInsideItsSquare) {
  ErlScene s;
  const CVector lo = {-1.0f, -2.0f, -0.5f}, hi = {1.2f, 2.2f, 0.7f};
  s.Box(lo, hi, false, 1);
  TempDir dir;
  const int n = 16;
  ASSERT_TRUE(DUMP_ERL(dir.File("box.erl").c_str(), n));
  const std::vector<unsigned char> b = ReadBytes(dir.File("box.erl"));
  // 13 signature bytes, no terminating zero: n follows at once.
  ASSERT_GE(b.size(), 41u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 13), "ERLv1.2(c)RQT");
  EXPECT_EQ(b[13], n);
  ErlHeader h;
  const auto rays = ErlRays(b, &h);
  ASSERT_EQ(rays.size(), size_t(n * n));
  // The corners: the box widened by 10 % of its size on every side.
  const float blo[3] = {lo.x, lo.y, lo.z}, bhi[3] = {hi.x, hi.y, hi.z};
  float mn[3], mx[3];
  for (int a = 0; a < 3; ++a) {
    const float m = (bhi[a] - blo[a]) * 0.1f;
    mn[a] = blo[a] - m, mx[a] = bhi[a] + m;
    EXPECT_EQ(h.lo[a], mn[a]);
    EXPECT_EQ(h.hi[a], mx[a]);
  }
  const int enter = (int)((lo.z - mn[2]) * (n - 1) / (mx[2] - mn[2]));
  const int leave = (int)((hi.z - mn[2]) * (n - 1) / (mx[2] - mn[2]));
  int inside = 0;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      const float X = mn[0] + (mx[0] - mn[0]) * x / (n - 1), Y = mn[1] + (mx[1] - mn[1]) * y / (n - 1);
      const auto& ray = rays[(size_t)x * n + y];
      if (X > lo.x && X < hi.x && Y > lo.y && Y < hi.y) {
        ++inside;
        ASSERT_EQ(ray.size(), 2u) << x << " " << y;
        EXPECT_EQ(ray[0].first, enter);
        EXPECT_EQ(ray[1].first, leave);
        EXPECT_EQ(ray[0].second, 0xFFFF);  // slot 0 holds no texture
      } else {
        EXPECT_TRUE(ray.empty()) << x << " " << y;
      }
    }
  EXPECT_EQ(inside, 12 * 12);
  // The reader fills the voxels between the two levels of an inside ray.
  ERLRuns r;
  ASSERT_TRUE(ERLReadRuns(dir.File("box.erl").c_str(), &r));
  for (int z = 0; z < n; ++z) {
    EXPECT_EQ(r.Voxels[5 + n * 7 + n * n * z], z >= enter && z < leave ? 255 : 0) << z;
    EXPECT_EQ(r.Voxels[0 + n * 7 + n * n * z], 0) << z;
  }
}

TEST(ErlWrite, BucketsGiveTheFirstWrittenBytes) {
  ErlScene s;
  // Overlapping boxes, world of both status words and added, one textured and
  // turned, a floating square; the seeded layout keeps faces across many rays.
  s.Box({-1, -1, -1}, {1, 1, 1}, false, 1);
  s.Box({0.5f, -0.3f, -2}, {2.5f, 0.9f, 0.25f}, false, 0);
  CObject3D* t = s.Box({-2, 0.2f, 0}, {-0.5f, 1.7f, 1.5f}, true, 0);
  t->Rot.Init(20, 35, 10);
  t->Coo.Init(0.1f, -0.2f, 0.3f);
  for (int i = 0; i < t->nFaces; ++i) t->Faces[i].nT = 2;
  PatternTexture(2, 8, 8, 255);
  s.Square(0.4f, 1.5f, 0.4f);
  // A stack of thin boxes of both status words: rays of more than 32 crossings.
  for (int k = 0; k < 20; ++k) s.Box({-0.6f, -0.7f, 2.0f + 0.1f * k}, {0.7f, 0.6f, 2.05f + 0.1f * k}, false, k % 3 == 0);
  TempDir dir;
  for (int n : {2, 3, 17, 40}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(DUMP_ERL(dir.File("scene.erl").c_str(), n));
    const std::vector<unsigned char> ours = ReadBytes(dir.File("scene.erl"));
    EXPECT_EQ(ours, ErlLiteralFile(n));
  }
}

// The edge cases: each row a scene, a ray and the crossings it must list.
TEST(ErlWrite, EdgeCases) {
  const struct {
    const char* name;
    std::function<void(ErlScene&)> build;
    int n, x, y;
    size_t crossings;
  } rows[] = {
      {"a ray meeting nothing writes 0", [](ErlScene& s) { s.Box({0, 0, 0}, {1, 1, 1}, false, 1); }, 8, 0, 0, 0},
      {"a box gives enter and leave", [](ErlScene& s) { s.Box({0, 0, 0}, {1, 1, 1}, false, 1); }, 8, 4, 3, 2},
      {"an added box too", [](ErlScene& s) { s.Box({0, 0, 0}, {1, 1, 1}, true, 0); }, 8, 4, 3, 2},
      {"two coincident faces facing the same way give one",
       [](ErlScene& s) {
         s.Square(0, 1, 1);
         s.Square(0, 1, 1);
       },
       8, 3, 4, 1},
      {"two boxes stacked give four", [](ErlScene& s) {
         s.Box({0, 0, 0}, {1, 1, 1}, false, 1);
         s.Box({0, 0, 2}, {1, 1, 3}, false, 1);
       }, 8, 4, 3, 4},
      {"a flat scene (no z extent) has no crossing", [](ErlScene& s) { s.Square(0, 1, 0); }, 8, 3, 4, 0},
      {"a wall without x extent has none either",
       [](ErlScene& s) {
         CObject3D* o = s.Square(0, 1, 1);
         for (int i = 0; i < 5; ++i) {
           CVector& p = o->Vertices[i].Stok;
           p.Init(0.0f, p.x, p.y);
         }
         for (int i = 0; i < 2; ++i) o->Faces[i].Norm.Init(1, 0, 0);
       },
       8, 0, 4, 0},
      {"an empty scene writes empty rays", [](ErlScene&) {}, 4, 1, 1, 0},
  };
  TempDir dir;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ErlScene s;
    row.build(s);
    ASSERT_TRUE(DUMP_ERL(dir.File("e.erl").c_str(), row.n));
    ErlHeader h;
    const auto rays = ErlRays(ReadBytes(dir.File("e.erl")), &h);
    ASSERT_EQ(rays.size(), size_t(row.n * row.n));
    EXPECT_EQ(rays[(size_t)row.x * row.n + row.y].size(), row.crossings);
    for (int a = 0; a < 3; ++a) EXPECT_LE(h.lo[a], h.hi[a]);
    ERLRuns r;
    EXPECT_TRUE(ERLReadRuns(dir.File("e.erl").c_str(), &r) || row.n < 3);
  }
}

TEST(ErlWrite, RefusalsLeaveNoFile) {
  ErlScene s;
  s.Box({0, 0, 0}, {1, 1, 1}, false, 1);
  TempDir dir;
  EXPECT_FALSE(DUMP_ERL(dir.File("one.erl").c_str(), 1));
  EXPECT_FALSE(DUMP_ERL(dir.File("zero.erl").c_str(), 0));
  EXPECT_FALSE(DUMP_ERL(dir.File("huge.erl").c_str(), ERL_MAX_WRITE + 1));
  EXPECT_FALSE(DUMP_ERL(dir.File("no/such/folder.erl").c_str(), 8));
  EXPECT_FALSE(DUMP_ERL(nullptr, 8));
  // A folder in the way: the rename fails and the temporary file goes.
  mkdir(dir.File("taken.erl").c_str(), 0755);
  EXPECT_FALSE(DUMP_ERL(dir.File("taken.erl").c_str(), 8));
  rmdir(dir.File("taken.erl").c_str());
  // A write that fails midway leaves neither the file nor its temporary.
  WithFileSizeLimit(100, [&] { EXPECT_FALSE(DUMP_ERL(dir.File("cut.erl").c_str(), 64)); });
  EXPECT_TRUE(dir.Files().empty());
  // A failed write keeps the file that was there.
  WriteBytes(dir.File("kept.erl"), {1, 2, 3});
  WithFileSizeLimit(100, [&] { EXPECT_FALSE(DUMP_ERL(dir.File("kept.erl").c_str(), 64)); });
  EXPECT_EQ(ReadBytes(dir.File("kept.erl")), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(dir.Files().size(), 1u);
}

// ---------------------------------------------------------------------------
// Reading outside files

std::vector<unsigned char> ErlFile(int version, int n, const std::vector<unsigned char>& records) {
  std::vector<unsigned char> b(41, 0);
  memcpy(b.data(), version == 11 ? "ERLv1.1(c)RQT" : "ERLv1.2(c)RQT", 13);
  memcpy(&b[13], &n, 4);
  const float c[6] = {0, 0, 0, 1, 1, 1};
  memcpy(&b[17], c, 24);
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

TEST(ErlRead, RefusedFiles) {
  TempDir dir;
  const float inf = INFINITY;
  std::vector<unsigned char> nan_corner = ErlFile(12, 4, {});
  memcpy(&nan_corner[29], &inf, 4);
  const std::vector<unsigned char> header = ErlFile(12, 4, {});
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
  } rows[] = {
      {"empty file", {}},
      {"short header", std::vector<unsigned char>(header.begin(), header.begin() + 40)},
      {"n 2", ErlFile(12, 2, {})},
      {"n 513", ErlFile(12, 513, {})},
      {"n negative", ErlFile(12, -7, {})},
      {"infinite corner", nan_corner},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(dir.File("f.erl"), row.bytes);
    ERLRuns r;
    EXPECT_FALSE(ERLReadRuns(dir.File("f.erl").c_str(), &r));
    EXPECT_EQ(r.Voxels, nullptr);
    EXPECT_EQ(LOAD_ERL(dir.File("f.erl").c_str()), nullptr);
  }
  EXPECT_EQ(LOAD_ERL(dir.File("missing.erl").c_str()), nullptr);
  EXPECT_EQ(LOAD_ERL(dir.path.c_str()), nullptr);  // a folder
  EXPECT_EQ(LOAD_ERL(nullptr), nullptr);
  // The limits themselves are read; a file that fills nothing makes no grid
  // and gives an empty mesh.
  for (int n : {3, 512}) {
    WriteBytes(dir.File("f.erl"), ErlFile(11, n, {}));
    ERLRuns r;
    EXPECT_TRUE(ERLReadRuns(dir.File("f.erl").c_str(), &r)) << n;
    EXPECT_FALSE(r.Complete);
    EXPECT_EQ(r.Voxels, nullptr);
    CObject3D* o = LOAD_ERL(dir.File("f.erl").c_str());
    ASSERT_NE(o, nullptr) << n;
    EXPECT_EQ(o->nFaces, 0);
    DeleteObject(o);
  }
}

TEST(ErlRead, ShortFilesAreReadAsFarAsTheyGo) {
  const std::vector<unsigned char> full = ReadFixture("erl/runs_v12.erl");
  ERLRuns whole;
  ASSERT_TRUE(ERLReadRuns(FixturePath("erl/runs_v12.erl").c_str(), &whole));
  TempDir dir;
  // Every cut: what is read is a part of the whole file's grid.
  for (size_t cut = 41; cut < full.size(); ++cut) {
    WriteBytes(dir.File("cut.erl"), std::vector<unsigned char>(full.begin(), full.begin() + (long)cut));
    ERLRuns r;
    ASSERT_TRUE(ERLReadRuns(dir.File("cut.erl").c_str(), &r)) << cut;
    EXPECT_FALSE(r.Complete) << cut;
    const std::vector<unsigned char> part = Grid(r);
    for (int i = 0; i < 1000; ++i) ASSERT_LE(part[i], whole.Voxels[i]) << cut;
  }
  // A count larger than the file: the crossings present are used.
  const std::vector<unsigned char> big = ErlFile(12, 3, {0xFF, 0xFF, 0, 0, 0x34, 0x12, 2, 0, 0x21, 0x43, 7});
  WriteBytes(dir.File("big.erl"), big);
  ERLRuns r;
  ASSERT_TRUE(ERLReadRuns(dir.File("big.erl").c_str(), &r));
  EXPECT_FALSE(r.Complete);
  EXPECT_EQ(r.Voxels[0], 255);
  EXPECT_EQ(r.Voxels[9], 255);
  EXPECT_EQ(r.Voxels[18], 0);
}

// ---------------------------------------------------------------------------
// Loading (polygonised by the voxel volume)

TEST(ErlLoad, BoxComesBackClosedWithItsColours) {
  ErlScene s;
  SceneSlotsBind(&Scene);
  PatternTexture(0, 4, 4, 255);  // slot 0 taken: the colours go to slot 1
  CObject3D* box = s.Box({-1, -1, -1}, {1, 2, 1.5f}, false, 1);
  for (int i = 0; i < box->nFaces; ++i) box->Faces[i].nT = 0;
  TempDir dir;
  // At n = 96 the smoothed box stays inside the cells' reach (trunc(94 / 2.5)
  // cells of 2.5 voxels); at small n the last cell stops within the blur.
  ASSERT_TRUE(DUMP_ERL(dir.File("box.erl").c_str(), 96));
  s.Clear();
  CObject3D* o = LOAD_ERL(dir.File("box.erl").c_str());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(ERL_REZ, 96);
  ASSERT_GT(o->nFaces, 0);
  const IsoClosedCheck closed = IsoCheckClosed(*o);
  EXPECT_TRUE(closed.closed);
  EXPECT_EQ(closed.euler, std::vector<int>{2});
  // Near the written box in the world: corners minus the blur, plus the
  // reader's n against the writer's n - 1.
  o->Calculate();
  CVector lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Calc;
    lo.Init(fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z));
    hi.Init(fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z));
  }
  const float expected[6] = {-1, -1, -1, 1, 2, 1.5f}, got[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
  for (int a = 0; a < 6; ++a) EXPECT_NEAR(got[a], expected[a], 0.15f) << a;
  // The colours in a texture of their own, on every face; marks cleared.
  const int slot = o->Faces[0].nT;
  EXPECT_EQ(slot, 1);
  EXPECT_TRUE(Scene.Textures[slot].Present);
  EXPECT_GE(Scene.Textures[slot].Width, 64);
  for (int i = 0; i < o->nFaces; ++i) {
    ASSERT_EQ(o->Faces[i].nT, slot);
    ASSERT_EQ(o->Faces[i].nL, 0);
  }
  for (int i = 0; i < o->nVertices; ++i) ASSERT_EQ(o->Vertices[i].tag, 0);
  DeleteObject(o);
}

TEST(ErlLoad, VersionOneOneUsesSlotZero) {
  TempDir dir;
  // n = 8, one 6 x 6 column block from level 1 to 6.
  std::vector<unsigned char> rec;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) {
      const bool in = x >= 1 && x <= 6 && y >= 1 && y <= 6;
      rec.insert(rec.end(), {(unsigned char)(in ? 2 : 0), 0});
      if (in) rec.insert(rec.end(), {1, 0, 6, 0});
    }
  WriteBytes(dir.File("v11.erl"), ErlFile(11, 8, rec));
  DIVISION_ERL = 100;
  CObject3D* o = LOAD_ERL(dir.File("v11.erl").c_str());
  DIVISION_ERL = 250;
  ASSERT_NE(o, nullptr);
  ASSERT_GT(o->nFaces, 0);
  for (int i = 0; i < o->nFaces; ++i) ASSERT_EQ(o->Faces[i].nT, 0);
  DeleteObject(o);
}

}  // namespace
