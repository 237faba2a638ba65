// Random piece alteration: one draw per piece, steps of the table's values,
// stretches about the plane through the origin, the ALTER words, refusals.
#include "modelling/groups/alter.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/random.h"
#include "mesh_helpers.h"

namespace alter_test {

// Appends a closed box over [lo, hi] with its own eight corners.
void AddBox(std::vector<CVector>& p, std::vector<Tri>& t, CVector lo, CVector hi) {
  const int b = (int)p.size();
  for (int i = 0; i < 8; ++i) p.push_back(CVector{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    t.push_back({b + q[0], b + q[2], b + q[1]});
    t.push_back({b + q[0], b + q[3], b + q[2]});
  }
}

// Boxes of side 1 at x = 0, 3, 6 ... (count of them), raised to y = 2.
void Heap(CObject3D& o, int count) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < count; ++i) AddBox(p, t, CVector{3.0f * i, 2, 0}, CVector{3.0f * i + 1, 3, 1});
  Build(o, p, t);
}

std::vector<CVector> Positions(const CObject3D& o) {
  std::vector<CVector> v;
  for (int i = 0; i < o.nVertices; ++i) v.push_back(o.Vertices[i].Stok);
  return v;
}

// The first table position whose value gives r mod 20 == m.
int PositionWith(int m) {
  for (int i = 0; i < FILE_RAND_SIZE; ++i)
    if (FILE_RAND[i] % 20 == m) return i;
  return -1;
}

float Step(int position, float amount) { return (float)(FILE_RAND[position] % 20 - 10) * amount; }

void ExpectNear(const CVector& got, const CVector& want, const char* what, int i) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what << " vertex " << i;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what << " vertex " << i;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what << " vertex " << i;
}


TEST(AlterWorldObject, EachPieceMovesByItsOwnDrawInPieceOrder) {
  Obj o;
  Heap(o, 3);
  const std::vector<CVector> before = Positions(o);
  pos_RAND = 100;
  ASSERT_TRUE(AlterWorldObject(&o, 0.5f, CVector{0, 1, 0}));
  EXPECT_EQ(pos_RAND, 103);
  for (int i = 0; i < o.nVertices; ++i) {
    const float step = Step(100 + i / 8, 0.5f);
    ExpectNear(o.Vertices[i].Stok, before[i] + CVector{0, step, 0}, "moved", i);
    EXPECT_EQ(o.Vertices[i].tag, i / 8 == 2 ? 1 : 0) << "the last piece's corners stay marked";
  }
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, f / 12 + 1);
  EXPECT_EQ(o.Modified, 1);
}

TEST(AlterWorldObject, OnePieceMovesWholeAndCoincidentCornersJoinIt) {
  // Two triangles meeting along an edge through separate but coincident
  // vertices: one piece, one draw.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 2, 1}, {3, 4, 5}});
  const std::vector<CVector> before = Positions(o);
  const int at = PositionWith(17);
  pos_RAND = at;
  ASSERT_TRUE(AlterWorldObject(&o, 2.0f, CVector{1, 0, 0}));
  EXPECT_EQ(pos_RAND, at + 1);
  for (int i = 0; i < o.nVertices; ++i) ExpectNear(o.Vertices[i].Stok, before[i] + CVector{14, 0, 0}, "whole", i);
}

TEST(AlterWorldObject, AStepOfZeroLeavesItsPiece) {
  Obj o;
  Heap(o, 2);
  const std::vector<CVector> before = Positions(o);
  const int at = PositionWith(10);
  pos_RAND = at;
  ASSERT_TRUE(AlterWorldObject(&o, 1.0f, CVector{0, 0, 1}));
  for (int i = 0; i < 8; ++i) ExpectEq(o.Vertices[i].Stok, V3{before[i].x, before[i].y, before[i].z}, "still");
  for (int i = 8; i < 16; ++i)
    ExpectNear(o.Vertices[i].Stok, before[i] + CVector{0, 0, Step(at + 1, 1.0f)}, "second piece", i);
}

TEST(AlterWorldObject, TwoRunsFromOneTablePositionAgree) {
  Obj a, b;
  Heap(a, 5);
  Heap(b, 5);
  pos_RAND = 4321;
  ASSERT_TRUE(AlterScaleWorldObject(&a, 0.05f, CVector{1, 2, 0}));
  ASSERT_TRUE(AlterWorldObject(&a, 0.3f, CVector{0, 1, 1}));
  pos_RAND = 4321;
  ASSERT_TRUE(AlterScaleWorldObject(&b, 0.05f, CVector{1, 2, 0}));
  ASSERT_TRUE(AlterWorldObject(&b, 0.3f, CVector{0, 1, 1}));
  for (int i = 0; i < a.nVertices; ++i) {
    EXPECT_EQ(a.Vertices[i].Stok.x, b.Vertices[i].Stok.x);
    EXPECT_EQ(a.Vertices[i].Stok.y, b.Vertices[i].Stok.y);
    EXPECT_EQ(a.Vertices[i].Stok.z, b.Vertices[i].Stok.z);
  }
}

TEST(AlterScaleWorldObject, StretchesAlongTheDirectionAboutThePlaneThroughTheOrigin) {
  struct Case {
    const char* name;
    int residue;  // r mod 20
    float amount;
    CVector direction;
  } cases[] = {
      {"-1 flattens onto the plane y = 0", 0, 0.1f, {0, 1, 0}},
      {"-1 along a slanted direction flattens across it", 0, 0.1f, {1, 1, 0}},
      {"x1.5 along y", 15, 0.1f, {0, 2, 0}},
      {"x0.8 along z", 8, 0.1f, {0, 0, -3}},
      {"x1.35 slanted", 17, 0.05f, {1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Heap(o, 1);
    const std::vector<CVector> before = Positions(o);
    const int at = PositionWith(c.residue);
    pos_RAND = at;
    ASSERT_TRUE(AlterScaleWorldObject(&o, c.amount, c.direction));
    const float factor = 1.0f + Step(at, c.amount);
    CVector d = c.direction;
    d.Normalise();
    for (int i = 0; i < o.nVertices; ++i) {
      const CVector p = before[i];
      const CVector want = p + d * (p.dot(d) * (factor - 1.0f));
      ExpectNear(o.Vertices[i].Stok, want, "stretched", i);
    }
    if (c.residue == 0) {
      for (int i = 0; i < o.nVertices; ++i) EXPECT_NEAR(o.Vertices[i].Stok.dot(d), 0.0f, 1e-4f);
    }
  }
}

TEST(AlterScaleWorldObject, AZeroDirectionIsSkippedAndAMoveAlongItMovesNothing) {
  Obj o;
  Heap(o, 2);
  const std::vector<CVector> before = Positions(o);
  pos_RAND = 50;
  o.Modified = 0;
  EXPECT_FALSE(AlterScaleWorldObject(&o, 0.1f, CVector{0, 0, 0}));
  EXPECT_EQ(pos_RAND, 50) << "nothing drawn";
  EXPECT_EQ(o.Modified, 0);
  EXPECT_TRUE(AlterWorldObject(&o, 0.1f, CVector{0, 0, 0}));
  EXPECT_EQ(pos_RAND, 52) << "the move draws for its two pieces";
  for (int i = 0; i < o.nVertices; ++i) ExpectEq(o.Vertices[i].Stok, V3{before[i].x, before[i].y, before[i].z}, "unmoved");
}

TEST(AlterWorldObject, KeyFramesTakeTheSameChange) {
  HeapObj h;
  Heap(*h.o, 2);
  CObject3D* o = h.o;
  o->Keys[0] = new CShortVertex[o->nVertices]();
  o->nKeys = 1;
  for (int i = 0; i < o->nVertices; ++i) o->Keys[0][i].Stok = o->Vertices[i].Stok + CVector{0, 10, 0};
  pos_RAND = 7;
  ASSERT_TRUE(AlterWorldObject(o, 0.25f, CVector{1, 0, 0}));
  for (int i = 0; i < o->nVertices; ++i)
    ExpectNear(o->Keys[0][i].Stok, o->Vertices[i].Stok + CVector{0, 10, 0}, "key", i);
  pos_RAND = 7;
  ASSERT_TRUE(AlterScaleWorldObject(o, 0.1f, CVector{0, 0, 1}));
  const float factor = 1.0f + Step(7, 0.1f);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(o->Keys[0][i].Stok.z, o->Vertices[i].Stok.z, 1e-5f);
  EXPECT_NEAR(o->Vertices[4].Stok.z, factor, 1e-5f);
}

TEST(AlterWorldObject, RefusesWhatItCannotRead) {
  EXPECT_FALSE(AlterWorldObject(nullptr, 1, CVector{1, 0, 0}));
  EXPECT_FALSE(AlterScaleWorldObject(nullptr, 1, CVector{1, 0, 0}));
  EXPECT_FALSE(AlterByWords(nullptr, "X", "OBJECT"));
  Obj o;
  Heap(o, 1);
  const std::vector<CVector> before = Positions(o);
  EXPECT_FALSE(AlterWorldObject(&o, NAN, CVector{1, 0, 0}));
  EXPECT_FALSE(AlterScaleWorldObject(&o, INFINITY, CVector{1, 0, 0}));
  EXPECT_FALSE(AlterWorldObject(&o, 1, CVector{NAN, 0, 0}));
  o.Faces[3].v2 = o.nVertices;
  pos_RAND = 0;
  EXPECT_FALSE(AlterWorldObject(&o, 1, CVector{1, 0, 0}));
  EXPECT_FALSE(AlterByWords(&o, "X", "OBJECT"));
  EXPECT_EQ(pos_RAND, 0);
  for (int i = 0; i < o.nVertices; ++i) ExpectEq(o.Vertices[i].Stok, V3{before[i].x, before[i].y, before[i].z}, "kept");
  Obj empty;
  EXPECT_TRUE(AlterWorldObject(&empty, 1, CVector{1, 0, 0}));
  EXPECT_EQ(empty.Modified, 1);
}

TEST(AlterByWords, DirectionAndAmountWords) {
  // One box of 1 x 1 x 2 (smallest extent 1), its bottom face left open so
  // that the face normals sum to the unit normal of the top, +y or -y by the
  // winding rule.
  struct Case {
    const char* name;
    const char* direction;
    const char* amount;
    bool stretch;
    CVector axis;  // zero: the normal sum
    float amountWanted;
  } cases[] = {
      {"X OBJECT", "X", "OBJECT", false, {1, 0, 0}, 0.025f},
      {"Y DIV", "Y", "DIV", false, {0, 1, 0}, 0.01f},
      {"Z MUL", "Z", "MUL", false, {0, 0, 1}, 0.05f},
      {"SCALEX OBJECT", "SCALEX", "OBJECT", true, {1, 0, 0}, 0.025f},
      {"SCALEY DIV", "SCALEY", "DIV", true, {0, 1, 0}, 0.01f},
      {"SCALEZ a number", "SCALEZ", "0.03", true, {0, 0, 1}, 0.03f},
      {"SCALE MUL", "SCALE", "MUL", true, {0, 0, 0}, 0.05f},
      {"XYZ OBJECT", "XYZ", "OBJECT", false, {0, 0, 0}, 0.025f},
      {"a number for a move", "X", "-0.5", false, {1, 0, 0}, -0.5f},
      {"no number: 0", "X", "many", false, {1, 0, 0}, 0.0f},
      {"not finite: 0", "Y", "inf", false, {0, 1, 0}, 0.0f},
      {"null words", nullptr, nullptr, false, {0, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    AddBox(p, t, CVector{1, 1, 1}, CVector{2, 3, 2});
    t.erase(t.begin() + 4, t.begin() + 6);  // the y = 1 side
    Build(o, p, t);
    CVector axis = c.axis;
    if (axis.Norme2() == 0) {
      for (int f = 0; f < o.nFaces; ++f) axis += o.Faces[f].Norm;
      axis.Normalise();
      ASSERT_NEAR(f_abs(axis.y), 1.0f, 1e-5f);
    }
    const std::vector<CVector> before = Positions(o);
    const int at = PositionWith(19);
    pos_RAND = at;
    ASSERT_TRUE(AlterByWords(&o, c.direction, c.amount));
    const float step = 9.0f * c.amountWanted;
    for (int i = 0; i < o.nVertices; ++i) {
      const CVector q = before[i];
      const CVector want = c.stretch ? q + axis * (q.dot(axis) * step) : q + axis * step;
      ExpectNear(o.Vertices[i].Stok, want, c.name, i);
    }
  }
}

TEST(AlterByWords, NormalsThatSumToZeroGiveNoDirection) {
  Obj o;
  Heap(o, 2);
  const std::vector<CVector> before = Positions(o);
  pos_RAND = 9;
  EXPECT_FALSE(AlterByWords(&o, "SCALE", "MUL")) << "a stretch without direction is skipped";
  EXPECT_TRUE(AlterByWords(&o, "XYZ", "MUL"));
  for (int i = 0; i < o.nVertices; ++i) ExpectEq(o.Vertices[i].Stok, V3{before[i].x, before[i].y, before[i].z}, "unmoved");
}

}  // namespace alter_test
