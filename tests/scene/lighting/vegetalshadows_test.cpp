// Vegetal shadow maps drawn from hand-built trees, and the day-light tests
// that read them.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../../fixtures/vegetal/leaf_map.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/vertexbuffer.h"
#include "scene/lighting/calculate.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "../scene_fixture.h"
#include "world/vegetal.h"

namespace {

class VegetalShadowTest : public RenderedSceneTest {
 protected:
  CVegetal tree;
  CVegetalParams params{};
  CObject3D* leaves = nullptr;
  unsigned char* record = nullptr;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    params.levels = 1;
    params.leafSize = 1.0f;
    tree.params = &params;
    tree.boxFlag = 1;  // the box is not read here
    record = (unsigned char*)calloc(28, 4);
    SetVegetalRecordFloat(record, 9, 2.0f);
    SetVegetalRecordInt(record, 19, -1);  // leaf texture: none
    q->Vegetals[0] = VegetalPair{&tree, &tree};
    q->VegetalData[0] = record;
    q->nbVegetals = 1;
    q->VegetalFullShadowMaps = 0;
    q->VegetalShadowQuality = 1;
    q->DayLightVector = CVector{0, -1, 0};
  }
  void TearDown() override {
    q->ShadowMapsVegetalsKill();
    q->Vegetals[0] = VegetalPair{nullptr, nullptr};
    q->VegetalData[0] = nullptr;
    q->nbVegetals = 0;
    free(record);
    for (int l = 0; l < VEGETAL_LEVELS; ++l) Drop(l);
    q->SetLowPrecision();
    RenderedSceneTest::TearDown();
  }
  void Drop(int level) {
    if (!tree.objects[level]) return;
    tree.objects[level]->Free();
    delete tree.objects[level];
    tree.objects[level] = nullptr;
  }
  // Leaf quads (x0, z0, x1, z1, height) as mesh `level`; leaves box from its vertices.
  void Leaves(const int (*quads)[5], int n, int level = 1) {
    CObject3D* o = new CObject3D;
    o->Init(4 * n, 2 * n);
    tree.leavesMin = CVector{1e9f, 1e9f, 1e9f};
    tree.leavesMax = CVector{-1e9f, -1e9f, -1e9f};
    for (int k = 0; k < n; ++k) {
      const float x0 = (float)quads[k][0], z0 = (float)quads[k][1], x1 = (float)quads[k][2], z1 = (float)quads[k][3],
                  y = (float)quads[k][4];
      const CVector c[4] = {{x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}};
      const CVector2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
      for (int j = 0; j < 4; ++j) {
        o->Vertices[4 * k + j].Stok = c[j];
        o->Vertices[4 * k + j].Map = uv[j];
        CVector& lo = tree.leavesMin;
        CVector& hi = tree.leavesMax;
        lo = CVector{c[j].x < lo.x ? c[j].x : lo.x, c[j].y < lo.y ? c[j].y : lo.y, c[j].z < lo.z ? c[j].z : lo.z};
        hi = CVector{c[j].x > hi.x ? c[j].x : hi.x, c[j].y > hi.y ? c[j].y : hi.y, c[j].z > hi.z ? c[j].z : hi.z};
      }
      o->Faces[2 * k].Init(4 * k, 4 * k + 1, 4 * k + 2);
      o->Faces[2 * k + 1].Init(4 * k + 1, 4 * k + 3, 4 * k + 2);
    }
    Drop(level);
    tree.objects[level] = o;
    leaves = o;
  }
};

TEST_F(VegetalShadowTest, LeavesOnlyMapMatchesTheScreenMapping) {
  Leaves(kLeafQuads, 50);
  unsigned char plane[4] = {255, 255, 255, 255};
  unsigned char* map = q->PrecalcShadowMapVegetal(0, 64, 64, plane, 2, 2);
  ASSERT_NE(map, nullptr);
  int wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool covered = kLeafMap[y][x] == '#';
      if (covered != (map[y * 64 + x] > 128) || (!covered && map[y * 64 + x] != 0)) {
        if (++wrong < 5) ADD_FAILURE() << "pixel " << x << ", " << y << " reads " << (int)map[y * 64 + x];
      }
    }
  EXPECT_EQ(wrong, 0);
  free(map);
}

// Vertical quads (y0, z0, y1, z1) at x = 0, after `marks` vertices (y, z) that no face uses.
CObject3D* SideQuads(const float (*quads)[4], int n, const float (*marks)[2] = nullptr, int m = 0) {
  CObject3D* o = new CObject3D;
  o->Init(m + 4 * n, 2 * n);
  for (int k = 0; k < m; ++k) o->Vertices[k].Stok = CVector{0, marks[k][0], marks[k][1]};
  for (int k = 0; k < n; ++k) {
    const float y0 = quads[k][0], z0 = quads[k][1], y1 = quads[k][2], z1 = quads[k][3];
    const CVector c[4] = {{0, y0, z0}, {0, y1, z0}, {0, y0, z1}, {0, y1, z1}};
    const int v = m + 4 * k;
    for (int j = 0; j < 4; ++j) o->Vertices[v + j].Stok = c[j];
    o->Faces[2 * k].Init(v, v + 1, v + 2);
    o->Faces[2 * k + 1].Init(v + 1, v + 3, v + 2);
  }
  return o;
}

// The whole tree seen along the day light, offset so that the trunk's top
// vertex sits mid-screen, and stored with rows and columns exchanged.
TEST_F(VegetalShadowTest, WholeTreeMapMatchesTheViewMapping) {
  q->VegetalFullShadowMaps = 1;
  q->DayLightVector = CVector{1, 0, 0};
  const CVector savedUp = up;
  Init_WorldUp(0, -1, 0);  // the view's up, as the fixture assumes
  static const float marks[2][2] = {{32, 0}, {0, 32}};
  tree.objects[0] = SideQuads(&kTrunk, 1, marks, 2);
  tree.objects[1] = SideQuads(kTreeLeaves, 5);
  tree.tex[0] = 1, tree.tex[1] = 2;  // the trunk is drawn opaque
  unsigned char plane[4] = {255, 255, 255, 255};
  unsigned char* map = q->PrecalcShadowMapVegetal(0, 64, 64, plane, 2, 2);
  up = savedUp;
  ASSERT_NE(map, nullptr);
  int wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool covered = kTreeMap[y][x] == '#';
      if (covered != (map[y * 64 + x] > 128) || (!covered && map[y * 64 + x] != 0)) {
        if (++wrong < 5) ADD_FAILURE() << "pixel " << x << ", " << y << " reads " << (int)map[y * 64 + x];
      }
    }
  EXPECT_EQ(wrong, 0);
  free(map);
}

// Sizes from the quality and the description's size.
TEST_F(VegetalShadowTest, MapSizeFollowsQualityAndSize) {
  const struct {
    int quality;
    float size;
    int previous, s;
  } rows[] = {{-1, 3.0f, 64, 16}, {-1, 3.01f, 64, 32}, {0, 1.0f, 64, 32}, {0, 4.0f, 64, 64},
              {1, 3.0f, 64, 64},  {1, 9.0f, 64, 128}, {5, 1.0f, 64, 64}, {5, 9.0f, 16, 16}};
  for (const auto& r : rows) {
    q->VegetalShadowQuality = r.quality;
    EXPECT_EQ(q->VegetalShadowSize(r.size, r.previous), r.s) << r.quality << " " << r.size;
  }
}

// The edge cases of the map building.
TEST_F(VegetalShadowTest, MapsOfTheEdgeCases) {
  static const int one[1][5] = {{0, 0, 4, 4, 2}};
  const struct {
    const char* name;
    int vegetals, levels, quality;
    float leaf;
    int size;           // expected map size, 0 none
    int coveredCentre;  // expected byte at the map's centre, -1 unchecked
  } rows[] = {
      {"no vegetation", 0, 1, 1, 1.0f, 0, -1},
      {"no leaves", 1, 1, 1, 0.0f, 0, -1},
      {"level beyond the five textures", 1, 5, 1, 1.0f, 0, -1},
      {"quality 5 gives 64 for the first", 1, 1, 5, 1.0f, 64, 255},
      {"quality -1, size 2", 1, 1, -1, 1.0f, 16, 255},
      {"flat leaves without pixels are opaque", 1, 1, 0, 1.0f, 32, 255},
  };
  for (const auto& r : rows) {
    params.levels = r.levels;
    params.leafSize = r.leaf;
    q->nbVegetals = r.vegetals;
    q->VegetalShadowQuality = r.quality;
    Leaves(one, 1, r.levels < VEGETAL_LEVELS ? r.levels : 1);
    q->ShadowMapsVegetalsInit();
    EXPECT_EQ(q->VegetalShadowSizes[0], r.size) << r.name;
    EXPECT_EQ(q->VegetalShadowMaps[0] != nullptr, r.size > 0) << r.name;
    if (r.coveredCentre >= 0 && q->VegetalShadowMaps[0]) {
      const int s = r.size;
      EXPECT_EQ(q->VegetalShadowMaps[0][(s / 2) * s + s / 2], r.coveredCentre) << r.name;
      EXPECT_EQ(q->VegetalShadowMaps[0][s * s - 1], r.coveredCentre) << r.name << ": edge to edge";
    }
    q->nbVegetals = 1;
    q->ShadowMapsVegetalsKill();
    Drop(r.levels < VEGETAL_LEVELS ? r.levels : 1);
  }
}

// A mesh flat along x or z maps its zero extent to the middle of the screen.
TEST_F(VegetalShadowTest, ZeroExtentMapsToTheMiddle) {
  static const int line[1][5] = {{0, 0, 0, 8, 1}};  // no width in x
  Leaves(line, 1);
  unsigned char* map = q->PrecalcShadowMapVegetal(0, 16, 16, nullptr, 0, 0);
  ASSERT_NE(map, nullptr);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(map[k], 0) << k;  // a degenerate quad covers nothing, and nothing is NaN
  free(map);
}

// A 20 x 20 floor at y = 0 under the tree, stored facing down (exterior objects
// are inverted before they receive).
CObject3D* Floor(const char* name, int status, unsigned char ref) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Status = status;
  const CVector p[4] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  for (int i = 0; i < 4; ++i) {
    o->Vertices[i].Stok = o->Vertices[i].Calc = p[i];
    o->Vertices[i].Map = CVector2{{p[i].x}, {p[i].z}};
    o->Vertices[i].Norm = CVector{0, -1, 0};
  }
  o->Faces[0].Init(0, 2, 1);
  o->Faces[1].Init(0, 3, 2);
  for (int f = 0; f < 2; ++f) {
    o->Faces[f].Norm = o->Faces[f].NormCalc = CVector{0, -1, 0};
    o->Faces[f].ref = ref;
  }
  o->SetFaces();
  return o;
}

// Which exterior objects receive the vegetal shadows.
TEST_F(VegetalShadowTest, ShadowReceivers) {
  static const int leaf[1][5] = {{-2, -2, 2, 2, 3}};
  Leaves(leaf, 1);
  const struct {
    const char* name;
    const char* object;
    int status, vegetals;
    unsigned char ref;
    bool receives;
  } rows[] = {
      {"exterior floor", "floor", 2, 1, 0, true},
      {"named UNDERWATER", "UNDERWATER", 2, 1, 0, false},
      {"status 0", "floor", 0, 1, 0, false},
      {"status 1", "floor", 1, 1, 0, false},
      {"status 55", "floor", 55, 1, 0, false},
      {"faces of non-zero reference", "floor", 2, 1, 7, false},
      {"no vegetation", "floor", 2, 0, 0, false},
  };
  for (const auto& r : rows) {
    CObject3D* o = Floor(r.object, r.status, r.ref);
    q->World[0] = o;
    q->nbWorld = 1;
    q->nbVegetals = r.vegetals;
    q->ShadowMapsVegetalsInit();
    EXPECT_EQ(q->VegetalShadowVB[0] != nullptr, r.receives) << r.name;
    if (r.receives && q->VegetalShadowVB[0]) EXPECT_GT(q->VegetalShadowVB[0]->index_count, 0) << r.name;
    EXPECT_EQ(q->VegetalShadowMaps[0] != nullptr, r.vegetals > 0) << r.name;
    q->nbVegetals = 1;
    q->ShadowMapsVegetalsKill();
    q->World[0] = nullptr;
    q->nbWorld = 0;
    o->Free();
    delete o;
  }
}

// The calculation rebuilds the exterior floor's vegetal shadows, and the
// drawing of the shadow maps draws them, on one thread and on the pools.
TEST_F(VegetalShadowTest, CalculationBuildsTheShadowsTheDrawingShows) {
  static const int leaf[1][5] = {{-2, -2, 2, 2, 3}};
  Leaves(leaf, 1);
  for (int threads : {0, 1}) {
    SCOPED_TRACE(threads);
    CObject3D* o = Floor("floor", 2, 0);
    q->World[0] = o;
    q->nbWorld = 1;
    CalculationScene = q;
    THREADSCALC = threads;
    InitThreadProcessing();
    CalculationScene = &Scene;
    THREADSCALC = 1;
    ASSERT_NE(q->VegetalShadowVB[0], nullptr);
    EXPECT_GT(q->VegetalShadowVB[0]->index_count, 0);
    ASSERT_NE(q->VegetalShadowMaps[0], nullptr);
    o->InView = 1;
    q->vegetalDynamicShadows = 1;
    DuzodClearLog();
    q->DrawShadowMaps();
    q->vegetalDynamicShadows = 0;
    const DuzodCall* draw = DuzodFindCall("MTLDrawPrimitivesRangePass", 0);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(DuzodFindCall("MTLDrawPrimitivesRangePass", 1), nullptr);  // the floor's buffer alone
    q->ShadowMapsVegetalsKill();
    q->ReleaseWorldObjectBuffers(0);
    DeleteObject(q->WorldParts[0]);
    DeleteObject(q->WorldPartsB[0]);
    q->WorldParts[0] = q->WorldPartsB[0] = nullptr;
    q->World[0] = nullptr;
    q->nbWorld = 0;
    o->Free();
    delete o;
  }
}

TEST_F(VegetalShadowTest, ShadowTextureColour) {
  const unsigned char map[4] = {0, 128, 129, 255};
  const struct {
    const char* name;
    int bump;
    CRGBA ambient;
    unsigned char r, g, b;
  } rows[] = {
      {"bump on: white", 1, {0.2f, 0.3f, 0.4f, 1}, 255, 255, 255},
      {"ambient bytes, truncated", 0, {0.2f, 0.5f, 1.0f, 1}, 51, 127, 255},
      {"negative and above one", 0, {-0.5f, 2.0f, 0.0f, 1}, 0, 255, 0},
  };
  for (const auto& r : rows) {
    q->BumpMapsOn = r.bump;
    q->Ambient = r.ambient;
    unsigned char rgba[16];
    q->VegetalShadowTexture(rgba, map, 2);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(rgba[4 * k], r.r) << r.name;
      EXPECT_EQ(rgba[4 * k + 1], r.g) << r.name;
      EXPECT_EQ(rgba[4 * k + 2], r.b) << r.name;
      EXPECT_EQ(rgba[4 * k + 3], map[k]) << r.name;
    }
  }
  q->BumpMapsOn = 0;
}

TEST_F(VegetalShadowTest, AlphaPlaneOfAnImage) {
  char rgba[2 * 3 * 4];
  for (int k = 0; k < 24; ++k) rgba[k] = (char)(k * 10);
  int w = 0, h = 0;
  unsigned char* a = shadowmapalphatexture(&w, &h, rgba, 3, 2);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  const unsigned char expect[6] = {30, 70, 110, 150, 190, 230};
  EXPECT_EQ(memcmp(a, expect, 6), 0);
  free(a);
  EXPECT_EQ(shadowmapalphatexture(&w, &h, nullptr, 3, 2), nullptr);
}

// The day-light tests on the map of a crown of one 4 x 4 leaf over (0..4, 2, 0..4),
// at position (10, 0, 10): the crown plane is y = 2, the map square of side 2r = 6
// is centred on (10, 2, 10).
class VegetalShadowReadTest : public VegetalShadowTest {
 protected:
  unsigned char pixels[64 * 64];
  void SetUp() override {
    VegetalShadowTest::SetUp();
    static const int leaf[1][5] = {{0, 0, 4, 4, 2}};
    Leaves(leaf, 1);
    tree.leavesMin.y = 1.0f, tree.leavesMax.y = 3.0f;  // a crown 2 high around y = 2
    tree.position = CVector{10, 0, 10};
    memset(pixels, 0, sizeof pixels);
    q->VegetalShadowMaps[0] = pixels;
    q->VegetalShadowSizes[0] = 64;
  }
  void TearDown() override {
    q->VegetalShadowMaps[0] = nullptr;
    q->VegetalShadowSizes[0] = 0;
    VegetalShadowTest::TearDown();
  }
  // The map pixel a point (u, w) of the crown plane reads, in the plane's own axes.
  static void Axes(CVector& e0, CVector& e1) {
    CVector n{0, -1, 0};
    e0.Base(n, 0);
    e1.Base(n, 1);
  }
};

TEST_F(VegetalShadowReadTest, MapBytesAndEdges) {
  CVector e0, e1;
  Axes(e0, e1);
  const CVector c{10, 2, 10};
  // (u, w) on the crown plane; the point lies below it, inside the leaf box.
  const struct {
    const char* name;
    float u, w;
    int byte;
    int x, y;  // pixel given the byte, -1: none
    bool shadowed;
  } rows[] = {
      {"byte 129 shadows", 0.5f, 0.5f, 129, 37, 37, true},
      {"byte 128 does not", 0.5f, 0.5f, 128, 37, 37, false},
      {"empty pixel is lit", 0.5f, 0.5f, 0, 37, 37, false},
      {"u slightly below -3 reads column 0", -3.01f, 0.5f, 255, 0, 37, true},
      {"u just beyond 3 is outside", 3.01f, 0.5f, 255, 63, 37, false},
  };
  for (const auto& r : rows) {
    memset(pixels, 0, sizeof pixels);
    pixels[r.y * 64 + r.x] = (unsigned char)r.byte;
    CVector p = c + e0 * r.u + e1 * r.w;
    p.y = 1.5f;
    // The sun segment must cross the foliage box (x 10..14, z 10..14).
    tree.leavesMin.x = -5, tree.leavesMin.z = -5;
    EXPECT_EQ(q->ShadowedByVegetals(0, p, 3.0f), r.shadowed) << r.name;
  }
}

TEST_F(VegetalShadowReadTest, BoxAndDegenerateRays) {
  memset(pixels, 255, sizeof pixels);
  const struct {
    const char* name;
    CVector d, p;
    bool gruge, shadowed;
  } rows[] = {
      {"inside the box, below the crown plane", {0, -1, 0}, {11, 1.5f, 11}, true, true},
      {"inside the box, above the crown plane", {0, -1, 0}, {11, 2.5f, 11}, true, false},
      {"below the box", {0, -1, 0}, {11, -5, 11}, true, true},
      {"beside the box", {0, -1, 0}, {20, -5, 20}, false, false},
      {"segment ends on the top face's plane", {0, -1, 0}, {11, 3, 11}, false, false},
      {"zero day-light vector", {0, 0, 0}, {11, -5, 11}, false, false},
      {"slanted sun, crown plane crossed", {0.3f, -1, 0}, {12, 0, 11}, true, true},
  };
  for (const auto& r : rows) {
    q->DayLightVector = r.d;
    EXPECT_EQ(q->ShadowedByVegetalsGruge(0, r.p, 0.0f), r.gruge) << r.name;
    EXPECT_EQ(q->ShadowedByVegetals(0, r.p, 3.0f), r.shadowed) << r.name;
  }
  // A line from Q through the point that runs in the crown plane: a short sun
  // vector puts the point 1000 |D| above the crown centre.
  tree.leavesMin.y = 0.0f, tree.leavesMax.y = 3.0f;
  q->DayLightVector = CVector{0, -0.001f, 0};
  EXPECT_TRUE(q->ShadowedByVegetalsGruge(0, CVector{11, 2.5f, 11}, 0.0f)) << "parallel: the box is crossed";
  EXPECT_FALSE(q->ShadowedByVegetals(0, CVector{11, 2.5f, 11}, 3.0f)) << "parallel to the crown plane";
  tree.leavesMin.y = 1.0f, tree.leavesMax.y = 3.0f;
  q->DayLightVector = CVector{0, -1, 0};
  params.leafSize = 0.0f;
  EXPECT_FALSE(q->ShadowedByVegetalsGruge(0, CVector{11, -5, 11}, 0.0f)) << "no leaves";
  params.leafSize = 1.0f;
  q->VegetalShadowSizes[0] = 0;
  EXPECT_FALSE(q->ShadowedByVegetals(0, CVector{11, -5, 11}, 3.0f)) << "no map";
  EXPECT_TRUE(q->ShadowedByVegetalsGruge(0, CVector{11, -5, 11}, 0.0f)) << "the box alone";
  q->VegetalShadowSizes[0] = 64;
}

TEST(VegetalQuad, SegmentAgainstQuad) {
  const CVector p0{0, 0, 0}, p1{1, 0, 0}, p2{1, 1, 0}, p3{0, 1, 0}, n{0, 0, -1};
  const struct {
    const char* name;
    CVector a, b;
    bool hit;
  } rows[] = {
      {"through the middle", {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, true},
      {"on an edge", {1, 0.5f, -1}, {1, 0.5f, 1}, true},
      {"on a corner", {0, 0, -1}, {0, 0, 1}, true},
      {"beside", {1.1f, 0.5f, -1}, {1.1f, 0.5f, 1}, false},
      {"ends on the plane", {0.5f, 0.5f, -1}, {0.5f, 0.5f, 0}, false},
      {"both ends on one side", {0.5f, 0.5f, 1}, {0.5f, 0.5f, 2}, false},
  };
  for (const auto& r : rows) EXPECT_EQ(QEL::IntersectQuad(r.a, r.b, p0, p1, p2, p3, n), r.hit) << r.name;
}

bool AcceptAll(CVertexBuffer*, int, int, int) { return true; }
bool AcceptNone(CVertexBuffer*, int, int, int) { return false; }

TEST_F(VegetalShadowTest, InstallingTheDrawRangeFunction) {
  CContextEffectParameters context;
  q->vegetalShadowContext = &context;
  q->SetDynamicShadowsForVegetals(AcceptAll);
  EXPECT_EQ(q->vegetalDynamicShadows, 1);
  EXPECT_EQ(context.context_callback, &AcceptAll);
  q->SetDynamicShadowsForVegetals(AcceptNone);
  EXPECT_EQ(context.context_callback, &AcceptNone);
  q->SetDynamicShadowsForVegetals(nullptr);
  EXPECT_EQ(q->vegetalDynamicShadows, 0);
  EXPECT_EQ(context.context_callback, &AcceptNone) << "a null function keeps the old one";
  q->vegetalShadowContext = nullptr;
}

}  // namespace
