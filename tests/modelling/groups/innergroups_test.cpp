// Inner groups of faces: the group scalings about centroids, tops, boxes and
// ends, the random factors, the turns, the levelling and the keeping scale.
#include "modelling/groups/innergroups.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "foundation/random.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace innergroups_test {

// Blades standing in the x, y plane, blade k over x = 3k .. 3k + 1 and y 0 .. 2,
// two triangles sharing a diagonal, mapped v 0 at the foot and 1 at the top.
// top moves the upper right corner to x = 3k + top (a trapezoid for top != 1).
void Blades(CObject3D& o, int count, float top = 1) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int k = 0; k < count; ++k) {
    const float x = 3.0f * k;
    const int b = (int)p.size();
    p.insert(p.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 2, 0}, {x + top, 2, 0}});
    t.push_back({b, b + 2, b + 1});
    t.push_back({b + 1, b + 2, b + 3});
  }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0, o.Vertices[i].Stok.y / 2);
}

// A position rounded to 1/1000.
using Rounded = std::tuple<long, long, long>;

Rounded Round(const CVector& p) { return Rounded{lroundf(p.x * 1000), lroundf(p.y * 1000), lroundf(p.z * 1000)}; }

// The positions as a sorted list, for objects whose vertex order changed.
std::vector<Rounded> Positions(const CObject3D& o) {
  std::vector<Rounded> k;
  for (int i = 0; i < o.nVertices; ++i) k.push_back(Round(o.Vertices[i].Stok));
  std::sort(k.begin(), k.end());
  return k;
}

std::vector<Rounded> Keys(std::vector<CVector> p) {
  std::vector<Rounded> k;
  for (const CVector& v : p) k.push_back(Round(v));
  std::sort(k.begin(), k.end());
  return k;
}

void Select(CObject3D& o, int from, int to) {
  for (int i = from; i < to; ++i) o.Faces[i].tag2 = 1;
}

// Blade 0 as a fan of four triangles about its middle, whose corners spread
// evenly about the blade's axes, and blade 1 as Blades makes it.
void FanAndBlade(CObject3D& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}, {0.5f, 1, 0}, {3, 0, 0}, {4, 0, 0}, {3, 2, 0}, {4, 2, 0}},
        {{0, 4, 1}, {1, 4, 3}, {3, 4, 2}, {2, 4, 0}, {5, 7, 6}, {6, 7, 8}});
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0, o.Vertices[i].Stok.y / 2);
}

TEST(InsideGroupScale, PivotsOfTheModes) {
  // Blade 0 scaled by 2; blade 1 unchanged.
  const std::vector<CVector> blade1 = {{3, 0, 0}, {4, 0, 0}, {3, 2, 0}, {4, 2, 0}};
  const struct {
    int mode;
    float top;  // 0: the fan blade
    std::vector<CVector> blade0;
    const char* what;
  } cases[] = {
      {0, 1, {{-0.5f, -1, 0}, {1.5f, -1, 0}, {-0.5f, 3, 0}, {1.5f, 3, 0}}, "centroid of the vertices"},
      {1, 1, {{-0.5f, -2, 0}, {1.5f, -2, 0}, {-0.5f, 2, 0}, {1.5f, 2, 0}}, "centroid of the top (Map.v)"},
      {2,
       0,
       {{-0.5f, -2, 0}, {1.5f, -2, 0}, {-0.5f, 2, 0}, {1.5f, 2, 0}, {0.5f, 0, 0}},
       "top of the group's own box mapping"},
      // Corner mean of (0 0) (0 2) (1 0) (1 0) (0 2) (3 2): (5/6, 1).
      {3, 3, {{-5.0f / 6, -1, 0}, {7.0f / 6, -1, 0}, {-5.0f / 6, 3, 0}, {31.0f / 6, 3, 0}}, "box centre"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Obj o;
    if (c.top == 0) {
      FanAndBlade(o);
      Select(o, 0, 4);
      // The box mapping decides, not Map.
      for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.v = 0.5f;
    } else {
      Blades(o, 2);
      o.Vertices[3].Stok.x = c.top;
      Select(o, 0, 2);
    }
    ASSERT_TRUE(ScaleInsideGroups(&o, 2, c.mode, false));
    std::vector<CVector> want = c.blade0;
    want.insert(want.end(), blade1.begin(), blade1.end());
    EXPECT_EQ(Positions(o), Keys(want));
    for (int i = 0; i < o.nFaces; ++i) EXPECT_EQ(o.Faces[i].tag2, 0) << "the selection is cleared";
    EXPECT_EQ(o.Modified, 1);
  }
}

TEST(InsideGroupScale, NoneOrEverySelectedScalesEveryGroup) {
  for (int selected : {0, 4}) {
    SCOPED_TRACE(selected);
    Obj o;
    Blades(o, 2);
    Select(o, 0, selected);
    ASSERT_TRUE(ScaleInsideGroups(&o, 2, 0, false));
    EXPECT_EQ(Positions(o), Keys({{-0.5f, -1, 0},
                                  {1.5f, -1, 0},
                                  {-0.5f, 3, 0},
                                  {1.5f, 3, 0},
                                  {2.5f, -1, 0},
                                  {4.5f, -1, 0},
                                  {2.5f, 3, 0},
                                  {4.5f, 3, 0}}));
  }
}

TEST(InsideGroupScale, KeyFramesFollowTheVerticesThroughTheSelectionSplit) {
  Obj o;
  Blades(o, 2);
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[o.nVertices]();
  for (int i = 0; i < o.nVertices; ++i) o.Keys[0][i].Stok = o.Vertices[i].Stok + CVector{0, 0, 5};
  Select(o, 0, 2);
  ASSERT_TRUE(ScaleInsideGroups(&o, 2, 0, false));
  ASSERT_EQ(o.nKeys, 1);
  ASSERT_TRUE(o.Keys[0]);
  // Blade 1 is unchanged: each of its vertices still has its own key.
  int unchanged = 0;
  for (int i = 0; i < o.nVertices; ++i)
    if (o.Vertices[i].Stok.x >= 3) {
      EXPECT_EQ(Round(o.Keys[0][i].Stok), Round(o.Vertices[i].Stok + CVector{0, 0, 5})) << i;
      ++unchanged;
    }
  EXPECT_EQ(unchanged, 4);
  DropKeys(&o);
}

TEST(InsideGroupScale, TopMarksOfOneTriangle) {
  // One triangle scaled by 2 about its marked corners: a corner is marked when
  // its v exceeds the truncated mean v of the face by more than 0.94.
  const struct {
    float v[3];
    bool moves;
    CVector fixed;
  } cases[] = {
      {{0, 0, 1}, true, {0, 2, 0}},      // t 0: only the v = 1 corner
      {{0, 0.5f, 1}, true, {0, 2, 0}},   // 0.5 is no top
      {{1, 1, 1.95f}, true, {0, 2, 0}},  // t 1: 1.95 - 1 is above 0.94
      {{0, 0.3f, 0.9f}, false, {}},      // no corner above 0.94: the group stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v[2]);
    Obj o;
    Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{0, 2, 1}});
    for (int i = 0; i < 3; ++i) o.Vertices[i].Map.Init(0, c.v[i]);
    ASSERT_TRUE(ScaleInsideGroups(&o, 2, 1, false));
    const CVector a = c.fixed;
    const std::vector<CVector> want =
        c.moves ? std::vector<CVector>{a + (CVector{0, 0, 0} - a) * 2, a + (CVector{1, 0, 0} - a) * 2, a}
                : std::vector<CVector>{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    EXPECT_EQ(Positions(o), Keys(want));
  }
}

TEST(InsideGroupScale, RandomFactorsTakeNPlusOneDrawsAndGroupGTakesDrawG) {
  const float a = 3;
  pos_RAND = 100;
  std::vector<float> f;
  for (int i = 0; i < 4; ++i) f.push_back(InsideRandomFactor(a));
  for (float x : f) {
    EXPECT_GE(x, a / 2);
    EXPECT_LE(x, 0.9995f * a + 1e-6f);
  }
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical);
    Obj o;
    Blades(o, 2);  // two groups: n = 3
    pos_RAND = 100;
    ASSERT_TRUE(vertical ? ScaleInsideGroupsVertical(&o, a, 1, true) : ScaleInsideGroups(&o, a, 0, true));
    EXPECT_EQ(pos_RAND, 104);
    // The foot width of each blade is its factor.
    std::vector<float> widths;
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& t = o.Faces[i];
      const CVector p[3] = {o.Vertices[t.v0].Stok, o.Vertices[t.v1].Stok, o.Vertices[t.v2].Stok};
      for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
          if (x != y && p[x].y == p[y].y && p[x].x < p[y].x && i % 2 == 0) widths.push_back(p[y].x - p[x].x);
    }
    ASSERT_GE(widths.size(), 2u);
    EXPECT_NEAR(widths.front(), f[1], 1e-5);
    EXPECT_NEAR(widths.back(), f[2], 1e-5);
  }
}

TEST(InsideGroupScale, VerticalPivotIsTheBottomOrTopCentre) {
  const struct {
    int mode;
    std::vector<CVector> blade0;
  } cases[] = {
      {1, {{-0.5f, 0, 0}, {1.5f, 0, 0}, {-0.5f, 4, 0}, {1.5f, 4, 0}}},
      {0, {{-0.5f, -2, 0}, {1.5f, -2, 0}, {-0.5f, 2, 0}, {1.5f, 2, 0}}},
  };
  for (const auto& c : cases) {
    Obj o;
    Blades(o, 1);
    ASSERT_TRUE(ScaleInsideGroupsVertical(&o, 2, c.mode, false));
    EXPECT_EQ(Positions(o), Keys(c.blade0)) << c.mode;
  }
}

TEST(InsideGroups, BadInputChangesNothing) {
  Obj o;
  Blades(o, 1);
  const std::vector<Rounded> before = Positions(o);
  EXPECT_FALSE(ScaleInsideGroups(nullptr, 2, 0, false));
  EXPECT_FALSE(ScaleInsideGroups(&o, 2, 4, false));
  EXPECT_FALSE(ScaleInsideGroups(&o, 2, -1, false));
  HorizontalInsideGroups(nullptr, 1);
  o.Faces[1].v2 = 99;
  EXPECT_FALSE(ScaleInsideGroups(&o, 2, 0, false));
  EXPECT_FALSE(ScaleInsideGroupsVertical(&o, 2, 1, false));
  EXPECT_FALSE(RotateInsideGroups(&o, 30, 0));
  EXPECT_FALSE(ScaleKeepingInsideObjectsBasic(&o, 1, 1, 1, 0));
  HorizontalInsideGroups(&o, 1);
  o.Faces[1].v2 = 3;
  EXPECT_EQ(Positions(o), before);
}

TEST(InsideGroupTurn, FlagZeroTurnsEachGroupAboutYOnceEach) {
  Obj o;
  Blades(o, 2);
  pos_RAND = 7;
  ASSERT_TRUE(RotateInsideGroups(&o, 90, 0));
  EXPECT_EQ(pos_RAND, 9) << "one draw a group";
  ASSERT_EQ(o.nVertices, 8);
  // Each blade keeps its centroid, heights and shape.
  for (int k = 0; k < 2; ++k) {
    CVector c{0, 0, 0};
    int n = 0;
    for (int i = 0; i < o.nVertices; ++i)
      if (fabsf(o.Vertices[i].Stok.x - (3 * k + 0.5f)) < 1.2f) c += o.Vertices[i].Stok, ++n;
    ASSERT_EQ(n, 4);
    EXPECT_NEAR(c.x / 4, 3 * k + 0.5f, 1e-5);
    EXPECT_NEAR(c.y / 4, 1, 1e-5);
    EXPECT_NEAR(c.z / 4, 0, 1e-5);
  }
  int offPlane = 0;
  for (int i = 0; i < o.nVertices; ++i) offPlane += fabsf(o.Vertices[i].Stok.z) > 1e-3f;
  EXPECT_EQ(offPlane, 8) << "turned about y by 45 to 90 degrees";
}

TEST(InsideGroupTurn, NonZeroFlagLaysNormalsFlatAndLeavesVerticalOnesAlone) {
  // A flat triangle (normal along y) and one tilted 45 degrees about x.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 1, 1}}, {{0, 2, 1}, {3, 5, 4}});
  ASSERT_TRUE(RotateInsideGroups(&o, 0, 1));
  ASSERT_EQ(o.nFaces, 2);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const CVector n = WindingNormal(o, f);
    if (o.Vertices[f.v0].Stok.x < 3) {
      EXPECT_NEAR(fabsf(n.y), 1, 1e-5) << "vertical normal: unmoved";
      EXPECT_EQ(std::get<1>(Positions(o)[0]), 0);
    } else {
      EXPECT_NEAR(n.y, 0, 1e-4) << "normal laid flat";
    }
  }
}

TEST(InsideGroupLevel, TiltsHalfWayAboutOneEnd) {
  // Blade 1 has no low vertex: it stays (empty pivot).
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    Obj o;
    Blades(o, 2);
    for (int i = 4; i < 8; ++i) o.Vertices[i].Map.v = 0.5f + 0.1f * (i & 2);
    const CVector foot = o.Vertices[0].Stok, head = o.Vertices[2].Stok;
    HorizontalInsideGroups(&o, mode);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(o.Vertices[i].Stok.x, i & 1 ? 4.0f : 3.0f) << i;
    const CVector pivot = mode == 1 ? foot : head, other = mode == 1 ? head : foot;
    const int fixedA = mode == 1 ? 0 : 2, moved = mode == 1 ? 2 : 0;
    EXPECT_EQ(Round(o.Vertices[fixedA].Stok), Round(pivot));
    EXPECT_EQ(o.Vertices[fixedA].flags, mode == 1 ? -1 : 1);
    // The blade's line (y) and its normal (z) are 90 degrees apart: 45 turned.
    CVector was = other - pivot, now = o.Vertices[moved].Stok - pivot;
    EXPECT_NEAR(now.Norme(), was.Norme(), 1e-5);
    EXPECT_NEAR(now.dot(was) / (now.Norme() * was.Norme()), cosf(0.785398f), 1e-5);
    EXPECT_NEAR(fabsf(now.z), fabsf(now.y), 1e-5);
  }
}

TEST(InsideGroupKeep, GroupsMoveWithTheGrowthAndKeepTheirSize) {
  // A ground quad over x -10 .. 10 (unselected) and two selected blades.
  auto make = [](Obj& o) {
    Obj blades;
    Blades(blades, 2);
    std::vector<CVector> p;
    for (int i = 0; i < blades.nVertices; ++i) p.push_back(blades.Vertices[i].Stok);
    p.insert(p.end(), {{-10, 0, -1}, {10, 0, -1}, {-10, 0, 1}, {10, 0, 1}});
    Build(o, p, {{0, 2, 1}, {1, 2, 3}, {4, 6, 5}, {5, 6, 7}, {8, 10, 9}, {9, 10, 11}});
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0, o.Vertices[i].Stok.y / 2);
  };
  {
    // Nothing selected, or everything: a part is missing and nothing changes.
    for (int selected : {0, 6}) {
      Obj o;
      make(o);
      Select(o, 0, selected);
      const std::vector<Rounded> before = Positions(o);
      EXPECT_FALSE(ScaleKeepingInsideObjectsBasic(&o, 10, 0, 0, 0));
      EXPECT_EQ(Positions(o), before);
    }
  }
  const struct {
    float dx;
    int flag;
    float shift0, shift1;  // x moves of blades 0 and 1: reference x times (sx - 1), sx 2
  } cases[] = {{0, 0, 0, 0}, {10, 0, 0.5f, 3.5f}, {10, 1, 0.5f, 3.5f}, {5, 0, 0.25f, 1.75f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dx);
    Obj o;
    make(o);
    Select(o, 0, 4);
    ASSERT_TRUE(ScaleKeepingInsideObjectsBasic(&o, c.dx, 0, 0, c.flag));
    std::vector<CVector> want = {{-10, 0, -1}, {10, 0, -1}, {-10, 0, 1}, {10, 0, 1}};
    for (int k = 0; k < 2; ++k) {
      const float s = k ? c.shift1 : c.shift0, x = 3.0f * k + s;
      want.insert(want.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 2, 0}, {x + 1, 2, 0}});
    }
    EXPECT_EQ(Positions(o), Keys(want));
    EXPECT_EQ(o.Faces[0].tag2 + o.Faces[5].tag2, 1) << "the face selection stays";
  }
}

}  // namespace innergroups_test
