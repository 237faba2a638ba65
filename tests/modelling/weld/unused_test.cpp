// Unused-vertex removal: order, renumbering and the key frames that follow.
#include "modelling/weld/unused.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace unused_test {

// Vertices at (i, 0, 0) for i = 0 .. n - 1.
std::vector<CVector> Row(int n) {
  std::vector<CVector> p;
  for (int i = 0; i < n; ++i) p.push_back({(float)i, 0, (float)(i % 2)});
  return p;
}

// One key frame whose record i holds (i, 100 + i, 0).
void AddKey(CObject3D& o) {
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[o.nVertices]();
  for (int i = 0; i < o.nVertices; ++i) o.Keys[0][i].Stok = CVector{(float)i, 100.0f + i, 0};
}


TEST(CleanVertices, KeepsTheUsedInOrder) {
  struct Case {
    const char* name;
    int n;
    std::vector<Tri> faces;
    std::vector<int> kept;  // old indices, in their new order
  } cases[] = {
      {"every vertex used", 4, {{0, 1, 2}, {1, 3, 2}}, {0, 1, 2, 3}},
      {"gaps", 7, {{1, 3, 4}, {4, 3, 6}}, {1, 3, 4, 6}},
      {"no faces", 3, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Build(o, Row(c.n), c.faces);
    AddKey(o);
    std::vector<int> tags(c.n, -1);
    for (size_t j = 0; j < c.kept.size(); ++j) tags[c.kept[j]] = (int)j;
    ASSERT_TRUE(CleanVertices(&o));
    EXPECT_EQ(o.Modified, 1);
    ASSERT_EQ(o.nVertices, (int)c.kept.size());
    for (int j = 0; j < o.nVertices; ++j) {
      const int old = c.kept[j];
      ExpectEq(o.Vertices[j].Stok, {(float)old, 0, (float)(old % 2)}, "position");
      EXPECT_EQ(o.Vertices[j].tag, j) << "new index";
      EXPECT_EQ(o.Vertices[j].flags, 1) << "used mark";
      ExpectEq(o.Keys[0][j].Stok, {(float)old, 100.0f + old, 0}, "key frame");
    }
    ASSERT_EQ(o.nFaces, (int)c.faces.size());
    for (int f = 0; f < o.nFaces; ++f) {
      const CFace& face = o.Faces[f];
      ExpectFace(face, tags[c.faces[f].a], tags[c.faces[f].b], tags[c.faces[f].c]);
      EXPECT_EQ(face.v[0], o.Vertices + face.v0);
      EXPECT_EQ(face.v[2], o.Vertices + face.v2);
    }
  }
}

TEST(CleanVertices, BadInputChangesNothing) {
  Obj o;
  Build(o, Row(4), {{0, 1, 2}});
  o.Faces[0].v2 = 4;
  EXPECT_FALSE(CleanVertices(&o));
  EXPECT_EQ(o.nVertices, 4);
  o.Faces[0].v2 = -1;
  EXPECT_FALSE(CleanVertices(&o));
  EXPECT_EQ(o.nVertices, 4);
  EXPECT_FALSE(CleanVertices(nullptr));
}

}  // namespace unused_test
