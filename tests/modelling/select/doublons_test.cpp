// Selecting doubled faces, the doubled-face test and the tagged-border marks.
#include "modelling/select/doublons.h"

#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace doublons_test {

// A unit quad in y = 0 over vertices 0-3, two faces facing +y.
const std::vector<CVector> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
const Tri kQuadFaces[2] = {{0, 1, 2}, {0, 2, 3}};

std::vector<int> Selected(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nFaces; ++i)
    if (o.Faces[i].tag2) s.push_back(i);
  return s;
}

void SetLink(CVertex& v, int link) { memcpy(&v.coef, &link, sizeof link); }

std::multiset<int> CornerSet(const CFace& f) { return {f.v0, f.v1, f.v2}; }

TEST(SelectDoublonsVertical, DuplicatedQuadInTheSameWindingSelectsTheLaterCopies) {
  Obj o;
  Build(o, kQuad, {kQuadFaces[0], kQuadFaces[1], kQuadFaces[0], kQuadFaces[1], {1, 2, 3}});
  o.Faces[4].tag2 = 1;  // an earlier selection is dropped
  SelectDoublonsVertical(&o, 0);
  EXPECT_EQ(Selected(o), (std::vector<int>{2, 3}));
  SelectDoublonsVertical(&o, 1);
  EXPECT_EQ(Selected(o), std::vector<int>{}) << "no opposite pair";
}

TEST(SelectDoublonsVertical, FaceAndItsReverseSelectTheOneFacingUp) {
  struct Case {
    const char* name;
    bool upFirst;
    float rotX;
    int chosen;
  };
  const Case cases[] = {
      {"up face first", true, 0, 0},
      {"up face second", false, 0, 1},
      {"turned over, the world normal counts", true, 180, 1},
  };
  for (const Case& c : cases) {
    Obj o;
    const Tri up = kQuadFaces[0], down = {up.a, up.c, up.b};
    Build(o, kQuad, c.upFirst ? std::vector<Tri>{up, down} : std::vector<Tri>{down, up});
    o.Rot = {c.rotX, 0, 0};
    SelectDoublonsVertical(&o, 1);
    EXPECT_EQ(Selected(o), std::vector<int>{c.chosen}) << c.name;
    SelectDoublonsVertical(&o, 0);
    EXPECT_EQ(Selected(o), std::vector<int>{}) << c.name << ": no pair of one winding";
  }
}

TEST(SelectDoublonsVertical, VerticesWithin1e5AreOneWhateverTheirMapping) {
  std::vector<CVector> p = kQuad;
  for (const CVector& q : kQuad) p.push_back({q.x + 5e-6f, q.y, q.z});
  p.push_back({3, 0, 3});
  Obj o;
  Build(o, p, {kQuadFaces[0], {4, 5, 6}, {1, 2, 8}});
  for (int i = 4; i < 8; ++i) o.Vertices[i].Map = {0.5f, 0.5f};
  SelectDoublonsVertical(&o, 0);
  EXPECT_EQ(Selected(o), std::vector<int>{1});

  // Farther apart they are different faces.
  Obj far;
  for (int i = 4; i < 8; ++i) p[i].x += 1e-4f;
  Build(far, p, {kQuadFaces[0], {4, 5, 6}, {1, 2, 8}});
  SelectDoublonsVertical(&far, 0);
  EXPECT_EQ(Selected(far), std::vector<int>{});
}

TEST(SelectDoublonsVertical, FacesDroppedByTheWeldDoNotShiftTheSelection) {
  // Face 0 collapses in the weld: the copy is still face 2 of the object.
  std::vector<CVector> p = kQuad;
  p.push_back({5, 0, 5});
  p.push_back({5, 0, 5});
  Obj o;
  Build(o, p, {{4, 5, 1}, kQuadFaces[0], kQuadFaces[0], kQuadFaces[1]});
  SelectDoublonsVertical(&o, 0);
  EXPECT_EQ(Selected(o), std::vector<int>{2});
}

TEST(SelectDoublonsVertical, LargeMeshReorderedByTheWeldSelectsTheLaterCopy) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(16, p, t);
  t.push_back(t[37]);
  p.push_back({40, 0, 40});
  p.push_back({40, 0, 40});
  t.insert(t.begin() + 5, Tri{(int)p.size() - 2, (int)p.size() - 1, 0});  // collapses
  Obj o;
  Build(o, p, t);
  SelectDoublonsVertical(&o, 0);
  const std::vector<int> s = Selected(o);
  ASSERT_EQ(s.size(), 1u);
  int twins = 0, earlier = -1;
  for (int i = 0; i < o.nFaces; ++i)
    if (i != s[0] && CornerSet(o.Faces[i]) == CornerSet(o.Faces[s[0]])) ++twins, earlier = i;
  EXPECT_EQ(twins, 1);
  EXPECT_LT(earlier, s[0]);
}

TEST(SelectDoublonsVertical, BadInputChangesNothing) {
  Obj o;
  Build(o, kQuad, {kQuadFaces[0], kQuadFaces[0]});
  o.Faces[0].tag2 = 1;
  o.Faces[1].v1 = 7;
  SelectDoublonsVertical(&o, 0);
  EXPECT_EQ(Selected(o), std::vector<int>{0});
  SelectDoublonsVertical(nullptr, 0);
}

TEST(Doublons, SameCornersOrCoincidentCornersOfOneLink) {
  // Vertices 4-6 lie on 0-2 (4 and 6 within 1e-3, 5 exactly); 7 is elsewhere.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 0, 2}, {0.001f, 0, 0}, {1, 0, 0}, {0, 0, 1.001f}, {4, 0, 4}},
        {{0, 1, 2}, {1, 2, 0}, {0, 2, 1}, {0, 1, 3}, {4, 5, 6}, {4, 5, 7}});
  for (int i = 0; i < 8; ++i) SetLink(o.Vertices[i], -1);
  struct Case {
    const char* name;
    int i, j;
    bool doubled;
  };
  const Case cases[] = {
      {"turned round", 0, 1, true},
      {"reversed", 0, 2, true},
      {"two corners shared", 0, 3, false},
      {"coincident corners, equal links", 0, 4, true},
      {"two coincident corners", 0, 5, false},
      {"outside", 0, 6, false},
      {"negative", -1, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(doublons(&o, c.i, c.j), c.doubled) << c.name;
  SetLink(o.Vertices[4], 0);
  EXPECT_FALSE(doublons(&o, 0, 4)) << "links differ";
  EXPECT_FALSE(doublons(nullptr, 0, 1));
}

// A 2 x 2 grid of quads (9 vertices, 8 faces), faces left of x = 1 tagged.
void HalfTaggedGrid(CObject3D& o, bool seam) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(2, p, t);
  if (seam) {
    // The right half takes its own copies of the middle column (x = 1).
    for (int z = 0; z <= 2; ++z) p.push_back({1, 0, (float)z});
    for (Tri& f : t) {
      int* c[3] = {&f.a, &f.b, &f.c};
      const bool right = p[f.a].x + p[f.b].x + p[f.c].x > 3.0f;
      for (int* x : c)
        if (right && *x % 3 == 1) *x = 9 + *x / 3;
    }
  }
  Build(o, p, t);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    o.Faces[i].tag = o.Vertices[f.v0].Stok.x + o.Vertices[f.v1].Stok.x + o.Vertices[f.v2].Stok.x < 3.0f ? 1 : 0;
  }
}

TEST(Tag2VerticesWithSelected, MarksBothSidesOfTheTaggedBorder) {
  for (const bool seam : {false, true}) {
    Obj o;
    HalfTaggedGrid(o, seam);
    for (int v = 0; v < o.nVertices; ++v) o.Vertices[v].tag2 = 1;
    std::vector<int> tags;
    for (int i = 0; i < o.nFaces; ++i) tags.push_back(o.Faces[i].tag);
    Tag2VerticesWithSelected(&o);
    for (int v = 0; v < o.nVertices; ++v)
      EXPECT_EQ(o.Vertices[v].tag2, o.Vertices[v].Stok.x == 1.0f ? 1 : 0) << "seam " << seam << " vertex " << v;
    for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag, tags[i]) << "face tags are kept";
  }
}

TEST(Tag2VerticesWithSelected, NoBorderNoMarksAndBadInputChangesNothing) {
  Obj o;
  HalfTaggedGrid(o, false);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 3;
  o.Vertices[0].tag2 = 1;
  Tag2VerticesWithSelected(&o);
  for (int v = 0; v < o.nVertices; ++v) EXPECT_EQ(o.Vertices[v].tag2, 0);
  o.Vertices[0].tag2 = 1;
  o.Faces[2].v0 = -1;
  Tag2VerticesWithSelected(&o);
  EXPECT_EQ(o.Vertices[0].tag2, 1);
  Tag2VerticesWithSelected(nullptr);
}

}  // namespace doublons_test
