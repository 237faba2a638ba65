// The tag flood over connected faces: walls stop it, a tagged start or a zero
// tag changes nothing, a long strip needs no deep recursion.
#include "modelling/objecttags.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace objecttags_test {

// A side x side grid (face 2 (z side + x) and the one after it in quad x, z),
// neighbours by vertex index.
void Grid(CObject3D& o, int side) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t);
  Build(o, p, t);
  o.SetF012();
}

}  // namespace objecttags_test

using namespace objecttags_test;

TEST(TagCloseToClose, AWallOfTaggedFacesSplitsTheParts) {
  HeapObj o;
  Grid(*o.o, 4);
  for (int z = 0; z < 4; ++z) o->Faces[2 * (4 * z + 2)].tag = o->Faces[2 * (4 * z + 2) + 1].tag = -1;
  TagCloseToClose(o.o, 0, 1);
  int first = -1;
  for (int i = 0; i < o->nFaces && first < 0; ++i)
    if (o->Faces[i].tag == 0) first = i;
  ASSERT_GE(first, 0);
  TagCloseToClose(o.o, first, 2);
  for (int z = 0; z < 4; ++z)
    for (int x = 0; x < 4; ++x)
      for (int k = 0; k < 2; ++k) {
        const int want = x < 2 ? 1 : x == 2 ? -1 : 2;
        EXPECT_EQ(o->Faces[2 * (4 * z + x) + k].tag, want) << x << " " << z;
      }
}

TEST(TagCloseToClose, ATaggedStartAZeroTagOrAFaceOutsideChangeNothing) {
  HeapObj o;
  Grid(*o.o, 3);
  o->Faces[4].tag = 3;
  const struct {
    int face, tag;
  } cases[] = {{4, 1}, {0, 0}, {-1, 1}, {18, 1}};
  for (const auto& c : cases) {
    TagCloseToClose(o.o, c.face, c.tag);
    for (int i = 0; i < o->nFaces; ++i) EXPECT_EQ(o->Faces[i].tag, i == 4 ? 3 : 0) << c.face << " " << c.tag;
  }
  TagCloseToClose(nullptr, 0, 1);
}

TEST(TagCloseToClose, ALongStripIsTaggedWhole) {
  HeapObj o;
  const int n = 200000;
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i <= n; ++i) p.push_back({(float)i, 0, 0}), p.push_back({(float)i, 0, 1});
  for (int i = 0; i < n; ++i) t.push_back({2 * i, 2 * i + 1, 2 * i + 2}), t.push_back({2 * i + 2, 2 * i + 1, 2 * i + 3});
  Build(*o.o, p, t);
  o->SetF012();
  TagCloseToClose(o.o, o->nFaces - 1, 7);
  int tagged = 0;
  for (int i = 0; i < o->nFaces; ++i) tagged += o->Faces[i].tag == 7;
  EXPECT_EQ(tagged, o->nFaces);
}

TEST(TagCloseToClose, ARingOnAClosedMeshGivesTwoParts) {
  HeapObj o;
  BuildCubeOutward(*o.o, 0, 1);
  o->SetF012();
  // Faces 0-1 (z low) and 2-3 (z high); the four sides between them are the ring.
  for (int i = 4; i < 12; ++i) o->Faces[i].tag = -1;
  TagCloseToClose(o.o, 0, 1);
  int first = -1;
  for (int i = 0; i < o->nFaces && first < 0; ++i)
    if (o->Faces[i].tag == 0) first = i;
  ASSERT_EQ(first, 2);
  TagCloseToClose(o.o, first, 2);
  const int want[12] = {1, 1, 2, 2, -1, -1, -1, -1, -1, -1, -1, -1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(o->Faces[i].tag, want[i]) << i;
}

TEST(ResetObjectTags, TagsSelectionAndHighStatesCleared) {
  HeapObj o;
  Grid(*o.o, 2);
  const unsigned char ref[8] = {0, 1, 2, 3, 4, 200, 2, 255};
  const unsigned char want[8] = {0, 1, 2, 0, 0, 0, 2, 0};
  for (int i = 0; i < 8; ++i) {
    o->Faces[i].ref = ref[i];
    o->Faces[i].tag = i + 1;
    o->Faces[i].tag2 = (short)(i - 3);
    o->Faces[i].nT = 7;
  }
  resetobjecttags(o.o);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(o->Faces[i].ref, want[i]) << i;
    EXPECT_EQ(o->Faces[i].tag, 0) << i;
    EXPECT_EQ(o->Faces[i].tag2, 0) << i;
    EXPECT_EQ(o->Faces[i].nT, 7) << i;
  }
  resetobjecttags(nullptr);
}
