// The weld kit: merging by position and mapping, the selection-limited weld,
// non-number repair, vertex splitting, degenerate faces and the unit box.
#include "modelling/weld/weld.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/vector.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "test_rng.h"

namespace weld_test {

int Link(const CVertex& v) {
  int i;
  memcpy(&i, &v.coef, 4);
  return i;
}

// Two triangles side by side that share an edge by position only: vertices 1
// and 3, 2 and 4 coincide (the second pair's mapping set by the caller).
void TwoTriangles(CObject3D& o, CVector2 mapOf3 = {0, 0}) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 2, 1}, {3, 4, 5}});
  o.Vertices[3].Map = mapOf3;
}

TEST(Weld, MappingToleranceDecidesWhetherCoincidentVerticesMerge) {
  struct Case {
    float map;  // mapping tolerance; 0 the one-argument form
    int vertices;
  } cases[] = {{0, 5}, {100, 4}, {-1, 4}, {0.02f, 4}, {0.005f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    HeapObj o;
    TwoTriangles(*o.o, {0.01f, 0});
    CObject3D* w = c.map == 0 ? ConvertLinear(o.o) : ConvertLinear(o.o, SMALLF, c.map);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->nVertices, c.vertices);
    EXPECT_EQ(w->nFaces, 2);
    for (int i = 0; i < w->nFaces; ++i) EXPECT_EQ(w->Faces[i].tag, 1);
    DeleteObject(w);
  }
}

TEST(Weld, SourceMarksGiveResultIndexAndTarget) {
  HeapObj o;
  TwoTriangles(*o.o);
  CObject3D* w = ConvertLinear(o.o, SMALLF, SMALLF2, 0);
  ASSERT_TRUE(w);
  ASSERT_EQ(w->nVertices, 4);
  const int tag2[6] = {0, 1, 2, 1, 2, 3}, link[6] = {-1, -1, -1, 1, 2, -1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(o->Vertices[i].tag2, tag2[i]) << i;
    EXPECT_EQ(Link(o->Vertices[i]), link[i]) << i;
  }
  // Light-map flag 0: nL is the source face.
  EXPECT_EQ(w->Faces[0].nL, 0);
  EXPECT_EQ(w->Faces[1].nL, 1);
  ExpectFace(w->Faces[1], 1, 2, 3);
  DeleteObject(w);
}

// The vertex half gives the map the whole weld applies: the kept vertices in
// order, each source vertex's result index and merge link, and the same repair
// (a non-number vertex loses its face); bad corners are refused untouched.
TEST(Weld, VertexHalfGivesTheWeldsMap) {
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken);
    HeapObj a, b;
    TwoTriangles(*a.o);
    TwoTriangles(*b.o);
    for (CObject3D* o : {a.o, b.o}) {
      o->Faces[1].tag2 = 1;  // only its corners may merge away
      if (broken) o->Vertices[5].Stok.x = NAN;
    }
    std::vector<int> where, from;
    ASSERT_TRUE(WeldVertices(a.o, SMALLF, SMALLF2, where, from));
    CObject3D* w = ConvertLinear(b.o, SMALLF, SMALLF2, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->nFaces, broken ? 1 : 2);
    ASSERT_EQ(a->nVertices, b->nVertices);
    ASSERT_EQ(a->nFaces, b->nFaces);
    ASSERT_EQ((int)where.size(), a->nVertices);
    for (int i = 0; i < a->nVertices; ++i) {
      EXPECT_EQ(where[(size_t)i], b->Vertices[i].tag2) << i;
      EXPECT_EQ(Link(a->Vertices[i]), Link(b->Vertices[i])) << i;
    }
    ASSERT_EQ((int)from.size(), w->nVertices);
    for (int j = 0; j < w->nVertices; ++j)
      EXPECT_EQ(memcmp(&a->Vertices[from[(size_t)j]].Stok, &w->Vertices[j].Stok, sizeof(CVector)), 0) << j;
    DeleteObject(w);
  }
  HeapObj o;
  TwoTriangles(*o.o);
  o->Faces[1].v2 = 99;
  std::vector<int> where{7}, from{7};
  EXPECT_FALSE(WeldVertices(o.o, SMALLF, SMALLF2, where, from));
  EXPECT_EQ(o->nFaces, 2);
}

TEST(Weld, CollapsedTrianglesGoAndNothingLeftGivesNull) {
  HeapObj o;
  // Face 1 has two corners 1e-6 apart; face 0 is sound.
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1e-6f}}, {{0, 2, 1}, {1, 2, 3}});
  CObject3D* w = ConvertLinear(o.o);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->nFaces, 1);
  EXPECT_EQ(w->nVertices, 3);
  DeleteObject(w);

  HeapObj flat;
  Build(*flat.o, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{0, 1, 2}, {2, 3, 0}});
  EXPECT_EQ(ConvertLinear(flat.o), nullptr);
  EXPECT_EQ(Optimize(flat.o), nullptr);
  EXPECT_EQ(Degen(flat.o), nullptr);
}

// The weld within the object's arrays leaves it as ConvertLinear's result would,
// record for record (the faces' corner pointers into its own array), and its
// argument as ConvertLinear leaves it where no face survives; an object with
// key frames is refused untouched.
TEST(Weld, InPlaceGivesTheRecordsOfTheCopy) {
  auto soup = [](CObject3D& o, int seed) {
    Rng rng{(unsigned)seed};
    std::vector<CVector> p;
    std::vector<Tri> f;
    for (int i = 0; i < 3000; ++i) {
      // Some within half SMALLF of a recent vertex, and chains of them.
      const int kind = p.empty() ? 0 : int(rng.Below(3));
      const CVector q = kind == 0 ? CVector{0.01f * float(rng.Below(300)), 0.01f * float(rng.Below(30)), 0.5f}
                                  : p[p.size() - 1 - rng.Below(std::min<size_t>(p.size(), 20))];
      p.push_back(kind == 0 ? q : CVector{q.x + 0.4f * SMALLF, q.y, q.z});
    }
    for (int i = 0; i < 4000; ++i) f.push_back({int(rng.Below(3000)), int(rng.Below(3000)), int(rng.Below(3000))});
    Build(o, p, f);
    for (int i = 0; i < 3000; ++i) o.Vertices[i].Map = {0.0004f * float(i % 3), 0.25f};
    for (int i = 0; i < 4000; ++i) o.Faces[i].nL = i, o.Faces[i].tag2 = i % 9 == 0;
  };
  struct Case {
    const char* name;
    std::function<void(CObject3D&)> make;
    float map;
  } cases[] = {
      {"merged", [](CObject3D& o) { TwoTriangles(o, {0.01f, 0}); }, 100},
      {"mapping apart", [](CObject3D& o) { TwoTriangles(o, {0.01f, 0}); }, 0.005f},
      {"collapsed face",
       [](CObject3D& o) { Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1e-6f}}, {{0, 2, 1}, {1, 2, 3}}); }, 0.001f},
      {"nothing left",
       [](CObject3D& o) { Build(o, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{0, 1, 2}, {2, 3, 0}}); }, 0.001f},
      {"broken position",
       [](CObject3D& o) {
         TwoTriangles(o);
         o.Vertices[5].Stok.x = NAN;
       },
       SMALLF2},
      {"soup", [&soup](CObject3D& o) { soup(o, 3); }, 0.0005f},
      {"soup, selected faces", [&soup](CObject3D& o) { soup(o, 5); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapObj copy, in;
    c.make(*copy.o);
    c.make(*in.o);
    CObject3D* w = ConvertLinear(copy.o, SMALLF, c.map);
    ASSERT_TRUE(ConvertLinearInPlace(in.o, SMALLF, c.map));
    const CObject3D* want = w ? w : copy.o;
    ASSERT_EQ(in->nVertices, want->nVertices);
    ASSERT_EQ(in->nFaces, want->nFaces);
    EXPECT_EQ(memcmp(in->Vertices, want->Vertices, sizeof(CVertex) * (size_t)want->nVertices), 0);
    for (int i = 0; i < want->nFaces; ++i) {
      CFace a = in->Faces[i], b = want->Faces[i];
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(a.v[k] - in->Vertices, b.v[k] - want->Vertices) << i;
        a.v[k] = b.v[k] = nullptr;
      }
      ASSERT_EQ(memcmp(&a, &b, sizeof a), 0) << i;
    }
    if (w) DeleteObject(w);
  }
  HeapObj keyed;
  TwoTriangles(*keyed.o);
  keyed->nKeys = 1;
  keyed->Keys[0] = new CShortVertex[6]();
  std::vector<CVertex> before(keyed->Vertices, keyed->Vertices + 6);
  EXPECT_FALSE(ConvertLinearInPlace(keyed.o, SMALLF, 100));
  EXPECT_EQ(keyed->nVertices, 6);
  EXPECT_EQ(memcmp(before.data(), keyed->Vertices, sizeof(CVertex) * 6), 0);
}

TEST(Weld, ChainsOfNearVerticesWeldIntoTheFirst) {
  HeapObj o;
  const float d = 0.8f * SMALLF;
  Build(*o.o, {{0, 0, 0}, {d, 0, 0}, {2 * d, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 3, 4}, {1, 3, 4}, {2, 3, 4}});
  CObject3D* w = ConvertLinear(o.o, SMALLF, SMALLF2);
  // Every face became one and the same triangle: three faces over three vertices.
  ASSERT_TRUE(w);
  EXPECT_EQ(w->nVertices, 3);
  EXPECT_EQ(Link(o->Vertices[1]), 0);
  EXPECT_EQ(Link(o->Vertices[2]), 0);
  DeleteObject(w);
}

TEST(Weld, SelectedFacesLimitWhichVerticesMergeAway) {
  // A cube whose six sides have vertices of their own (24); only the vertices of
  // the selected face may go, into coincident vertices of earlier sides.
  HeapObj o;
  CObject3D cube;
  BuildCube02(cube);
  for (int i = 0; i < 8; ++i) cube.Vertices[i].tag2 = 1;
  CObject3D* split = ReMakeVertices(&cube);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->nVertices, 36);
  split->Faces[11].tag2 = 1;
  const CFace sel = split->Faces[11];
  CObject3D* w = ConvertLinear(split, SMALLF, 100);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->nVertices, 33);
  for (int i = 0; i < split->nVertices; ++i) {
    const bool ofSelected = i == sel.v0 || i == sel.v1 || i == sel.v2;
    if (!ofSelected) EXPECT_EQ(Link(split->Vertices[i]), -1) << i;
    else EXPECT_LT(Link(split->Vertices[i]), i);
  }
  DeleteObject(w);
  DeleteObject(split);
  cube.Free();
}

TEST(Weld, SelectionWeldCases) {
  enum { NONE, ALL, SOME };
  for (int which : {NONE, ALL, SOME}) {
    SCOPED_TRACE(which);
    HeapObj o;
    TwoTriangles(*o.o);
    o->Faces[0].tag2 = which != NONE;
    o->Faces[1].tag2 = which == ALL ? 2 : 0;  // any selection value counts
    CObject3D* w = ConvertLinearSel(o.o, SMALLF, SMALLF2);
    ASSERT_TRUE(w);
    ASSERT_NE(w, o.o);
    EXPECT_EQ(w->nFaces, 2);
    // The seam between the selected and the unselected face stays open.
    EXPECT_EQ(w->nVertices, which == ALL ? 4 : 6);
    DeleteObject(w);
  }
}

TEST(Weld, CleanNaNDropsFacesOfBrokenPositionsAndKeepsKeysInStep) {
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {NAN, 0, 0}, {5, 5, 5}}, {{0, 2, 1}, {1, 2, 3}});
  o->Vertices[1].Map.x = NAN;
  o->Coo.y = NAN;
  o->nKeys = 1;
  o->Keys[0] = new CShortVertex[5]();
  for (int i = 0; i < 5; ++i) o->Keys[0][i].Stok.x = 10.0f + i;
  EXPECT_EQ(CleanNaN(o.o), 1);
  ASSERT_EQ(o->nFaces, 1);
  ASSERT_EQ(o->nVertices, 3);
  EXPECT_EQ(o->Vertices[1].Map.x, 0);
  EXPECT_EQ(o->Coo.y, 0);
  EXPECT_EQ(o->Faces[0].tag, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o->Keys[0][i].Stok.x, 10.0f + i);
  // Clean now: only the tags change.
  EXPECT_EQ(CleanNaN(o.o), 0);
  EXPECT_EQ(o->nVertices, 3);

  // A NaN mapping alone keeps every face but the unused vertex goes.
  HeapObj m;
  Build(*m.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {3, 3, 3}}, {{0, 2, 1}});
  m->Vertices[2].Map.y = NAN;
  EXPECT_EQ(CleanNaN(m.o), 1);
  EXPECT_EQ(m->nFaces, 1);
  EXPECT_EQ(m->nVertices, 3);
  // Every face touching a broken position: the arrays stay.
  HeapObj all;
  Build(*all.o, {{NAN, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  EXPECT_EQ(CleanNaN(all.o), 1);
  EXPECT_EQ(all->nFaces, 1);
  EXPECT_EQ(all->Faces[0].tag, 0);
}

TEST(Weld, ReMakeVerticesSplitsMarkedVerticesAndKeepsTheirKeys) {
  HeapObj o;
  BuildCube02(*o.o);
  EXPECT_EQ(ReMakeVertices(o.o), nullptr);  // nothing marked
  o->nKeys = 1;
  o->Keys[0] = new CShortVertex[8]();
  for (int i = 0; i < 8; ++i) o->Keys[0][i].Stok.x = (float)i, o->Vertices[i].tag2 = i != 7;
  CObject3D* r = ReMakeVertices(o.o);
  ASSERT_TRUE(r);
  // Vertex 7 is used by 6 corners but stays shared; the other 30 corners split.
  EXPECT_EQ(r->nVertices, 31);
  ASSERT_EQ(r->nFaces, 12);
  ASSERT_EQ(r->nKeys, 1);
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& d = r->Faces[i];
    const CFace& s = o->Faces[i];
    const int dv[3] = {d.v0, d.v1, d.v2}, sv[3] = {s.v0, s.v1, s.v2};
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(r->Vertices[dv[c]].Stok.x, o->Vertices[sv[c]].Stok.x);
      EXPECT_EQ(r->Keys[0][dv[c]].Stok.x, (float)sv[c]);
    }
  }
  DeleteObject(r);
  HeapObj empty;
  EXPECT_EQ(ReMakeVertices(empty.o), nullptr);
}

TEST(Weld, OptimizeMergesCoplanarFacesAndKeepsTheKind) {
  // A flat 3 x 3 grid of quads (18 triangles) becomes two triangles.
  HeapObj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(3, p, t);
  Build(*o.o, p, t);
  o->Layer = 7;
  o->NurbsLevel = 2;
  CObject3D* r = Optimize(o.o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nFaces, 2);
  EXPECT_EQ(r->Layer, 7);
  EXPECT_EQ(r->NurbsLevel, 2);
  DeleteObject(r);
}


// A corner not a number, infinite or far out of any cell range: the merge runs
// and gives a sound object (or none).
TEST(Weld, OptimizeWithPositionsOutOfRange) {
  for (float bad : {NAN, INFINITY, -1e30f, 1e30f}) {
    HeapObj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    GridMesh(3, p, t);
    p[0].x = bad;
    p[5].z = -bad;
    Build(*o.o, p, t);
    CObject3D* r = Optimize(o.o);
    if (r) {
      EXPECT_TRUE(AllFaceCornersValid(*r)) << bad;
    }
    DeleteObject(r);
  }
}
TEST(Weld, DegenerateFaceTests) {
  // A sound triangle of a closed tetrahedron, then each test on one face.
  struct Case {
    const char* what;
    std::vector<CVector> p;
    Tri t;
    bool marked;
  } cases[] = {
      {"sound", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, false},
      {"short edge", {{0, 0, 0}, {1e-6f, 0, 0}, {0, 1, 0}}, {0, 1, 2}, true},
      {"corner on the opposite edge", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, true},
      {"repeated corner", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeapObj o;
    Build(*o.o, c.p, {c.t});
    if (!c.marked) o->Faces[0].Norm = CVector{0, 0, 1};
    EXPECT_EQ(MarkDegenerateFaces(o.o, SMALLF, SMALLF), c.marked ? 1 : 0);
  }
  // A neighbour across an edge facing away marks both.
  HeapObj fold;
  Build(*fold.o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
  fold->Faces[0].Norm = CVector{0, 0, 1};
  fold->Faces[1].Norm = CVector{0, 0, -1};
  EXPECT_EQ(MarkDegenerateFaces(fold.o, SMALLF, SMALLF), 2);
}

TEST(Weld, DegenKeepsASoundClosedBoxAndDropsASliver) {
  HeapObj o;
  BuildCubeOutward(*o.o, 0, 1);
  CObject3D* r = Degen(o.o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nFaces, 12);
  ExpectClosedByPosition(*r);
  DeleteObject(r);
  // A quad and a sliver along its lower edge: the sliver goes.
  HeapObj s;
  Build(*s.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0}}, {{0, 2, 1}, {1, 2, 3}, {0, 1, 4}});
  r = Degen(s.o);
  ASSERT_TRUE(r);
  for (int i = 0; i < r->nFaces; ++i) EXPECT_GT(WindingNormal(*r, r->Faces[i]).Norme(), 0.5f) << i;
  DeleteObject(r);
}

TEST(Weld, UnitBoxAndBack) {
  HeapObj o;
  BuildCube02(*o.o);
  o->Vertices[7].Stok = CVector{2, 2, 6};
  o->Coo = CVector{1, 2, 3};
  HeapObj ref;
  BuildCube02(*ref.o);
  ref->Vertices[7].Stok = CVector{2, 2, 6};
  ref->Coo = CVector{1, 2, 3};
  OBJScale(ref.o);
  EXPECT_EQ(ref->Coo.x, 0);
  for (int i = 0; i < ref->nVertices; ++i) {
    const CVector& p = ref->Vertices[i].Stok;
    EXPECT_LE(fabsf(p.x), 0.5f);
    EXPECT_LE(fabsf(p.z), 0.5f);
  }
  EXPECT_FLOAT_EQ(ref->Vertices[7].Stok.z, 0.5f);
  EXPECT_FLOAT_EQ(ref->BoxCenter.z, 6.0f);
  OBJRestore(ref.o, ref.o);
  o->Calculate();
  ref->Calculate();
  for (int i = 0; i < o->nVertices; ++i) {
    EXPECT_NEAR(ref->Vertices[i].Calc.x, o->Vertices[i].Calc.x, 1e-5f);
    EXPECT_NEAR(ref->Vertices[i].Calc.z, o->Vertices[i].Calc.z, 1e-5f);
  }
  // A flat object keeps its numbers: the thin axis is only moved.
  HeapObj flat;
  Build(*flat.o, {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}}, {{0, 2, 1}});
  OBJScale(flat.o);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(flat->Vertices[i].Stok.y, 0);
}

TEST(Weld, CarriesNameAndKeyNames) {
  HeapObj o;
  TwoTriangles(*o.o);
  strcpy(o->Name, "ROCK");
  o->AnimString = strdup("walk");
  CObject3D* w = ConvertLinear(o.o);
  ASSERT_TRUE(w);
  EXPECT_STREQ(w->Name, "ROCK");
  ASSERT_TRUE(w->AnimString);
  EXPECT_STREQ(w->AnimString, "walk");
  EXPECT_NE(w->AnimString, o->AnimString);
  DeleteObject(w);
}

TEST(Weld, ObjectsWithCornersOutsideAreRefused) {
  HeapObj o;
  TwoTriangles(*o.o);
  o->Faces[1].v2 = 99;
  EXPECT_EQ(ConvertLinear(o.o), nullptr);
  EXPECT_EQ(ConvertLinearSel(o.o, SMALLF, SMALLF2), nullptr);
  EXPECT_EQ(Optimize(o.o), nullptr);
  o->Vertices[0].tag2 = 1;
  EXPECT_EQ(ReMakeVertices(o.o), nullptr);
}

// A large weld on a call's workers searches its vertices in ranges: near
// copies whose first lies in the range before, chains of them and copies kept
// apart by their mapping weld as in one pass, to the same object and links.
TEST(WeldThreads, LargeWeldOnWorkersMatchesOnePass) {
  auto make = [](HeapObj& o) {
    Rng rng{7};
    std::vector<CVector> p;
    std::vector<Tri> f;
    for (int i = 0; i < 60000; ++i) {
      const int kind = int(rng.Below(4));
      if (kind > 0 && !p.empty()) {
        // Within half SMALLF of a recent vertex, or of the last one (a chain).
        const CVector& q = kind == 3 ? p.back() : p[p.size() - 1 - rng.Below(std::min<size_t>(p.size(), 50))];
        p.push_back({q.x + 0.5f * SMALLF * (rng.Below(3) - 1.0f), q.y, q.z + 0.4f * SMALLF});
      } else {
        p.push_back({0.001f * float(rng.Below(100000)), 0.01f * float(rng.Below(100)), 0.5f});
      }
    }
    for (int i = 0; i < 70000; ++i) f.push_back({int(rng.Below(60000)), int(rng.Below(60000)), int(rng.Below(60000))});
    Build(*o.o, p, f);
    for (int i = 0; i < 60000; i += 7) o->Vertices[i].Map = {0.5f, 0.5f};
  };
  HeapObj alone, pooled;
  make(alone);
  make(pooled);
  CObject3D* one = ConvertLinear(alone.o, SMALLF, SMALLF2);
  const int workers = BooleanWorkers();
  SetBooleanWorkers(4);
  CObject3D* four;
  {
    CWorkerScope pool(4);
    four = ConvertLinear(pooled.o, SMALLF, SMALLF2);
  }
  SetBooleanWorkers(workers);
  ASSERT_TRUE(one && four);
  EXPECT_LT(one->nVertices, 40000);
  ASSERT_EQ(four->nVertices, one->nVertices);
  ASSERT_EQ(four->nFaces, one->nFaces);
  EXPECT_EQ(memcmp(four->Vertices, one->Vertices, sizeof(CVertex) * size_t(one->nVertices)), 0);
  for (int i = 0; i < one->nFaces; ++i) {
    ASSERT_EQ(four->Faces[i].v0, one->Faces[i].v0) << i;
    ASSERT_EQ(four->Faces[i].v1, one->Faces[i].v1) << i;
    ASSERT_EQ(four->Faces[i].v2, one->Faces[i].v2) << i;
  }
  for (int i = 0; i < alone->nVertices; ++i) {
    ASSERT_EQ(Link(pooled->Vertices[i]), Link(alone->Vertices[i])) << i;
    ASSERT_EQ(pooled->Vertices[i].tag2, alone->Vertices[i].tag2) << i;
  }
  DeleteObject(one);
  DeleteObject(four);
}

}  // namespace weld_test
