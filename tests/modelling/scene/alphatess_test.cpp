// Alpha-driven tessellation and the squeeze of mappings into the opaque part
// of a texture, over texture slots of the editor scene set up by the tests.
#include "modelling/scene/alphatess.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "foundation/hostwindows.h"  // POK_INFO_Text
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/hooks.h"
#include "scene/qel.h"

namespace alphatess_test {

const char kNoSelection[] = "You can not apply such operation without selection of faces.";

// Scene texture slots filled by a test and emptied when it ends.
class AlphaSlots : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int s : slots_) {
      free(Scene.Textures[s].Pixels);
      Scene.Textures[s] = TextureSlot{};
    }
  }
  // A w x h texture in slot s whose texel (x, y) has alpha a(x, y).
  template <typename F>
  void Texture(int s, int w, int h, F a) {
    TextureSlot& t = Scene.Textures[s];
    free(t.Pixels);
    t = TextureSlot{};
    t.Pixels = (unsigned char*)calloc((size_t)w * h * 4, 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t.Pixels[(y * w + x) * 4 + 3] = (unsigned char)a(x, y);
    t.Width = w;
    t.Height = h;
    t.Present = 1;
    slots_.push_back(s);
  }

 private:
  std::vector<int> slots_;
};

double Area(const CObject3D& o) {
  double a = 0;
  for (int i = 0; i < o.nFaces; ++i) {
    const CVector n = Winding(o, o.Faces[i]);
    a += 0.5 * sqrt((double)n.x * n.x + (double)n.y * n.y + (double)n.z * n.z);
  }
  return a;
}

// The triangle (0,0,0), (1,0,0), (0,0,1) mapped by (x, z) and moved by (du, dv).
void MappedTriangle(CObject3D& o, int slot, float du = 0, float dv = 0) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  for (int i = 0; i < 3; ++i) o.Vertices[i].Map = {{o.Vertices[i].Stok.x + du}, {o.Vertices[i].Stok.z + dv}};
  o.Faces[0].nT = (short)slot;
}

// The unit quad at y = 0 (two triangles, mapped by x and z) and a far triangle.
void QuadAndFarTriangle(CObject3D& o, int slot) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {5, 0, 5}, {6, 0, 5}, {5, 0, 6}},
        {{0, 2, 1}, {1, 2, 3}, {4, 6, 5}});
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map = {{o.Vertices[i].Stok.x}, {o.Vertices[i].Stok.z}};
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nT = (short)slot;
  o.Faces[0].tag2 = o.Faces[1].tag2 = 1;
}

TEST_F(AlphaSlots, NoSelectedFaceIsRefused) {
  HeapObj o;
  MappedTriangle(*o.o, 1);
  HeapObj empty;
  for (CObject3D* c : {o.o, empty.o}) {
    POK_INFO_Text[0] = 0;
    const int waits = ModellingWaitCalls;
    EXPECT_EQ(AlphaTess(c), nullptr);
    EXPECT_EQ(AlphaTess2(c), nullptr);
    EXPECT_STREQ(POK_INFO_Text, kNoSelection);
    EXPECT_EQ(ModellingWaitCalls, waits + 2);
  }
  o->Faces[0].tag2 = 1;
  o->Faces[0].v2 = 3;
  EXPECT_EQ(AlphaTess(o.o), nullptr);
  EXPECT_EQ(AlphaTess(nullptr), nullptr);
}

TEST_F(AlphaSlots, EverySelectedFaceGivesTheTessellatedObject) {
  Texture(1, 4, 4, [](int, int) { return 0; });
  struct Case {
    const char* name;
    CObject3D* (*f)(CObject3D*);
    int faces;
  } cases[] = {{"AlphaTess", AlphaTess, 64}, {"AlphaTess2", AlphaTess2, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapObj o;
    MappedTriangle(*o.o, 1);
    o->Faces[0].tag2 = 1;
    CObject3D* r = c.f(o.o);
    ASSERT_TRUE(r);
    // Fully transparent, yet nothing is removed: the faces only carry tag 1.
    EXPECT_EQ(r->nFaces, c.faces);
    for (int i = 0; i < r->nFaces; ++i) EXPECT_EQ(r->Faces[i].tag, 1) << i;
    EXPECT_NEAR(Area(*r), 0.5, 1e-5);
    DeleteObject(r);
  }
}

TEST_F(AlphaSlots, EverySelectedFaceTransparentGivesTheTessellatedObject) {
  Texture(1, 4, 4, [](int, int) { return 15; });
  HeapObj o;
  QuadAndFarTriangle(*o.o, 1);
  CObject3D* r = AlphaTess(o.o);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->nFaces, 2 * 64 + 1);
  int transparent = 0, untouched = 0;
  for (int i = 0; i < r->nFaces; ++i) {
    transparent += r->Faces[i].tag == 1;
    untouched += r->Faces[i].tag == 0;
  }
  EXPECT_EQ(transparent, 128);
  EXPECT_EQ(untouched, 1);
  DeleteObject(r);
}

TEST_F(AlphaSlots, MappingWrapsByWholeRepeats) {
  // A 4 x 4 texture transparent at texel (1, 2) alone; the triangle lies inside
  // u 0.26 ... 0.49, v 0.51 ... 0.74, then moved by whole repeats.
  Texture(2, 4, 4, [](int x, int y) { return x == 1 && y == 2 ? 0 : 255; });
  struct Case {
    float du, dv;
    int tag;
  } cases[] = {{0, 0, 1},   {1, 0, 1},     {0, 3, 1},    {-99, 0, 1},  {-100, -100, 1},
               {-150, 0, 1}, {0, -251, 1}, {0.25f, 0, 2}, {0, 0.25f, 2}, {-150.25f, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.du << ", " << c.dv);
    HeapObj o;
    Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
    const CVector2 m[3] = {{{0.26f}, {0.51f}}, {{0.49f}, {0.51f}}, {{0.26f}, {0.74f}}};
    for (int i = 0; i < 3; ++i) o->Vertices[i].Map = {{m[i].x + c.du}, {m[i].y + c.dv}};
    o->Faces[0].nT = 2;
    o->Faces[0].tag2 = 1;
    CObject3D* r = AlphaTess(o.o);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->nFaces, 64);
    for (int i = 0; i < r->nFaces; ++i) EXPECT_EQ(r->Faces[i].tag, c.tag) << i;
    DeleteObject(r);
  }
}

TEST_F(AlphaSlots, SlotWithoutTextureCountsAsOpaque) {
  for (int slot : {7, -1, 448, 30000}) {
    SCOPED_TRACE(slot);
    HeapObj o;
    MappedTriangle(*o.o, slot);
    o->Faces[0].tag2 = 1;
    CObject3D* r = AlphaTess(o.o);
    ASSERT_TRUE(r);
    for (int i = 0; i < r->nFaces; ++i) EXPECT_EQ(r->Faces[i].tag, 2) << i;
    DeleteObject(r);
  }
}

TEST_F(AlphaSlots, OpaqueQuadKeepsItsOutline) {
  Texture(3, 8, 8, [](int, int) { return 255; });
  HeapObj o;
  QuadAndFarTriangle(*o.o, 3);
  o->Coo = {1, 2, 3};
  o->Layer = 6;
  CObject3D* r = AlphaTess(o.o);
  ASSERT_TRUE(r);
  EXPECT_NEAR(Area(*r), 1.5, 1e-4);
  // Re-triangulated by the merge: far fewer faces than 128 small ones.
  EXPECT_LT(r->nFaces, 40);
  for (int i = 0; i < r->nVertices; ++i) {
    const CVector& p = r->Vertices[i].Stok;
    const bool quad = p.x >= -1e-5f && p.x <= 1 + 1e-5f && p.z >= -1e-5f && p.z <= 1 + 1e-5f;
    const bool far = p.x >= 5 - 1e-5f && p.z >= 5 - 1e-5f;
    EXPECT_TRUE(quad || far) << i;
  }
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    EXPECT_TRUE(f.v0 != f.v1 && f.v1 != f.v2 && f.v2 != f.v0);
    EXPECT_EQ(f.tag, 0);
    EXPECT_EQ(f.tag2, 0);
  }
  ExpectEq(r->Coo, {1, 2, 3}, "Coo");
  EXPECT_EQ(r->Layer, 6);
  DeleteObject(r);
}

TEST_F(AlphaSlots, TextureHoleDropsTheSmallTrianglesInsideIt) {
  // Texels 2 ... 4 both ways of an 8 x 8 texture are transparent: the eight
  // small triangles (of 1/128 each) with corners on 0.25, 0.375 and 0.5 go.
  Texture(4, 8, 8, [](int x, int y) { return x >= 2 && x <= 4 && y >= 2 && y <= 4 ? 0 : 255; });
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 5}, {6, 0, 5}, {5, 0, 6}}, {{0, 2, 1}, {3, 5, 4}});
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map = {{o->Vertices[i].Stok.x}, {o->Vertices[i].Stok.z}};
  o->Faces[0].nT = o->Faces[1].nT = 4;
  o->Faces[0].tag2 = 1;
  CObject3D* r = AlphaTess(o.o);
  ASSERT_TRUE(r);
  EXPECT_NEAR(Area(*r), 1.0 - 8.0 / 128, 1e-4);
  // No face covers the middle of the hole.
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    const CVector a = r->Vertices[f.v0].Stok, b = r->Vertices[f.v1].Stok, c = r->Vertices[f.v2].Stok;
    const float px = 0.375f, pz = 0.375f;
    auto side = [&](const CVector& p, const CVector& q) { return (q.x - p.x) * (pz - p.z) - (q.z - p.z) * (px - p.x); };
    const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    EXPECT_FALSE((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) << "face " << i;
  }
  DeleteObject(r);
}

TEST_F(AlphaSlots, LargeObjectLosesNoFace) {
  // 180 x 180 unselected quads (64,800 triangles, more than a builder of
  // 50,000 faces holds) and one selected triangle over an opaque texture.
  Texture(5, 8, 8, [](int, int) { return 255; });
  const int side = 180;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t);
  const int first = (int)p.size();
  p.push_back({0, 5, 0});
  p.push_back({1, 5, 0});
  p.push_back({0, 5, 1});
  t.push_back({first, first + 2, first + 1});
  HeapObj o;
  Build(*o.o, p, t);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 5;
  o->Faces[o->nFaces - 1].tag2 = 1;
  CObject3D* r = AlphaTess(o.o);
  ASSERT_TRUE(r);
  EXPECT_GE(r->nFaces, 2 * side * side + 1);
  EXPECT_NEAR(Area(*r), side * side + 0.5, 1e-2);
  DeleteObject(r);
}

TEST_F(AlphaSlots, AdaptToClampSqueezesIntoTheOpaqueColumns) {
  // Opaque columns 10 ... 20 and rows 3 ... 60 of a 64 x 64 texture.
  Texture(6, 64, 64, [](int x, int y) { return x >= 10 && x <= 20 && y >= 3 && y <= 60 ? 200 : 0; });
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {9, 9, 9}}, {{0, 2, 1}});
  o->Vertices[0].Map = {{0}, {0}};
  o->Vertices[1].Map = {{1}, {1}};
  o->Vertices[2].Map = {{0.5f}, {0.5f}};
  o->Vertices[3].Map = {{0.3f}, {0.7f}};
  o->Faces[0].nT = 6;
  o->Faces[0].mp0 = {{0.1f}, {0.2f}};
  AdaptToClamp(o.o);
  EXPECT_FLOAT_EQ(o->Vertices[0].Map.x, 8.5f / 64);
  EXPECT_FLOAT_EQ(o->Vertices[1].Map.x, 21.5f / 64);
  EXPECT_FLOAT_EQ(o->Vertices[0].Map.y, 1.5f / 64);
  EXPECT_FLOAT_EQ(o->Vertices[1].Map.y, 61.5f / 64);
  EXPECT_FLOAT_EQ(o->Vertices[2].Map.x, (8.5f + 21.5f) / 128);
  // The vertex no face uses and the face's corner mapping are left alone.
  EXPECT_EQ(o->Vertices[3].Map.x, 0.3f);
  EXPECT_EQ(o->Vertices[3].Map.y, 0.7f);
  EXPECT_EQ(o->Faces[0].mp0.x, 0.1f);
}

TEST_F(AlphaSlots, AdaptToClampSlotCases) {
  Texture(8, 16, 16, [](int, int) { return 0; });
  Texture(9, 16, 16, [](int x, int y) { return x == 0 && y == 15 ? 1 : 0; });
  struct Case {
    const char* name;
    int slot;
    float u0, v0, u1, v1;  // where (0, 0) and (1, 1) go
  } cases[] = {
      {"no texture", 11, 0, 0, 1, 1},
      {"outside the slots", 448, 0, 0, 1, 1},
      {"negative slot", -3, 0, 0, 1, 1},
      {"fully transparent", 8, 14.5f / 16, 14.5f / 16, 1.5f / 16, 1.5f / 16},
      {"one corner texel", 9, 0, 13.5f / 16, 1.5f / 16, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapObj o;
    Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
    o->Vertices[0].Map = {{0}, {0}};
    o->Vertices[1].Map = {{1}, {1}};
    o->Faces[0].nT = (short)c.slot;
    AdaptToClamp(o.o);
    EXPECT_FLOAT_EQ(o->Vertices[0].Map.x, c.u0);
    EXPECT_FLOAT_EQ(o->Vertices[0].Map.y, c.v0);
    EXPECT_FLOAT_EQ(o->Vertices[1].Map.x, c.u1);
    EXPECT_FLOAT_EQ(o->Vertices[1].Map.y, c.v1);
  }
}

TEST_F(AlphaSlots, AdaptToClampSharedVertexTakesTheLastFacesSlot) {
  Texture(12, 64, 64, [](int x, int) { return x >= 10 && x <= 20 ? 255 : 0; });
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 2, 1}, {1, 2, 3}});
  o->Vertices[1].Map = {{1}, {0}};
  o->Vertices[3].Map = {{1}, {0}};
  o->Faces[0].nT = 12;
  o->Faces[1].nT = 500;  // skipped: vertex 1 keeps slot 12
  AdaptToClamp(o.o);
  EXPECT_FLOAT_EQ(o->Vertices[1].Map.x, 21.5f / 64);
  EXPECT_EQ(o->Vertices[3].Map.x, 1.0f);
  o->Faces[0].v1 = 9;
  const float before = o->Vertices[1].Map.x;
  AdaptToClamp(o.o);
  EXPECT_EQ(o->Vertices[1].Map.x, before);
}

}  // namespace alphatess_test
