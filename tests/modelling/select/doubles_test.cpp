// Doubled surfaces by sample segments, seen faces on the depth raster and the
// group selection from nine views.
#include "modelling/select/doubles.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace doubles_cases {

std::vector<int> Marks(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nFaces; ++i) s.push_back(o.Faces[i].tag2);
  return s;
}

std::vector<int> FaceTags(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nFaces; ++i) s.push_back(o.Faces[i].tag);
  return s;
}

// A horizontal quad [x0, x1] x [z0, z1] at height y, split along its
// (x0, z0)-(x1, z1) diagonal, facing +y (up) or -y.
struct Quad {
  float x0, x1, z0, z1, y;
  bool up;
};

// The quads as one object; with far, an unused vertex at (10, 0, 0) makes the
// radius 10 (segments of 1).
void Quads(CObject3D& o, const std::vector<Quad>& quads, bool far) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (const Quad& q : quads) {
    const int a = (int)p.size();
    p.push_back({q.x0, q.y, q.z0}), p.push_back({q.x1, q.y, q.z0});
    p.push_back({q.x0, q.y, q.z1}), p.push_back({q.x1, q.y, q.z1});
    t.push_back({a, a + 3, a + 1});
    t.push_back({a, a + 2, a + 3});
  }
  if (far) p.push_back({10, 0, 0});
  Build(o, p, t);
  for (size_t k = 0; k < quads.size(); ++k)
    for (int i = 2 * (int)k; i < 2 * (int)k + 2; ++i) {
      CFace& f = o.Faces[i];
      if ((f.Norm.y > 0) != quads[k].up) {
        const int v = f.v1;
        f.v1 = f.v2, f.v2 = v;
        f.Norm = f.Norm * -1.0f;
      }
    }
  o.SetFaces();
}

TEST(SelectDoublonsDiscrim, OnlyFullCoverCloseInFrontCounts) {
  // The sheet [0, 1]^2 facing up, and a second layer; segments of length 1.
  const Quad sheet{0, 1, 0, 1, 0, true};
  struct Case {
    const char* name;
    Quad layer;
    std::vector<int> want;  // sheet's two faces, then the layer's
  } cases[] = {
      {"wide layer facing down at 0.9: the sheet is doubled, the layer half covered", {-1, 2, -0.9f, 2.1f, 0.9f, false},
       {1, 1, 0, 0}},
      {"wide layer farther than a tenth of the radius", {-1, 2, -0.9f, 2.1f, 1.1f, false}, {0, 0, 0, 0}},
      {"wide layer facing the same way", {-1, 2, -0.9f, 2.1f, 0.5f, true}, {0, 0, 0, 0}},
      {"narrow layer: partial cover of the sheet, the layer covered", {0.03f, 0.47f, 0.02f, 0.93f, 0.5f, false},
       {0, 0, 1, 1}},
      {"narrow layer behind the sheet", {0.03f, 0.47f, 0.02f, 0.93f, -0.5f, false}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (float sign : {1.0f, -1.0f}) {
      HeapObj o;
      Quads(*o.o, {sheet, c.layer}, true);
      for (int i = 0; i < 4; ++i) o->Faces[i].tag2 = 1 - c.want[i];
      SelectDoublonsDiscrim(o.o, sign);
      EXPECT_EQ(Marks(*o.o), c.want) << c.name;
    }
  }
}

TEST(SelectDoublonsDiscrim, SingleSheetsAndShellsSelectNothing) {
  HeapObj sheet;
  Quads(*sheet.o, {{0, 1, 0, 1, 0, true}, {1, 2, 0, 1, 0, true}}, false);
  for (int i = 0; i < 4; ++i) sheet->Faces[i].tag2 = 1;
  SelectDoublonsDiscrim(sheet.o, 1.0f);
  EXPECT_EQ(Marks(*sheet.o), (std::vector<int>{0, 0, 0, 0}));

  for (bool outward : {true, false}) {
    HeapObj cube;
    BuildCube02(*cube.o);
    if (!outward)
      for (int i = 0; i < cube->nFaces; ++i) cube->Faces[i].Norm = cube->Faces[i].Norm * -1.0f;
    SelectDoublonsDiscrim(cube.o, 1.0f);
    EXPECT_EQ(Marks(*cube.o), std::vector<int>(12, 0));
  }
}

TEST(SelectDoublonsDiscrim, BadObjectsStayAsTheyAre) {
  HeapObj o;
  Quads(*o.o, {{0, 1, 0, 1, 0, true}}, false);
  o->Faces[0].tag2 = 3;
  o->Faces[1].v2 = 40;
  SelectDoublonsDiscrim(o.o, 1.0f);
  EXPECT_EQ(o->Faces[0].tag2, 3);
  HeapObj none;
  none->Init(3, 0);
  SelectDoublonsDiscrim(none.o, 1.0f);
  SelectDoublonsDiscrim(nullptr, 1.0f);
}

TEST(SelectView, TagsFacesTurnedToTheViewAndNotHidden) {
  CMatrix id;
  id.Id();
  CMatrix flatX;
  flatX.Id();
  flatX.Scaling(0, 1, 1);
  struct Case {
    const char* name;
    std::vector<Quad> quads;
    CMatrix M;
    std::vector<int> want;
  } cases[] = {
      {"front face seen, the one behind hidden", {{0, 1, 0, 1, 0, false}, {0, 1, 0, 1, 1, false}}, id, {1, 1, 0, 0}},
      {"half of the face behind uncovered", {{0, 0.5f, 0, 1, 0, false}, {0, 1, 0, 1, 1, false}}, id, {1, 1, 1, 1}},
      {"faces turned away", {{0, 1, 0, 1, 0, true}, {0, 1, 0, 1, 1, true}}, id, {0, 0, 0, 0}},
      {"no extent across x: every face turned to the view", {{0, 1, 0, 1, 0, false}, {0, 1, 0, 1, 1, false}}, flatX,
       {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    HeapObj o;
    Quads(*o.o, c.quads, false);
    SelectView(o.o, c.M, 1.0f);
    EXPECT_EQ(FaceTags(*o.o), c.want) << c.name;
  }
  // A tag is never cleared.
  HeapObj o;
  Quads(*o.o, {{0, 1, 0, 1, 0, false}, {0, 1, 0, 1, 1, false}}, false);
  o->Faces[3].tag = 1;
  SelectView(o.o, id, 1.0f);
  EXPECT_EQ(FaceTags(*o.o), (std::vector<int>{1, 1, 0, 1}));
}

// A strip one unit wide along z: `down` unit quads facing -y at y = 0 from x =
// 0, then `wall` quads folded back under it at 135 degrees (normal (-0.71,
// 0.71, 0)), which none of the nine views sees. One connected group.
void FoldedSheet(CObject3D& o, int down, int wall) {
  std::vector<CVector> p;
  const float s = 0.70710678f;
  for (int z = 0; z <= 1; ++z)
    for (int u = 0; u <= down + wall; ++u) {
      const float w = (float)(u > down ? u - down : 0);
      p.push_back({u <= down ? (float)u : down - s * w, -s * w, (float)z});
    }
  const int row = down + wall + 1;
  std::vector<Tri> t;
  for (int u = 0; u < down + wall; ++u) {
    const int a = u, b = u + 1, c = u + row, d = c + 1;
    t.push_back({a, c, b});
    t.push_back({b, c, d});
  }
  Build(o, p, t);
  const CVector first = down > 0 ? CVector{0, -1, 0} : CVector{-s, s, 0};
  if (o.Faces[0].Norm.dot(first) < 0)
    for (int i = 0; i < o.nFaces; ++i) {
      CFace& f = o.Faces[i];
      const int v = f.v1;
      f.v1 = f.v2, f.v2 = v;
      f.Norm = f.Norm * -1.0f;
    }
  o.SetFaces();
}

TEST(aaSelectDoublonsDiscrim, GroupsSeenOverSeventyPercent) {
  struct Case {
    int down, wall;
    int want;
  } cases[] = {
      {7, 3, 0},  // 14 of 20 faces seen: exactly 70%
      {8, 3, 1},  // 16 of 22
      {6, 3, 0},  // 12 of 18
  };
  for (const Case& c : cases) {
    HeapObj o;
    FoldedSheet(*o.o, c.down, c.wall);
    const CFace& last = o->Faces[o->nFaces - 1];
    ASSERT_NEAR(last.Norm.x, -0.7071f, 1e-3f);
    ASSERT_NEAR(last.Norm.y, 0.7071f, 1e-3f);
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nLV = 50 + i;
    o->Modified = 0;
    aaSelectDoublonsDiscrim(o.o, 1.0f);
    EXPECT_EQ(Marks(*o.o), std::vector<int>(o->nFaces, c.want)) << c.down << " + " << c.wall;
    EXPECT_EQ(o->Modified, 1);
    for (int i = 0; i < o->nFaces; ++i) EXPECT_EQ(o->Faces[i].nLV, 50 + i);
  }
}

TEST(aaSelectDoublonsDiscrim, GroupsAreJudgedApart) {
  // Two strips apart: one seen whole, one (the wall alone) never seen.
  HeapObj a, b;
  FoldedSheet(*a.o, 4, 0);
  FoldedSheet(*b.o, 0, 3);
  for (int i = 0; i < b->nVertices; ++i) b->Vertices[i].Stok = b->Vertices[i].Stok + CVector{0, 0, 5};
  a->Add(b.o);
  a->SetFaces();
  aaSelectDoublonsDiscrim(a.o, 1.0f);
  const std::vector<int> m = Marks(*a.o);
  ASSERT_EQ(m.size(), 14u);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(m[i], i < 8 ? 1 : 0) << "face " << i;
}

}  // namespace doubles_cases
