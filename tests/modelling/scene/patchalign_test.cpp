// The colour-edge alignment of a scan's patches: the edge map of a crop, the
// crop of a group, the edge points sampled on its faces (answers worked by
// hand), and patches carrying the same edge pulled a tenth of the way onto
// each other in the view plane.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "colour_patches.h"
#include "mesh_helpers.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/remodelize.h"
#include "scene_tables.h"

namespace patchalign_test {

class PatchAlign : public SlotSceneTest {
 protected:
  void SetUp() override {
    SlotSceneTest::SetUp();
    const std::vector<unsigned char> disc = DiscTexture(64);
    TextureSlot& t = Scene.Textures[0];
    t.Present = 1, t.Width = t.Height = 64;
    t.Pixels = (unsigned char*)malloc(disc.size());
    memcpy(t.Pixels, disc.data(), disc.size());
  }
};

TEST(ColourEdges, ClassChangesAlongRowsWithTransparentPixelsAsBright) {
  const unsigned char white[4] = {255, 255, 255, 255}, red[4] = {255, 0, 0, 255}, clear_red[4] = {255, 0, 0, 189};
  const unsigned char clear_white[4] = {255, 255, 255, 189}, solid_red[4] = {255, 0, 0, 190};
  const struct {
    const char* name;
    const unsigned char* a;
    const unsigned char* b;
    bool edge;
  } cases[] = {
      {"white then red", white, red, true},
      {"red then red", red, red, false},
      {"alpha 189 red is bright: next to white", clear_red, white, false},
      {"alpha 189 white next to alpha 189 red", clear_white, clear_red, false},
      {"alpha 189 red next to red", clear_red, red, true},
      {"alpha 190 red next to white", solid_red, white, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rows of three: a, b, a; then b, a, b. The last column never holds an edge.
    std::vector<unsigned char> rgba;
    for (const unsigned char* p : {c.a, c.b, c.a, c.b, c.a, c.b}) rgba.insert(rgba.end(), p, p + 4);
    std::vector<unsigned char> map(6, 7);
    ColourEdges(rgba.data(), 3, 2, map.data());
    const unsigned char e = c.edge ? 0xFF : 0;
    EXPECT_EQ(map, (std::vector<unsigned char>{e, e, 0, e, e, 0}));
  }
}

TEST_F(PatchAlign, CropOfAGroupCopiesTheTexelsUnderItsMappingBox) {
  PatternTexture(1, 16, 8, 255);
  Obj o;
  ColourPatches(o, {CVector{0, 0, 0}, CVector{5, 0, 0}}, 1);
  // The second patch maps [0.25, 0.75] x [0.5, 1] of slot 1.
  for (int i = 4; i < 8; ++i) {
    CVertex& v = o.Vertices[i];
    v.Map.Init(0.25f + 0.5f * v.Map.x, 0.5f + 0.5f * v.Map.y);
  }
  for (int f = 2; f < 4; ++f) o.Faces[f].nT = 1;
  EXPECT_EQ(TagGroupCloseToCloseObject(&o), 3);
  EXPECT_EQ(o.Faces[1].tag, 1);
  EXPECT_EQ(o.Faces[2].tag, 2);
  int w = 0, h = 0;
  unsigned char* crop = ptrExtract(&o, 2, &w, &h);
  ASSERT_NE(crop, nullptr);
  ASSERT_EQ(w, 8);
  ASSERT_EQ(h, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = crop + 4 * (y * w + x);
      EXPECT_EQ(p[0], 4 + x);
      EXPECT_EQ(p[1], 4 + y);
      EXPECT_EQ(p[2], 1);
    }
  free(crop);
  // Only the group's vertices are tagged, their Map2 the mapping within the box.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(o.Vertices[i].tag, i >= 4 ? 1 : 0) << i;
    if (i < 4) continue;
    EXPECT_NEAR(o.Vertices[i].Map2.x, (o.Vertices[i].Map.x - 0.25f) / 0.5f, 1e-6) << i;
    EXPECT_NEAR(o.Vertices[i].Map2.y, (o.Vertices[i].Map.y - 0.5f) / 0.5f, 1e-6) << i;
  }
}

TEST_F(PatchAlign, GroupsWithoutAReadableCropGiveNone) {
  const struct {
    const char* name;
    int group;
    float u0, u1;  // the mapping box along u of group 1
    short slot;
  } cases[] = {
      {"no face in the group", 3, 0, 1, 0},
      {"a negative slot", 1, 0, 1, -1},
      {"a slot without pixels", 1, 0, 1, 5},
      {"a box past u = 1", 1, 0.5f, 1.2f, 0},
      {"a box before u = 0", 1, -0.1f, 0.5f, 0},
      {"a box narrower than a texel", 1, 0.5f, 0.51f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    ColourPatches(o, {CVector{0, 0, 0}}, 1);
    for (int i = 0; i < 4; ++i) o.Vertices[i].Map.x = c.u0 + (c.u1 - c.u0) * o.Vertices[i].Map.x;
    for (int f = 0; f < 2; ++f) o.Faces[f].nT = c.slot;
    TagGroupCloseToCloseObject(&o);
    int w = -1, h = -1;
    EXPECT_EQ(ptrExtract(&o, c.group, &w, &h), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  }
}

TEST(EdgePoints, SampledOnTheFaceWhereTheMapIsSet) {
  // One face A (0, 0, 0), B (1, 0, 0), C (1, 1, 0) with Map2 (0, 0), (1, 0), (1, 1):
  // the sample (a, b) is at (a, a b, 0) and reads byte trunc(7 a) + 8 trunc(7 a b).
  Obj o;
  o.Init(3, 1);
  o.Vertices[0].Stok.Init(0, 0, 0), o.Vertices[1].Stok.Init(1, 0, 0), o.Vertices[2].Stok.Init(1, 1, 0);
  o.Vertices[0].Map2.Init(0, 0), o.Vertices[1].Map2.Init(1, 0), o.Vertices[2].Map2.Init(1, 1);
  o.Faces[0].Init(0, 1, 2);
  o.Faces[0].tag = 4;
  // w + h = 16: two steps each way (a, b in 0, 0.5, 1); column 3 set reaches a = 0.5 only.
  std::vector<unsigned char> map(64, 0);
  for (int y = 0; y < 8; ++y) map[3 + 8 * y] = 0xFF;
  int n = -1;
  CVector* p = CalculatePointCloudsColors(&o, 4, map.data(), 8, 8, &n);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(n, 3);
  const float want[3][3] = {{0.5f, 0, 0}, {0.5f, 0.25f, 0}, {0.5f, 0.5f, 0}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(p[k].x, want[k][0]) << k;
    EXPECT_FLOAT_EQ(p[k].y, want[k][1]) << k;
    EXPECT_FLOAT_EQ(p[k].z, want[k][2]) << k;
  }
  delete[] p;
  // Another group, an empty map, or a 5 x 2 box (w + h = 7) give none.
  const std::vector<unsigned char> full(64, 0xFF), zeros(64, 0);
  const struct {
    int group, w, h;
    const unsigned char* map;
  } none[] = {{3, 8, 8, full.data()}, {4, 8, 8, zeros.data()}, {4, 5, 2, full.data()}};
  for (const auto& c : none) {
    n = -1;
    EXPECT_EQ(CalculatePointCloudsColors(&o, c.group, c.map, c.w, c.h, &n), nullptr) << c.group << " " << c.w;
    EXPECT_EQ(n, 0);
  }
}

// The largest distance of the vertices of `first .. first + count - 1` of a from
// those of b moved by d.
float Off(const CObject3D& a, const CObject3D& b, int first, int count, CVector d) {
  float worst = 0;
  for (int i = first; i < first + count; ++i)
    worst = fmaxf(worst, (a.Vertices[i].Stok - (b.Vertices[i].Stok + d)).Norme());
  return worst;
}

TEST_F(PatchAlign, OneGroupStaysAndGetsItsNormals) {
  Obj o;
  ColourPatches(o, {CVector{0, 0, 5}}, 4);
  CObject3D* before = o.Duplicate2();
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Norm.Init(1, 2, 3);
  o.Modified = 0;
  RepositionneQIB(&o);
  EXPECT_EQ(Off(o, *before, 0, o.nVertices, CVector{0, 0, 0}), 0.0f);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_NEAR(fabsf(o.Vertices[i].Norm.z), 1.0f, 1e-5) << i;
  EXPECT_EQ(o.Modified, 1);
  DeleteObject(before);
}

TEST_F(PatchAlign, TheLaterPatchMovesATenthOfTheWayInTheViewPlane) {
  // Centres symmetric about (0, 0, 5): the view looks along z, so x and y lie in
  // its plane and z along it. Patch 2 is patch 1 moved by d.
  const struct {
    const char* name;
    CVector d;
  } cases[] = {{"in the view plane", {0.012f, -0.008f, 0}}, {"partly along the view", {0.01f, 0.006f, 0.2f}}};
  const int nv = 25;  // vertices of a patch
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    ColourPatches(o, {CVector{0, 0, 5} - 0.5f * c.d, CVector{0, 0, 5} + 0.5f * c.d}, 4);
    CObject3D* start = o.Duplicate2();
    const CVector plane{c.d.x, c.d.y, 0};
    float k = 1;
    for (int run = 1; run <= 5; ++run) {
      RepositionneQIB(&o);
      k *= 0.9f;
      // Patch 1 stays; patch 2 keeps its depth and the view-plane offset shrinks to 0.9 of itself.
      EXPECT_EQ(Off(o, *start, 0, nv, CVector{0, 0, 0}), 0.0f) << run;
      EXPECT_LT(Off(o, *start, nv, nv, (k - 1) * plane), 2e-5f) << run;
    }
    DeleteObject(start);
  }
}

TEST_F(PatchAlign, OnlyTheFirstGroupsTakePart) {
  // Patch 1 and patch 2 as groups QIB_GROUPS - 1 and QIB_GROUPS: patch 2 moves;
  // one filler more makes patch 2 group QIB_GROUPS + 1, left where it is.
  const CVector d{0.012f, -0.008f, 0};
  for (int fillers : {QIB_GROUPS - 2, QIB_GROUPS - 1}) {
    SCOPED_TRACE(fillers);
    Obj o;
    ColourPatches(o, {CVector{0, 0, 5} - 0.5f * d, CVector{0, 0, 5} + 0.5f * d}, 4, fillers);
    CObject3D* start = o.Duplicate2();
    RepositionneQIB(&o);
    const int p2 = 3 * fillers + 25;
    const float moved = Off(o, *start, p2, 25, CVector{0, 0, 0});
    if (fillers == QIB_GROUPS - 2)
      EXPECT_NEAR(moved, 0.1f * d.Norme(), 2e-5f);
    else
      EXPECT_EQ(moved, 0.0f);
    EXPECT_EQ(Off(o, *start, 0, p2, CVector{0, 0, 0}), 0.0f);
    DeleteObject(start);
  }
}

TEST_F(PatchAlign, PatchesWithoutACropStay) {
  // The second patch's box reaches past u = 1; the third patch has no texture:
  // neither is read, fitted or moved.
  const CVector d{0.012f, -0.008f, 0};
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    Obj o;
    ColourPatches(o, {CVector{0, 0, 5} - 0.5f * d, CVector{0, 0, 5} + 0.5f * d}, 4);
    for (int i = 25; i < 50; ++i)
      if (variant == 0) o.Vertices[i].Map.x += 0.5f;
    for (int f = 32; f < 64; ++f)
      if (variant == 1) o.Faces[f].nT = 7;
    CObject3D* start = o.Duplicate2();
    RepositionneQIB(&o);
    EXPECT_EQ(Off(o, *start, 0, 50, CVector{0, 0, 0}), 0.0f);
    DeleteObject(start);
  }
}

TEST(PatchAlignInput, ObjectsWithoutFacesOrWithBadCornersChangeNothingElse) {
  Obj empty;
  empty.Modified = 0;
  RepositionneQIB(&empty);
  EXPECT_EQ(empty.Modified, 1);
  RepositionneQIB(nullptr);

  Obj bad;
  ColourPatches(bad, {CVector{0, 0, 5}}, 1);
  bad.Faces[1].v2 = 99;
  bad.Modified = 0;
  const CVector p = bad.Vertices[0].Stok;
  RepositionneQIB(&bad);
  EXPECT_EQ(bad.Modified, 0);
  EXPECT_EQ(bad.Vertices[0].Stok.x, p.x);
  EXPECT_EQ(TagGroupCloseToCloseObject(&bad), 1);
  int w = 1, h = 1;
  EXPECT_EQ(ptrExtract(&bad, 1, &w, &h), nullptr);
  EXPECT_EQ(w, 0);
}

}  // namespace patchalign_test
