// The voxel surface rebuild: the smoothing weights and the vote against numpy
// transcriptions (tests/fixtures/remesh/voxels.py), the ray casting on cubes,
// nested shells and a sheet, and the rebuilt surfaces with their colours.
#include "modelling/scene/remodelize.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/hostwindows.h"  // POK_INFO_Text
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/mapping/precalc.h"
#include "modelling/transfer/grid3d.h"       // RAYON_MINIMAL_COLLIDE_REMODEL
#include "modelling/transfer/projection.h"   // RemapProcessorCount
#include "scene/qel.h"
#include "scene_tables.h"

namespace remodelize_test {

std::vector<unsigned char> Hex(const char* s) {
  std::vector<unsigned char> out;
  for (; s[0] && s[1]; s += 2) out.push_back((unsigned char)std::stoi(std::string(s, 2), nullptr, 16));
  return out;
}

void ExpectNear(const CVector& a, const CVector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}

size_t At(int n, int x, int y, int z) { return (size_t)x + (size_t)n * y + (size_t)n * n * z; }

TEST(VoxelSmooth, WeightsOfOneVoxelAndAPatternMatchNumpy) {
  std::vector<unsigned char> one(125, 0), out(125, 7);
  one[At(5, 2, 2, 2)] = 255;
  VoxelSmooth(one.data(), out.data(), 5);
  // 255 w / 12.5865: centre 5, faces 0.5, edges 1 - sqrt(2)/2, corners 1 - sqrt(3)/2, 0 beyond.
  EXPECT_EQ(out[At(5, 2, 2, 2)], 101);
  EXPECT_EQ(out[At(5, 3, 2, 2)], 10);
  EXPECT_EQ(out[At(5, 2, 1, 2)], 10);
  EXPECT_EQ(out[At(5, 3, 3, 2)], 5);
  EXPECT_EQ(out[At(5, 1, 3, 3)], 2);
  EXPECT_EQ(out[At(5, 4, 2, 2)], 0);
  EXPECT_EQ(out[At(5, 0, 0, 0)], 0);

  std::vector<unsigned char> pattern(216), smoothed(216);
  for (int z = 0; z < 6; ++z)
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) pattern[At(6, x, y, z)] = (x * 7 + y * 3 + z * 5) % 4 == 0 ? 255 : 0;
  VoxelSmooth(pattern.data(), smoothed.data(), 6);
  const std::vector<unsigned char> want = Hex(
      "71160b1677161617197d23110b197d23170c167d23171971772317197d2116110c712111217d191723777d292329882319232988291717"
      "298829231923882923297d772317197d2111237d19171623882923297d7d2923298823192329882917172988292319167d231719710c17"
      "237d190b17298829231923882923297d7d29232988231923298829170b197d23170c711917237d1619232988291717298829231923882923"
      "297d7d29232988231617197d23111e710c112171711917237d160c17237d190b11237d191716217d1917237771160b167716");
  EXPECT_EQ(smoothed, want);
}

TEST(VoxelVote, TwoVotesFillOneFollowsTheCellBelow) {
  const struct {
    const char* name;
    int a, b, c;     // the three grids at cell (1, 1, 1)
    int below;       // the merged cell (1, 0, 1): its three votes
    int want;
  } cases[] = {
      {"three", 255, 255, 255, 0, 255}, {"two", 0, 255, 255, 0, 255}, {"none", 0, 0, 0, 3, 0},
      {"one, below inside", 0, 255, 0, 2, 255}, {"one, below outside", 0, 255, 0, 1, 0},
      {"one in z, below inside", 255, 0, 0, 3, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> g1(27, 0), g2(27, 0), g3(27, 0);
    g1[At(3, 1, 1, 1)] = (unsigned char)c.a, g2[At(3, 1, 1, 1)] = (unsigned char)c.b;
    g3[At(3, 1, 1, 1)] = (unsigned char)c.c;
    for (int k = 0; k < c.below; ++k) (k == 0 ? g1 : k == 1 ? g2 : g3)[At(3, 1, 0, 1)] = 255;
    VoxelVote(g1.data(), g2.data(), g3.data(), 3);
    EXPECT_EQ(g1[At(3, 1, 1, 1)], c.want);
    EXPECT_EQ(g1[At(3, 1, 0, 1)], c.below >= 2 ? 255 : 0);
  }
}

// Box, margins and spacing as the rebuild makes them.
struct Lattice {
  int n;
  CVector lo, hi;
  float c[3];
  std::vector<unsigned char> g1, g2, g3;
  int flag = -1;

  Lattice(CObject3D* o, int n_) : n(n_), g1((size_t)n_ * n_ * n_), g2(g1), g3(g1) {
    const float r = o->CalculateRadius();
    Box(o, lo, hi);
    lo = lo - CVector{0.2f * r, 0.2f * r, 0.2f * r};
    hi = hi + CVector{0.2f * r, 0.2f * r, 0.2f * r};
    for (int a = 0; a < 3; ++a) c[a] = ((&hi.x)[a] - (&lo.x)[a]) / (float)(n - 1);
    RAYON_MINIMAL_COLLIDE_REMODEL = 0.01f * r;
    o->SetFaces();
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc = o->Vertices[i].Stok;
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].NormCalc = o->Faces[i].Norm;
    PrecalcDistFaces(o);
    flag = CalculateMergedVoxel(o, n, g1.data(), g2.data(), g3.data(), lo, c[0], c[1], c[2], hi);
  }
  int Cell(int axis, float t) const {
    return (int)((t - (&lo.x)[axis]) * (float)n / ((&hi.x)[axis] - (&lo.x)[axis]));
  }
};

int Count(const std::vector<unsigned char>& g) {
  int k = 0;
  for (unsigned char v : g) k += v == 255;
  return k;
}

void Invert(CObject3D& o) {
  for (int i = 0; i < o.nFaces; ++i) ReverseCorners(o.Faces[i]);
  o.SetFaces();
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].Norm = WindingNormal(o, o.Faces[i]);
}

class VoxelRays : public ::testing::Test {
 protected:
  void SetUp() override { kept = RAYON_MINIMAL_COLLIDE_REMODEL; }
  void TearDown() override { RAYON_MINIMAL_COLLIDE_REMODEL = kept; }
  float kept = 0;
};

TEST_F(VoxelRays, CubeFillsAlongEveryAxisAsNumpySays) {
  for (const bool inward : {false, true}) {
    SCOPED_TRACE(inward ? "inward" : "outward");
    Obj cube;
    BuildCubeOutward(cube, -1, 1);
    if (inward) Invert(cube);
    Lattice l(&cube, 10);
    // The pairs fill whichever way the faces turn; only the flag tells.
    EXPECT_EQ(l.flag, inward ? 0 : 1);
    // numpy: 6 x 6 rays inside the cube, cells 1 to 7 of each.
    EXPECT_EQ(Count(l.g1), 252);
    EXPECT_EQ(Count(l.g2), 252);
    EXPECT_EQ(Count(l.g3), 252);
    EXPECT_EQ(l.g1[At(10, 4, 5, 1)], 255);
    EXPECT_EQ(l.g1[At(10, 4, 5, 7)], 255);
    EXPECT_EQ(l.g1[At(10, 4, 5, 8)], 0);
    EXPECT_EQ(l.g2[At(10, 7, 4, 5)], 255);
    EXPECT_EQ(l.g3[At(10, 4, 1, 5)], 255);
  }
}

TEST_F(VoxelRays, NestedShellsFillTheInnerIntervalOnly) {
  Obj shells, inner;
  BuildCubeOutward(shells, -1, 1);
  BuildCubeOutward(inner, -0.5f, 0.5f);
  shells.Add(&inner);
  Lattice l(&shells, 11);
  // The ray at x index 6, y index 5 crosses both shells: -, -, +, +.
  std::vector<int> filled;
  for (int k = 0; k < 11; ++k)
    if (l.g1[At(11, 6, 5, k)] == 255) filled.push_back(k);
  EXPECT_EQ(filled, (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(l.Cell(2, -0.5f), 3);
  EXPECT_EQ(l.Cell(2, 0.5f), 7);
}

TEST_F(VoxelRays, OneSheetGivesASlabOneFacePerimeterThick) {
  Obj sheet;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(20, p, t, 0.1f);  // y = 0, legs 0.1
  Build(sheet, p, t);
  ASSERT_LT(sheet.Faces[0].Norm.y, -0.99f);
  Lattice l(&sheet, 51);
  // The way out lies one perimeter behind the face, against its normal -y.
  const float perimeter = 0.2f + 0.1f * sqrtf(2.0f);
  const int bottom = l.Cell(1, 0.0f), top = l.Cell(1, perimeter);
  int columns = 0;
  for (int z = 0; z < 51; ++z)
    for (int x = 0; x < 51; ++x) {
      std::vector<int> filled;
      for (int y = 0; y < 51; ++y)
        if (l.g3[At(51, x, y, z)] == 255) filled.push_back(y);
      if (filled.empty()) continue;
      ++columns;
      ASSERT_EQ(filled.front(), bottom) << x << " " << z;
      ASSERT_EQ(filled.back(), top - 1) << x << " " << z;
      ASSERT_EQ((int)filled.size(), top - bottom);
    }
  EXPECT_GT(columns, 800);  // of the 32 x 32 rays over the sheet, those off its edges
  EXPECT_EQ(Count(l.g1), 0);  // rays in the sheet's plane meet nothing
}

TEST_F(VoxelRays, ARayKeepsItsFirstHitsInFaceOrder) {
  // 8,192 thin layers, then (or before them) one pair far below that fills the
  // lowest cells of the middle z ray: beyond the first 8,192 hits it is ignored.
  for (const bool pairFirst : {true, false}) {
    SCOPED_TRACE(pairFirst ? "pair first" : "pair last");
    Obj stack;
    std::vector<CVector> p;
    std::vector<Tri> t;
    auto layer = [&](float z, bool up) {
      const int b = (int)p.size();
      p.insert(p.end(), {{-1, -1, z}, {1, -1, z}, {0, 2, z}});
      if (up) t.push_back({b, b + 2, b + 1});
      else t.push_back({b, b + 1, b + 2});
    };
    auto pair = [&] { layer(-30, false), layer(-1, true); };
    if (pairFirst) pair();
    for (int k = 0; k < VOXEL_RAY_HITS; ++k) layer(0.001f * k, k % 2 == 1);
    if (!pairFirst) pair();
    Build(stack, p, t);
    ASSERT_GT(stack.Faces[1].Norm.z, 0);
    Lattice l(&stack, 3);
    EXPECT_EQ(l.g1[At(3, 1, 1, 0)], pairFirst ? 255 : 0);
    EXPECT_EQ(l.g1[At(3, 1, 1, 1)], pairFirst ? 255 : 0);
    EXPECT_EQ(l.g1[At(3, 1, 1, 2)], 0);
  }
}

// Every vertex of o between lo and hi on every axis.
void ExpectBoxWithin(CObject3D* o, float lo, float hi) {
  CVector a, b;
  Box(o, a, b);
  for (int k = 0; k < 3; ++k) {
    EXPECT_LE((&a.x)[k], -1.0f);
    EXPECT_GE((&a.x)[k], lo);
    EXPECT_GE((&b.x)[k], 1.0f);
    EXPECT_LE((&b.x)[k], hi);
  }
}

class VoxelSurfaces : public SlotSceneTest {
 protected:
  void SetUp() override {
    SlotSceneTest::SetUp();
    kept = RAYON_MINIMAL_COLLIDE_REMODEL;
    keptCores = RemapProcessorCount;
    keptPass = REMAP_CLOSE_TO_CLOSE;
  }
  void TearDown() override {
    RAYON_MINIMAL_COLLIDE_REMODEL = kept;
    RemapProcessorCount = keptCores;
    REMAP_CLOSE_TO_CLOSE = keptPass;
    SlotSceneTest::TearDown();
  }
  // The cube [-1, 1]^3 named "scan" with texture 1 and a planar mapping.
  static void Scan(CObject3D& cube, int status, bool inward) {
    BuildCubeOutward(cube, -1, 1);
    if (inward) Invert(cube);
    snprintf(cube.Name, OBJECT_NAME_SIZE, "scan");
    cube.Status = status;
    cube.Coo = CVector{3, 4, 5};
    cube.Rot = CVector{0, 90, 0};
    for (int i = 0; i < cube.nFaces; ++i) {
      CFace& f = cube.Faces[i];
      f.nT = 1;
      CVector2* m[3] = {&f.mp0, &f.mp1, &f.mp2};
      const int c[3] = {f.v0, f.v1, f.v2};
      for (int k = 0; k < 3; ++k)
        m[k]->x = 0.5f + 0.25f * cube.Vertices[c[k]].Stok.x, m[k]->y = 0.5f + 0.25f * cube.Vertices[c[k]].Stok.y;
    }
    for (int i = 0; i < cube.nVertices; ++i) {
      CVertex& v = cube.Vertices[i];
      v.Map.Init(0.5f + 0.25f * v.Stok.x, 0.5f + 0.25f * v.Stok.y);
    }
  }
  float kept = 0;
  int (*keptCores)() = nullptr;
  int keptPass = 1;
};

TEST_F(VoxelSurfaces, CubeRebuildsClosedAndTurnedByItsKind) {
  const struct {
    int status;
    bool inward;
    bool outward;  // the result's faces
  } cases[] = {{0, false, true}, {0, true, false}, {1, false, false}, {1, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + (c.inward ? " inward" : " outward"));
    Obj cube;
    Scan(cube, c.status, c.inward);
    CObject3D* r = VoxelVolum(&cube, 0);
    ASSERT_NE(r, nullptr);
    ExpectClosedByPosition(*r);
    EXPECT_EQ(Volume(*r) > 0, c.outward) << Volume(*r);
    const float voxel = (2.0f + 0.4f * sqrtf(3.0f)) / 50.0f;
    ExpectBoxWithin(r, -1.0f - 3 * voxel, 1.0f + 3 * voxel);
    EXPECT_STREQ(r->Name, "scan");
    ExpectNear(r->Coo, CVector{3, 4, 5});
    ExpectNear(r->Rot, CVector{0, 90, 0});
    EXPECT_EQ(r->Status, c.status);
    EXPECT_EQ(r->Modified, 1);
    for (int i = 0; i < r->nFaces; ++i) ASSERT_EQ(r->Faces[i].nT, 1);
    DeleteObject(r);
  }
}

TEST_F(VoxelSurfaces, RefusalsGiveNoObject) {
  Obj cube, empty;
  Scan(cube, 0, false);
  EXPECT_EQ(VoxelVolum(&cube, 4), nullptr);
  EXPECT_EQ(VoxelVolum(&cube, -1), nullptr);
  EXPECT_EQ(ReModelizeObjectSurface(&cube, 0, 2), nullptr);
  EXPECT_EQ(ReModelizeObjectSurface(&empty, 0, 1), nullptr);
  EXPECT_EQ(ReModelizeObjectSurface(nullptr, 0, 0), nullptr);
}

TEST_F(VoxelSurfaces, ColourModeBakesANewSlotOrSaysItFailed) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "full table" : "free slots");
    FreeTextureSlots();
    for (int s = 0; s < (full ? SCENE_SLOTS : 2); ++s) PatternTexture(s, 4, 4, 255);
    POK_INFO_Text[0] = 0;
    Obj cube;
    Scan(cube, 0, false);
    CObject3D* r = ReModelizeObjectSurface(&cube, 0, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->nFaces, 0);
    EXPECT_STREQ(POK_INFO_Text, full ? "Object is obsolete with this triangulation" : "");
    EXPECT_EQ(r->Faces[0].nT, full ? 1 : 2);
    EXPECT_STREQ(r->Name, "scan");
    DeleteObject(r);
  }
}

// The remap's workers, for the thread sanitizer.
class RemeshThreadsSurface : public VoxelSurfaces {};

TEST_F(RemeshThreadsSurface, TextureRemapKeepsTheSlotAndMapsFromTheSource) {
  for (const int cores : {1, 4}) {
    SCOPED_TRACE(cores);
    static int count;
    count = cores;
    RemapProcessorCount = [] { return count; };
    REMAP_CLOSE_TO_CLOSE = 1;
    RAYON_MINIMAL_COLLIDE_REMODEL = 0.25f;
    Obj cube;
    Scan(cube, 0, false);
    CObject3D* r = ReModelizeObjectSurface(&cube, 0, 0);
    ASSERT_NE(r, nullptr);
    ExpectClosedByPosition(*r);
    EXPECT_GT(Volume(*r), 0);
    EXPECT_EQ(REMAP_CLOSE_TO_CLOSE, 1);
    EXPECT_FLOAT_EQ(RAYON_MINIMAL_COLLIDE_REMODEL, 0.1f * sqrtf(3.0f));
    // The source maps x, y of [-1, 1] to [0.25, 0.75]: nearly every corner of
    // the surface takes the mapping of the cube's point nearest to it.
    int matching = 0;
    for (int i = 0; i < r->nFaces; ++i) {
      const CFace& f = r->Faces[i];
      ASSERT_EQ(f.nT, 1);
      const CVector2* m[3] = {&f.mp0, &f.mp1, &f.mp2};
      const int c[3] = {f.v0, f.v1, f.v2};
      bool near = true;
      for (int k = 0; k < 3; ++k) {
        const CVector& p = r->Vertices[c[k]].Stok;
        const float x = std::max(-1.0f, std::min(1.0f, p.x)), y = std::max(-1.0f, std::min(1.0f, p.y));
        near = near && fabsf(m[k]->x - (0.5f + 0.25f * x)) < 0.03f && fabsf(m[k]->y - (0.5f + 0.25f * y)) < 0.03f;
      }
      matching += near;
    }
    EXPECT_GT(matching, r->nFaces * 99 / 100) << r->nFaces;
    // The source stays as it was (its undo record keeps it): marks, centres, places.
    for (int i = 0; i < cube.nFaces; ++i) {
      EXPECT_EQ(cube.Faces[i].tag, 0);
      EXPECT_EQ(cube.Faces[i].Center.x, 0.0f);
    }
    DeleteObject(r);
  }
}

TEST(VoxelTexture, SphericalTexelsOfTheAxes) {
  const struct {
    CVector p;
    int column, row;
  } cases[] = {
      {{0, 0, 1}, 0, 8}, {{1, 0, 0}, 4, 8}, {{0, 0, -1}, 8, 8}, {{-1, 0, 0}, 12, 8}, {{0, 1, 0}, 12, 0},
      {{0, -1, 0}, 12, 0}, {{2, 0, 2}, 2, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.x) + " " + std::to_string(c.p.y) + " " + std::to_string(c.p.z));
    int column = -1, row = -1;
    SphericalTexel(c.p, 16, &column, &row);
    EXPECT_EQ(column, c.column);
    if (c.p.y == 0) EXPECT_EQ(row, c.row);
    if (c.p.y > 0) EXPECT_EQ(row, 0);  // v = 1 wraps to row 0
  }
}

TEST(VoxelTexture, HolesTakeAFilledNeighbourAndTheRestTurnWhite) {
  const int W = 32;
  std::vector<unsigned char> t((size_t)W * W * 4, 0);
  auto px = [&](int x, int y) { return &t[4 * ((size_t)y * W + x)]; };
  const unsigned char red[4] = {200, 10, 20, 255};
  memcpy(px(5, 5), red, 4);
  FillTextureHoles(t.data(), W);
  // tests/fixtures/remesh/holes.py: the border and the texels with x + y < 6
  // stay white, every other texel takes the red.
  for (int y = 0; y < W; ++y)
    for (int x = 0; x < W; ++x) {
      const bool white = x == 0 || y == 0 || x == W - 1 || y == W - 1 || x + y < 6;
      const unsigned char* p = px(x, y);
      ASSERT_EQ(std::vector<int>({p[0], p[1], p[2]}), white ? std::vector<int>({255, 255, 255})
                                                            : std::vector<int>({200, 10, 20}))
          << x << " " << y;
    }
  for (int i = 0; i < W * W; ++i) ASSERT_EQ(t[4 * (size_t)i + 3], 255);
}

TEST(VoxelVoteTwo, OneScanIsOutsideTwoAreInside) {
  for (int votes = 0; votes <= 3; ++votes) {
    SCOPED_TRACE(votes);
    std::vector<unsigned char> g1(8, 0), g2(8, 0), g3(8, 0);
    for (int k = 0; k < votes; ++k) (k == 0 ? g2 : k == 1 ? g3 : g1)[3] = 255;
    VoxelVoteTwo(g1.data(), g2.data(), g3.data(), 2);
    EXPECT_EQ(g1[3], votes >= 2 ? 255 : 0);
    EXPECT_EQ(g1[2], 0);
  }
}

TEST_F(VoxelSurfaces, VoxelRemeshBakesASphericalTextureOfFourWidths) {
  const struct {
    int status;
    bool inward, outward;
  } cases[] = {{0, false, true}, {0, true, false}, {1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + (c.inward ? " inward" : " outward"));
    FreeTextureSlots();
    PatternTexture(0, 4, 4, 255);
    PatternTexture(1, 4, 4, 255);
    Obj cube;
    Scan(cube, c.status, c.inward);
    CObject3D* r = ReModelizeObject(&cube, 0);
    ASSERT_NE(r, nullptr);
    ExpectClosedByPosition(*r);
    EXPECT_EQ(Volume(*r) > 0, c.outward) << Volume(*r);
    EXPECT_STREQ(r->Name, "scan");
    for (int i = 0; i < r->nFaces; ++i) ASSERT_EQ(r->Faces[i].nT, 2);
    EXPECT_TRUE(Scene.Textures[2].Present);
    DeleteObject(r);
  }
  // Level 1: 4 x 32 texels a side (the slots keep at least 128).
  FreeTextureSlots();
  PatternTexture(0, 4, 4, 255);
  Obj level1;
  Scan(level1, 0, false);
  CObject3D* r = ReModelizeObject(&level1, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Faces[0].nT, 1);
  EXPECT_EQ(Scene.Textures[1].Width, 128);
  EXPECT_EQ(Scene.Textures[1].Height, 128);
  DeleteObject(r);
  EXPECT_EQ(ReModelizeObject(nullptr, 0), nullptr);
  Obj cube;
  Scan(cube, 0, false);
  EXPECT_EQ(ReModelizeObject(&cube, 4), nullptr);
}

TEST_F(VoxelSurfaces, VoxelRemeshWithoutAFreeSlotKeepsTheSourceTexture) {
  for (int s = 0; s < SCENE_SLOTS; ++s) PatternTexture(s, 4, 4, 255);
  Obj cube;
  Scan(cube, 0, false);
  CObject3D* r = ReModelizeObject(&cube, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(POK_INFO_Text, "Can not insert a new texture.");
  EXPECT_GT(r->nFaces, 0);
  for (int i = 0; i < r->nFaces; ++i) ASSERT_EQ(r->Faces[i].nT, 1);
  DeleteObject(r);
}

TEST_F(VoxelSurfaces, ReducedRebuildTakesTheSourceMappingAlongTheNormals) {
  for (const int status : {0, 1}) {
    SCOPED_TRACE(status);
    Obj cube;
    Scan(cube, status, false);
    CObject3D* r = ReModelizeObjectTest(&cube, 0);
    ASSERT_NE(r, nullptr);
    ExpectClosedByPosition(*r);
    EXPECT_NEAR(r->Coo.x, 0.0f, 0.05f);
    CVector mean{0, 0, 0};
    int near = 0;
    for (int i = 0; i < r->nVertices; ++i) {
      const CVertex& v = r->Vertices[i];
      mean = mean + v.Stok;
      const CVector p = v.Stok + r->Coo;
      const float x = std::max(-1.0f, std::min(1.0f, p.x)), y = std::max(-1.0f, std::min(1.0f, p.y));
      near += fabsf(v.Map.x - (0.5f + 0.25f * x)) < 0.05f && fabsf(v.Map.y - (0.5f + 0.25f * y)) < 0.05f;
    }
    mean = mean * (1.0f / (float)r->nVertices);
    ExpectNear(mean, CVector{0, 0, 0});
    EXPECT_GT(near, r->nVertices * 9 / 10) << r->nVertices;
    for (int i = 0; i < r->nFaces; ++i) ASSERT_EQ(r->Faces[i].nT, 1);
    DeleteObject(r);
  }
  Obj cube;
  Scan(cube, 0, false);
  EXPECT_EQ(ReModelizeObjectTest(&cube, 7), nullptr);
}

TEST(ScanCleanUp, SuppressRedondantKeepsOneOfEachOverlap) {
  const struct {
    const char* name;
    int copies;     // of the cube [-1, 1]^3
    bool patch;     // a second, overlapping square in the plane of one side
    int kept;
  } cases[] = {
      {"one cube keeps its opposite sides", 1, false, 12},
      {"two coincident cubes keep one", 2, false, 12},
      {"an overlapping patch in a side goes", 1, true, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    BuildCubeOutward(o, -1, 1);
    for (int k = 1; k < c.copies; ++k) {
      Obj more;
      BuildCubeOutward(more, -1, 1);
      o.Add(&more);
    }
    if (c.patch) {
      // The z = -1 side, shifted by a quarter: it overlaps the side's faces.
      Obj patch;
      Build(patch, {{-0.5f, -0.5f, -1}, {0.5f, -0.5f, -1}, {0.5f, 0.5f, -1}}, {{0, 1, 2}});
      if (patch.Faces[0].Norm.z > 0) {
        ReverseCorners(patch.Faces[0]);
        patch.SetFaces();
        patch.Faces[0].Norm = WindingNormal(patch, patch.Faces[0]);
      }
      o.Add(&patch);
    }
    snprintf(o.Name, OBJECT_NAME_SIZE, "scan");
    CObject3D* r = SuppressRedondant(&o);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nFaces, c.kept);
    EXPECT_STREQ(r->Name, "scan");
    if (c.copies == 1) ExpectClosedByPosition(*r);
    DeleteObject(r);
  }
  Obj bare;
  bare.Init(2, 0);
  CObject3D* copy = SuppressRedondant(&bare);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->nVertices, 2);
  EXPECT_EQ(copy->nFaces, 0);
  DeleteObject(copy);
}

TEST(ScanCleanUp, CleanNaNVerticesMarksOnlyNaN) {
  const float inf = INFINITY, nan = NAN;
  const struct {
    CVector p;
    int tag;
  } cases[] = {{{0, 1, 2}, 1}, {{inf, 0, 0}, 1}, {{0, -inf, 0}, 1}, {{nan, 0, 0}, 0}, {{0, 0, nan}, 0}};
  Obj o;
  o.Init(5, 0);
  for (int i = 0; i < 5; ++i) o.Vertices[i].Stok = cases[i].p, o.Vertices[i].tag = 7;
  CleanNaNVertices(&o);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(o.Vertices[i].tag, cases[i].tag) << i;
  EXPECT_EQ(o.nVertices, 5);
}

}  // namespace remodelize_test
