// Box meshes and navigation meshes: the validity limit, box meshes at both
// scales and under a placement, the choice of boxes in a tree, the generator's
// growing room, the face selection, the result's frame and its hand-over, and
// the star of planes against a python transcription of its table, and the
// metaball tubes and surface.
#include "physics/navmesh.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "mesh/volumes/metaballs.h"
#include "mesh_helpers.h"

namespace {

// tests/physics/make_star_table.py -1 -2 -3 4 5 6
const float kStarVertices[32][5] = {
    {0.0f, -2.0f, 6.0f, 1.0f, 0.0f},
    {0.0f, -2.0f, -3.0f, 0.0f, 0.0f},
    {0.0f, 5.0f, -3.0f, 0.0f, 1.0f},
    {0.0f, 5.0f, 6.0f, 1.0f, 1.0f},
    {0.0f, -2.0f, 6.0f, 1.0f, 0.0f},
    {0.0f, -2.0f, -3.0f, 0.0f, 0.0f},
    {0.0f, 5.0f, -3.0f, 0.0f, 1.0f},
    {0.0f, 5.0f, 6.0f, 1.0f, 1.0f},
    {-1.0f, -2.0f, 0.0f, 1.0f, 0.0f},
    {4.0f, -2.0f, 0.0f, 0.0f, 0.0f},
    {4.0f, 5.0f, 0.0f, 0.0f, 1.0f},
    {-1.0f, 5.0f, 0.0f, 1.0f, 1.0f},
    {-1.0f, -2.0f, 0.0f, 1.0f, 0.0f},
    {4.0f, -2.0f, 0.0f, 0.0f, 0.0f},
    {4.0f, 5.0f, 0.0f, 0.0f, 1.0f},
    {-1.0f, 5.0f, 0.0f, 1.0f, 1.0f},
    {-0.7071f, -2.0f, 4.2426f, 1.0f, 0.0f},
    {2.8284f, -2.0f, -2.1213f, 0.0f, 0.0f},
    {2.8284f, 5.0f, -2.1213f, 0.0f, 1.0f},
    {-0.7071f, 5.0f, 4.2426f, 1.0f, 1.0f},
    {-0.7071f, -2.0f, 4.2426f, 1.0f, 0.0f},
    {2.8284f, -2.0f, -2.1213f, 0.0f, 0.0f},
    {2.8284f, 5.0f, -2.1213f, 0.0f, 1.0f},
    {-0.7071f, 5.0f, 4.2426f, 1.0f, 1.0f},
    {-0.7071f, -2.0f, -2.1213f, 1.0f, 0.0f},
    {2.8284f, -2.0f, 4.2426f, 0.0f, 0.0f},
    {2.8284f, 5.0f, 4.2426f, 0.0f, 1.0f},
    {-0.7071f, 5.0f, -2.1213f, 1.0f, 1.0f},
    {-0.7071f, -2.0f, -2.1213f, 1.0f, 0.0f},
    {2.8284f, -2.0f, 4.2426f, 0.0f, 0.0f},
    {2.8284f, 5.0f, 4.2426f, 0.0f, 1.0f},
    {-0.7071f, 5.0f, -2.1213f, 1.0f, 1.0f},
};
const int kStarFaces[16][3] = {
    {3, 2, 1},
    {3, 1, 0},
    {7, 5, 6},
    {7, 4, 5},
    {11, 10, 9},
    {11, 9, 8},
    {15, 13, 14},
    {15, 12, 13},
    {19, 18, 17},
    {19, 17, 16},
    {23, 21, 22},
    {23, 20, 21},
    {27, 26, 25},
    {27, 25, 24},
    {31, 29, 30},
    {31, 28, 29},
};

struct NavHanded {
  CObject3D* result;
  int index, added;
};
std::vector<NavHanded> nav_handed;
bool nav_accept = true;

bool NavRecord(CObject3D* result, int index, int added) {
  if (!nav_accept) return false;
  nav_handed.push_back({result, index, added});
  return true;
}

// Installs the recording hook for one test and frees what it took.
struct NavHook {
  NavMeshAppendFunction saved = NavMeshAppendHook;
  NavHook() {
    NavMeshAppendHook = NavRecord;
    nav_accept = true;
    nav_handed.clear();
  }
  ~NavHook() {
    for (NavHanded& h : nav_handed) DeleteObject(h.result);
    nav_handed.clear();
    NavMeshAppendHook = saved;
  }
};

struct NavBounds {
  CVector lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
};

NavBounds NavBoundsOf(const CObject3D& o, bool world) {
  NavBounds b;
  for (int i = 0; i < o.nVertices; ++i) {
    const CVector& p = world ? o.Vertices[i].Calc : o.Vertices[i].Stok;
    b.lo.Init(fminf(b.lo.x, p.x), fminf(b.lo.y, p.y), fminf(b.lo.z, p.z));
    b.hi.Init(fmaxf(b.hi.x, p.x), fmaxf(b.hi.y, p.y), fmaxf(b.hi.z, p.z));
  }
  return b;
}

void ExpectNavBounds(const NavBounds& b, CVector lo, CVector hi, const char* what) {
  EXPECT_NEAR(b.lo.x, lo.x, 1e-4f) << what;
  EXPECT_NEAR(b.lo.y, lo.y, 1e-4f) << what;
  EXPECT_NEAR(b.lo.z, lo.z, 1e-4f) << what;
  EXPECT_NEAR(b.hi.x, hi.x, 1e-4f) << what;
  EXPECT_NEAR(b.hi.y, hi.y, 1e-4f) << what;
  EXPECT_NEAR(b.hi.z, hi.z, 1e-4f) << what;
}

// Two faces with one corner on each half axis: a box of half sizes 3, 2, 1
// along the world axes about the origin, too few faces to split.
void BuildNavOcta(CObject3D& o) {
  Build(o, {{3, 0, 0}, {0, 2, 0}, {0, 0, 1}, {-3, 0, 0}, {0, -2, 0}, {0, 0, -1}}, {{0, 1, 2}, {3, 4, 5}});
}

// Two unit cubes (half size 1) about x = -5 and x = 5, each side split on the
// diagonal that keeps every coordinate plane a mirror: faces 0-11 the left one.
void BuildNavTwoCubes(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<Tri> tris;
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  auto parity = [](int v) { return ((v & 1) + (v >> 1 & 1) + (v >> 2 & 1)) & 1; };
  for (float cx : {-5.0f, 5.0f}) {
    const int b = (int)p.size();
    for (int i = 0; i < 8; ++i) p.push_back({cx + ((i & 1) ? 1 : -1), (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
    for (const auto& q : quads) {
      if (parity(q[0]) == 0) {
        tris.push_back({b + q[0], b + q[2], b + q[1]});
        tris.push_back({b + q[0], b + q[3], b + q[2]});
      } else {
        tris.push_back({b + q[0], b + q[3], b + q[1]});
        tris.push_back({b + q[1], b + q[3], b + q[2]});
      }
    }
  }
  Build(o, p, tris);
}

}  // namespace

TEST(NavMesh, BoxValidity) {
  struct Case {
    float half;
    bool valid;
  } cases[] = {{0.001f, true}, {0.0009f, false}, {-0.002f, true}, {0, false}, {NAN, false}};
  for (const Case& c : cases)
    for (int k = 0; k < 3; ++k) {
      CPOB b;
      b.InitCube(4, 4, 4);
      b.extentMax[k] = c.half;
      EXPECT_EQ(POBValid(&b), c.valid) << "half " << c.half << " on axis " << k;
    }
  EXPECT_FALSE(POBValid(nullptr));
}

// InitCube (2, 2, 2) at the origin: -1 to 1 at full scale, -0.75 to 0.75 at
// 75 %. A box of sizes 2, 4, 6 about (1, 0, 0) on an object at (5, 0, 0) turned
// 90 degrees about y ((x, y, z) -> (-z, y, x)): x 2 to 8, y -2 to 2, z 0 to 2.
TEST(NavMesh, BoxMeshSpansItsBoxInTheWorld) {
  struct Case {
    const char* name;
    CVector size, centre, coo, rot;
    unsigned char scale;
    CVector lo, hi;
  } cases[] = {
      {"full box", {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, {-1, -1, -1}, {1, 1, 1}},
      {"75 %", {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, {-0.75f, -0.75f, -0.75f}, {0.75f, 0.75f, 0.75f}},
      {"placed and turned", {2, 4, 6}, {1, 0, 0}, {5, 0, 0}, {0, 90, 0}, 0, {2, -2, 0}, {8, 2, 2}},
  };
  for (const Case& c : cases) {
    Obj o;
    o.Coo = c.coo;
    o.Rot = c.rot;
    CPOB b;
    b.InitCube(c.size.x, c.size.y, c.size.z);
    b.centre = c.centre;
    genpobmeshscale = c.scale;
    CObject3D* m = genPOBMesh(&o, &b);
    genpobmeshscale = 0;
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(m->nVertices, 24) << c.name;
    EXPECT_EQ(m->nFaces, 12) << c.name;
    ExpectNavBounds(NavBoundsOf(*m, true), c.lo, c.hi, c.name);
    DeleteObject(m);
  }
  Obj o;
  EXPECT_EQ(genPOBMesh(&o, nullptr), nullptr);
}

// Hand-made trees: which boxes a navigation mesh is made of.
TEST(NavMesh, BoxesGatheredFromTheTree) {
  // Node 0 the root, 1-2 its children, 3-6 the grandchildren, 7-14 the next
  // level, 15-30 the last.
  struct Case {
    const char* name;
    int levels, mode;
    std::vector<int> invalid, expected;
  } cases[] = {
      {"root alone", 1, 0, {}, {0}},
      {"two valid children", 2, 0, {}, {1, 2}},
      {"an invalid child", 2, 0, {2}, {0}},
      {"an invalid root does not matter", 2, 0, {0}, {1, 2}},
      {"four grandchildren, mode 0", 3, 0, {}, {3, 4, 5, 6}},
      {"an invalid grandchild: the children", 3, 0, {5}, {1, 2}},
      {"an invalid grandchild and child: the root", 3, 0, {5, 1}, {0}},
      {"grandchildren without children, mode 1", 3, 1, {}, {3, 4, 5, 6}},
      {"their children, mode 1", 4, 1, {}, {7, 8, 9, 10, 11, 12, 13, 14}},
      {"mode 0 stops at the grandchildren", 5, 0, {}, {3, 4, 5, 6}},
      {"the last level, mode 1", 5, 1, {},
       {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
      {"an invalid last box: its parent", 5, 1, {18}, {15, 16, 8, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
      {"an invalid box at level 3 is used", 4, 1, {8}, {7, 8, 9, 10, 11, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    CPOB nodes[31];
    const int count = (1 << c.levels) - 1;
    for (int i = 0; i < 31; ++i) {
      nodes[i].InitCube(2, 2, 2);
      nodes[i].extra = nullptr;
      nodes[i].first = 2 * i + 1 < count ? &nodes[2 * i + 1] : nullptr;
      nodes[i].second = 2 * i + 2 < count ? &nodes[2 * i + 2] : nullptr;
    }
    for (int i : c.invalid) nodes[i].extentMax[1] = 0;
    CPOB* boxes[16];
    const int n = GatherNavMeshBoxes(&nodes[0], c.mode, boxes);
    std::vector<int> got;
    for (int i = 0; i < n; ++i) got.push_back((int)(boxes[i] - nodes));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// The builder's room grows to take a whole object; faces name appended
// vertices only, offset by the vertices held before.
TEST(NavMesh, GeneratorRoomGrows) {
  CGenerator* g = NewGenerator(4, 2);
  ASSERT_NE(g, nullptr);
  Obj cube;
  cube.Cube2(2, 2, 2);
  CMatrix I;
  I.Id();
  cube.Calculate(&I, &I);
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(AddCalcGrowing(g, &cube));
    EXPECT_EQ(g->nVertices, 24 * round);
    EXPECT_EQ(g->nFaces, 12 * round);
  }
  for (int f = 0; f < g->nFaces; ++f) {
    const int base = f < 12 ? 0 : 24;
    for (int v : {g->Faces[f].v0, g->Faces[f].v1, g->Faces[f].v2}) {
      EXPECT_GE(v, base) << "face " << f;
      EXPECT_LT(v, base + 24) << "face " << f;
    }
  }
  DeleteGenerator(g);
}

// Too few faces to split: the root box's mesh alone (24 vertices, 12 faces),
// back in the object's own frame however it is placed, with its placement,
// face marks cleared and the object's index handed on.
TEST(NavMesh, FewFacesGiveTheRootBoxInTheObjectFrame) {
  NavHook hook;
  Obj o;
  BuildNavOcta(o);
  o.Coo = CVector{5, 1, 2};
  o.Rot = CVector{0, 90, 30};
  CreateNavMeshPOB(7, &o, 0, 1);
  ASSERT_EQ(nav_handed.size(), 1u);
  const NavHanded& h = nav_handed[0];
  EXPECT_EQ(h.index, 7);
  EXPECT_EQ(h.added, 1);
  EXPECT_EQ(h.result->nVertices, 24);
  EXPECT_EQ(h.result->nFaces, 12);
  ExpectNavBounds(NavBoundsOf(*h.result, false), {-3, -2, -1}, {3, 2, 1}, "octa");
  EXPECT_EQ(h.result->Coo.x, 5);
  EXPECT_EQ(h.result->Rot.z, 30);
  for (int f = 0; f < h.result->nFaces; ++f) {
    EXPECT_EQ(h.result->Faces[f].tag, 0);
    EXPECT_EQ(h.result->Faces[f].tag2, 0);
    EXPECT_NEAR(h.result->Faces[f].Norm.Norme(), 1, 1e-4f);
  }
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, 1);  // the whole object took part
}

// Faces marked 1 alone are boxed; without marks the whole object is.
TEST(NavMesh, MarkedFacesOnly) {
  struct Case {
    const char* name;
    bool mark;
    CVector lo, hi;
  } cases[] = {{"left cube marked", true, {-6, -1, -1}, {-4, 1, 1}}, {"no mark", false, {-6, -1, -1}, {6, 1, 1}}};
  for (const Case& c : cases) {
    NavHook hook;
    Obj o;
    BuildNavTwoCubes(o);
    if (c.mark)
      for (int f = 0; f < 12; ++f) o.Faces[f].tag2 = 1;
    CreateNavMeshPOB(3, &o, 0, 0);
    ASSERT_EQ(nav_handed.size(), 1u) << c.name;
    ExpectNavBounds(NavBoundsOf(*nav_handed[0].result, false), c.lo, c.hi, c.name);
    for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, c.mark ? (f < 12 ? 1 : 0) : 1) << c.name;
  }
}

// The proxy of shrunk boxes: 75 % of the box, the scale flag back to 0.
TEST(NavMesh, ShrunkBoxesProxy) {
  NavHook hook;
  Obj o;
  BuildNavOcta(o);
  CreateNavMeshPOB2(2, &o, 1, 0);
  ASSERT_EQ(nav_handed.size(), 1u);
  ExpectNavBounds(NavBoundsOf(*nav_handed[0].result, false), {-2.25f, -1.5f, -0.75f}, {2.25f, 1.5f, 0.75f}, "75 %");
  EXPECT_EQ(genpobmeshscale, 0);
}

// The star of planes over the bounds (-1, -2, -3) to (4, 5, 6), in the object's
// own frame whatever its placement, against the python transcription.
TEST(NavMesh, StarOfPlanes) {
  NavHook hook;
  Obj o;
  Build(o, {{-1, -2, -3}, {4, 5, 6}, {0, 0, 0}}, {{0, 1, 2}});
  o.Coo = CVector{10, 20, 30};
  o.Rot = CVector{45, 0, 0};
  CreateNavMeshPOB2(4, &o, 2, 1);
  ASSERT_EQ(nav_handed.size(), 1u);
  const CObject3D& r = *nav_handed[0].result;
  ASSERT_EQ(r.nVertices, 32);
  ASSERT_EQ(r.nFaces, 16);
  for (int i = 0; i < 32; ++i) {
    EXPECT_NEAR(r.Vertices[i].Stok.x, kStarVertices[i][0], 1e-4f) << "vertex " << i;
    EXPECT_NEAR(r.Vertices[i].Stok.y, kStarVertices[i][1], 1e-4f) << "vertex " << i;
    EXPECT_NEAR(r.Vertices[i].Stok.z, kStarVertices[i][2], 1e-4f) << "vertex " << i;
    EXPECT_EQ(r.Vertices[i].Map.u, kStarVertices[i][3]) << "vertex " << i;
    EXPECT_EQ(r.Vertices[i].Map.v, kStarVertices[i][4]) << "vertex " << i;
  }
  for (int f = 0; f < 16; ++f) {
    EXPECT_EQ(r.Faces[f].v0, kStarFaces[f][0]) << "face " << f;
    EXPECT_EQ(r.Faces[f].v1, kStarFaces[f][1]) << "face " << f;
    EXPECT_EQ(r.Faces[f].v2, kStarFaces[f][2]) << "face " << f;
  }
  EXPECT_EQ(r.Coo.y, 20);
  EXPECT_EQ(r.Rot.x, 45);
}

// Calls that make nothing, and a result nobody takes: freed (the leak check
// of the sanitised build sees it).
TEST(NavMesh, NothingMadeOrRefused) {
  NavHook hook;
  Obj o;
  BuildNavOcta(o);
  CreateNavMeshPOB(0, &o, 3, 0);
  CreateNavMeshPOB(0, &o, -1, 0);
  CreateNavMeshPOB2(0, &o, 0, 0);
  CreateNavMeshPOB(0, nullptr, 0, 0);
  Obj empty;
  CreateNavMeshPOB(0, &empty, 0, 0);
  EXPECT_TRUE(nav_handed.empty());
  nav_accept = false;
  CreateNavMeshPOB(0, &o, 0, 0);
  CreateNavMeshPOB2(0, &o, 2, 0);
  NavMeshAppendHook = nullptr;
  CreateNavMeshPOB(0, &o, 1, 0);
  EXPECT_TRUE(nav_handed.empty());
}

// Tubes along the largest axes: one for half sizes (3, 1, 1), of value 1.8 at
// both ends, through the box centre placed and turned as in the box mesh case
// ((1, 0, 0) on an object at (5, 0, 0) turned 90 degrees about y is (5, 0, 1),
// the first axis (0, 0, 1)); two for a tie of two; three for a cube.
TEST(NavMesh, MetaballTubesAlongTheLargestAxes) {
  struct Case {
    const char* name;
    CVector size;
    int tubes;
  } cases[] = {{"3, 1, 1", {6, 2, 2}, 1}, {"2, 2, 1", {4, 4, 2}, 2}, {"cube", {2, 2, 2}, 3}, {"1, 1, 3", {2, 2, 6}, 1}};
  for (const Case& c : cases) {
    Obj o;
    o.Coo = CVector{5, 0, 0};
    o.Rot = CVector{0, 90, 0};
    CPOB b;
    b.InitCube(c.size.x, c.size.y, c.size.z);
    b.centre = CVector{1, 0, 0};
    CMetaballs* set = new CMetaballs;
    AddPOBMeta(set, &o, &b);
    EXPECT_EQ(set->nTubes, c.tubes) << c.name;
    EXPECT_EQ(set->nBalls, 0) << c.name;
    for (int t = 0; t < set->nTubes; ++t) {
      const CMetaTube& tube = set->Tubes[t];
      const CVector mid = 0.5f * (tube.a + tube.b);
      EXPECT_NEAR(mid.x, 5, 1e-5f) << c.name;
      EXPECT_NEAR(mid.z, 1, 1e-5f) << c.name;
      const float half = 0.5f * (tube.b - tube.a).Norme();
      EXPECT_NEAR(tube.va, 0.6f * half, 1e-5f) << c.name;
      EXPECT_EQ(tube.va, tube.vb) << c.name;
    }
    if (c.tubes == 1 && c.size.x == 6) {
      const CMetaTube& tube = set->Tubes[0];
      EXPECT_NEAR(tube.a.x, 5, 1e-5f);
      EXPECT_NEAR(tube.a.z, 4, 1e-5f);
      EXPECT_NEAR(tube.b.z, -2, 1e-5f);
      EXPECT_NEAR(tube.va, 1.8f, 1e-6f);
    }
    delete set;
  }
  CMetaballs* set = new CMetaballs;
  Obj o;
  AddPOBMeta(set, &o, nullptr);
  AddPOBMeta(nullptr, &o, nullptr);
  EXPECT_EQ(set->nTubes, 0);
  delete set;
}

// The metaball navigation mesh: a welded closed surface about each cube's
// boxes, back in the object's frame with its placement; the radius is kept. A
// small cube about (100, 7, 7), far from the object's origin (radius 101.6, so
// cells of 14.5 whose corners all lie 7 or more off the cube's tubes, where the
// field stays below the level), gives an empty surface and adds nothing.
TEST(NavMesh, MetaballSurface) {
  NavHook hook;
  Obj o;
  BuildNavTwoCubes(o);
  o.Coo = CVector{3, 4, 5};
  o.Rot = CVector{0, 30, 0};
  CreateNavMeshPOB(6, &o, 2, 1);
  EXPECT_NEAR(o.Radius, sqrtf(38), 1e-4f);
  ASSERT_EQ(nav_handed.size(), 1u);
  const CObject3D& r = *nav_handed[0].result;
  EXPECT_EQ(nav_handed[0].index, 6);
  EXPECT_EQ(r.Coo.z, 5);
  EXPECT_EQ(r.Rot.y, 30);
  ASSERT_GT(r.nFaces, 0);
  int left = 0, right = 0;
  for (int i = 0; i < r.nVertices; ++i) {
    const CVector& p = r.Vertices[i].Stok;
    EXPECT_TRUE(fabsf(p.x) > 3.5f && fabsf(p.x) < 6.5f && fabsf(p.y) < 1.5f && fabsf(p.z) < 1.5f)
        << p.x << " " << p.y << " " << p.z;
    (p.x < 0 ? left : right)++;
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  // Welded and closed: every edge meets its reverse once.
  std::vector<std::pair<int, int>> edges;
  for (int f = 0; f < r.nFaces; ++f) {
    const int v[3] = {r.Faces[f].v0, r.Faces[f].v1, r.Faces[f].v2};
    for (int k = 0; k < 3; ++k) edges.push_back({v[k], v[(k + 1) % 3]});
  }
  std::sort(edges.begin(), edges.end());
  for (const auto& e : edges)
    EXPECT_TRUE(std::binary_search(edges.begin(), edges.end(), std::make_pair(e.second, e.first)))
        << e.first << "-" << e.second;

  Obj far;
  std::vector<CVector> p;
  std::vector<Tri> tris;
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int i = 0; i < 8; ++i) p.push_back({100.0f + ((i & 1) ? 1 : -1), (i & 2) ? 8.0f : 6.0f, (i & 4) ? 8.0f : 6.0f});
  for (const auto& q : quads) {
    tris.push_back({q[0], q[2], q[1]});
    tris.push_back({q[0], q[3], q[2]});
  }
  Build(far, p, tris);
  CreateNavMeshPOB(1, &far, 2, 0);
  EXPECT_EQ(nav_handed.size(), 1u);
  EXPECT_GT(far.Radius, 100);
}
