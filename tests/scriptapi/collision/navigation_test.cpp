// Navigation meshes: the face under a point, the step one face ahead, the
// depth-limited search toward a goal face with and without blocked faces, on
// a strip of triangles; the refusals and a search deeper than any call stack.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <array>
#include <string>

#include "collision_fixture.h"
#include "play_harness.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

extern thread_local unsigned char ValueTestIntersection;
extern thread_local int arr_rec_faces_nav_mesh;

namespace collision_test {
namespace {

// Squares of side 1 along x in the plane y 0, two triangles each: face 2i is
// (i, 0, 0) (i + 1, 0, 0) (i + 1, 0, 1), face 2i + 1 is (i, 0, 0) (i + 1, 0, 1)
// (i, 0, 1); normals up, world positions the local ones, adjacency built.
CObject3D* Strip(int squares) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i <= squares; ++i) {
    p.push_back({float(i), 0, 0});
    p.push_back({float(i), 0, 1});
  }
  for (int i = 0; i < squares; ++i) {
    const int b = 2 * i, c = 2 * i + 1, b1 = 2 * i + 2, c1 = 2 * i + 3;
    t.push_back({b, b1, c1});
    t.push_back({b, c1, c});
  }
  CObject3D* o = new CObject3D;
  Build(*o, p, t);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc = o->Vertices[i].Stok;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.NormCalc = f.Norm = {0, 1, 0};
    const int square = i / 2;
    if (i % 2 == 0) {  // across the bottom edge: none; the right edge: the next square's second; the diagonal
      f.f01 = -1;
      f.f12 = square + 1 < squares ? 2 * square + 3 : -1;
      f.f20 = i + 1;
    } else {  // the diagonal; the top edge: none; the left edge: the previous square's first
      f.f01 = i - 1;
      f.f12 = -1;
      f.f20 = square > 0 ? 2 * square - 2 : -1;
    }
  }
  o->F012 = 1;
  return o;
}

class Navigation : public SceneCase {
 protected:
  void SetUp() override {
    SceneCase::SetUp();
    ValueTestIntersection = 0;
    arr_rec_faces_nav_mesh = -1;
  }
};

void ExpectAt(const CVector& got, const CVector& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

TEST_F(Navigation, TheFaceUnderAPoint) {
  PutWorld(Strip(4));
  PutAdded(Strip(4));
  const struct {
    const char* name;
    CVector p;
    int face, inside;
  } cases[] = {
      {"inside the first", {0.7f, 0, 0.2f}, 0, 1},
      {"far above it", {0.7f, 500, 0.2f}, 0, 1},
      {"on the diagonal: the lower face", {0.5f, 0, 0.5f}, 0, 1},
      {"in the second", {0.2f, 0, 0.7f}, 1, 1},
      {"past the end: the nearest centre", {10, 0, 0.3f}, 6, 0},
      {"beyond 1000000", {2000000, 0, 0}, -1, 0},
  };
  for (const auto& c : cases)
    for (int (*fn)(Variable*) : {script_get_tri_navmesh, script_get_tri_navmesh_added}) {
      Args a({0}, {c.p});
      EXPECT_EQ(fn(a.v), c.face) << c.name;
      EXPECT_EQ(script_int_tri_navmesh(nullptr), c.inside) << c.name;
    }
  const struct {
    const char* name;
    CVector p;
    float h;
    int face, inside;
  } along[] = {{"down through the first", {0.7f, 5, 0.2f}, -10, 0, 1},
               {"up from below the fourth", {1.2f, -5, 0.7f}, 10, 3, 1},
               {"short of it: the nearest centre", {0.7f, 5, 0.2f}, -1, 0, 0},
               {"up from above: the nearest centre", {3.7f, 5, 0.2f}, 10, 6, 0}};
  for (const auto& c : along) {
    Args a({0}, {c.p});
    a.Float(2, c.h);
    EXPECT_EQ(script_get_tri_navmesh3d(a.v), c.face) << c.name;
    EXPECT_EQ(ValueTestIntersection, c.inside) << c.name;
    EXPECT_EQ(script_get_tri_navmesh3d_added(a.v), c.face) << c.name;
    Args v({0}, {c.p, {0, c.h, 0}});
    EXPECT_EQ(script_get_tri_navmesh3dV(v.v), c.face) << c.name;
    EXPECT_EQ(script_get_tri_navmesh3dV_added(v.v), c.face) << c.name;
  }
  PutWorld(new CObject3D);  // no faces
  Args none({1}, {kZero});
  EXPECT_EQ(script_get_tri_navmesh(none.v), -1);
}

TEST_F(Navigation, TheStepOneFaceAhead) {
  CObject3D* o = PutWorld(Strip(4));
  const struct {
    const char* name;
    int nf;
    CVector pos, dest, want;
  } cases[] = {
      {"toward +x: the right edge", 0, {0.7f, 0, 0.2f}, {10, 0, 0.5f}, {1, 0, 0.5f}},
      {"standing on it: the next best", 0, {1, 0, 0.5f}, {10, 0, 0.5f}, {0.5f, 0, 0.5f}},
      {"toward -x from face 1", 1, {0.2f, 0, 0.7f}, {-10, 0, 0.5f}, {0.5f, 0, 0.5f}},
  };
  for (const auto& c : cases) {
    Args a({0, c.nf}, {c.pos, c.dest, {-7, -7, -7}});
    EXPECT_EQ(script_get_next_tri_navmesh(a.v), 0) << c.name;
    ExpectAt(a.Out(2), c.want, c.name);
  }
  // No neighbours (stale numbers count as open edges): the face's centre.
  o->Faces[0].f12 = 99;
  o->Faces[0].f20 = -5;
  Args a({0, 0}, {{0.7f, 0, 0.2f}, {10, 0, 0.5f}, {-7, -7, -7}});
  EXPECT_EQ(script_get_next_tri_navmesh(a.v), 0);
  ExpectAt(a.Out(2), {2.0f / 3, 0, 1.0f / 3}, "centre");
  // Without adjacency it is built first.
  CObject3D* fresh = PutAdded(Strip(2));
  fresh->F012 = 0;
  for (int i = 0; i < fresh->nFaces; ++i) fresh->Faces[i].f01 = fresh->Faces[i].f12 = fresh->Faces[i].f20 = -1;
  Args b({0, 0}, {{0.7f, 0, 0.2f}, {10, 0, 0.5f}, {-7, -7, -7}});
  EXPECT_EQ(script_get_next_tri_navmesh_added(b.v), 0);
  EXPECT_EQ(fresh->F012, 1);
  ExpectAt(b.Out(2), {1, 0, 0.5f}, "adjacency built");
}

// Search arguments: wo, start, end, pos, dest, max, res.
struct SearchArgs {
  Args a;
  SearchArgs(int start, int end, const CVector& pos, const CVector& dest, int max) {
    a.Set({0, start, end}, {pos, dest});
    a.v[5].ival = max;
    a.v[6].size = SCRIPT_VECTOR_BYTES;
    a.v[6].fdata = res;
  }
  float res[3] = {-7, -7, -7};
  CVector Res() const { return {res[0], res[1], res[2]}; }
};

TEST_F(Navigation, TheSearchTowardAGoalFace) {
  PutWorld(Strip(4));
  const struct {
    const char* name;
    int start, end, max;
    CVector pos;
    int result, edge;
    CVector want;
  } cases[] = {
      {"start is the goal", 0, 0, 3, {0.7f, 0, 0.2f}, 1, -1, {1, 0, 0.5f}},
      {"max 0", 0, 3, 0, {0.7f, 0, 0.2f}, 0, -1, {1, 0, 0.5f}},
      {"one face away, max 1: the edge's midpoint", 0, 3, 1, {0.7f, 0, 0.2f}, 0, 1, {1, 0, 0.5f}},
      {"at the midpoint: the goal's centre", 0, 3, 1, {0.95f, 0, 0.5f}, 0, 1, {4.0f / 3, 0, 2.0f / 3}},
      {"far along the strip", 0, 7, 3, {0.7f, 0, 0.2f}, 0, 1, {1, 0, 0.5f}},
      {"back along it", 7, 0, 3, {3.2f, 0, 0.7f}, 0, 2, {3, 0, 0.5f}},
      {"within reach", 0, 6, 20, {0.7f, 0, 0.2f}, 0, 1, {1, 0, 0.5f}},
  };
  for (const auto& c : cases) {
    SearchArgs s(c.start, c.end, c.pos, {10, 0, 0.5f}, c.max);
    if (c.start == 7) s.a.data[1][0] = -10;
    EXPECT_EQ(script_get_next_tri_rec_navmesh(s.a.v), c.result) << c.name;
    EXPECT_EQ(arr_rec_faces_nav_mesh, c.edge) << c.name;
    ExpectAt(s.Res(), c.want, c.name);
  }
}

// A merged face M (0) along x = 0 from z 0 to 2, and on the other side two
// smaller faces S1 (1), S2 (2) that meet there at (0, 0, 1), joined by S3 (3):
// M shares no two vertices with them (a T-junction), so it has no neighbour by
// vertices. Its edge is linked to a face whose edge runs along it, the other
// way, with the same facing; not to a wall standing on it (other: the far
// corners of S1 and S3 lifted).
CObject3D* TJunction(bool wall) {
  const float up = wall ? 1.0f : 0.0f;
  std::vector<CVector> p = {{0, 0, 0}, {0, 0, 2}, {-2, 0, 1}, {0, 0, 1}, {wall ? 0 : 1.0f, up, 0.5f},
                            {1, 0, 1.5f}};
  std::vector<Tri> t = {{0, 1, 2}, {3, 0, 4}, {1, 3, 5}, {3, 4, 5}};
  CObject3D* o = new CObject3D;
  Build(*o, p, t);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc = o->Vertices[i].Stok;
  o->CalculateNormals(-1);
  o->F012 = 0;
  return o;
}

TEST_F(Navigation, AMergedFaceCrossesItsTJunction) {
  CObject3D* o = PutAdded(TJunction(false));
  SearchArgs there(0, 3, {-1, 0, 1}, {1, 0, 1}, 3);
  EXPECT_EQ(script_get_next_tri_rec_navmesh_added(there.a.v), 0);
  EXPECT_EQ(arr_rec_faces_nav_mesh, 0);
  ExpectAt(there.Res(), {0, 0, 1}, "M to S3: the midpoint of M's long edge");
  EXPECT_EQ(o->Faces[0].f01, 1);  // both overlap it by 1: the first
  EXPECT_EQ(o->Faces[1].f01, 0);
  EXPECT_EQ(o->Faces[2].f01, 0);
  EXPECT_EQ(o->Faces[3].f12, -1);  // an open rim stays open
  SearchArgs back(2, 0, {0.5f, 0, 1.7f}, {-1, 0, 1}, 1);
  EXPECT_EQ(script_get_next_tri_rec_navmesh_added(back.a.v), 0);
  EXPECT_EQ(arr_rec_faces_nav_mesh, 0);
  ExpectAt(back.Res(), {0, 0, 1.5f}, "S2 to M");

  SceneCase::TearDown();
  SceneCase::SetUp();
  CObject3D* w = PutAdded(TJunction(true));
  SearchArgs wall(0, 3, {-1, 0, 1}, {1, 0, 1}, 3);
  script_get_next_tri_rec_navmesh_added(wall.a.v);
  EXPECT_EQ(w->Faces[0].f01, 2);  // S2 lies flat beside M; the wall S1 does not
  EXPECT_EQ(w->Faces[1].f01, -1);
}

// A neighbour whose corners leave the vertex array is an open edge: the search
// reads no corner of it.
TEST_F(Navigation, ANeighbourWithCornersOutsideTheVerticesIsAnOpenEdge) {
  CObject3D* o = Strip(4);
  o->Faces[3].v2 = 1 << 20;
  PutWorld(o);
  SearchArgs s(0, 7, {0.7f, 0, 0.2f}, {10, 0, 0.5f}, 3);
  EXPECT_EQ(script_get_next_tri_rec_navmesh(s.a.v), 0);
  EXPECT_NE(arr_rec_faces_nav_mesh, 1);  // not through face 3, the neighbour across edge 1
}

// walks.txt: a strip of eight triangles and a grid with holes, their faces and
// neighbours, and 60 search steps on each from the python walk.
TEST_F(Navigation, TheSearchAgreesWithThePythonWalk) {
  const auto lines = AnswerLines("walks.txt");
  const auto num = [](const std::string& w) { return strtof(w.c_str(), nullptr); };
  const auto vec = [&](const std::vector<std::string>& w, size_t at) {
    return CVector{num(w[at]), num(w[at + 1]), num(w[at + 2])};
  };
  int meshes = 0, steps = 0;
  for (size_t n = 0; n < lines.size();) {
    ASSERT_EQ(lines[n].size(), 4u);
    ASSERT_EQ(lines[n][0], "mesh");
    const std::string name = lines[n][1];
    const int nv = atoi(lines[n][2].c_str()), nf = atoi(lines[n][3].c_str());
    ++n;
    std::vector<CVector> p;
    std::vector<Tri> t;
    std::vector<std::array<int, 3>> near;
    for (int i = 0; i < nv; ++i, ++n) p.push_back(vec(lines[n], 1));
    for (int i = 0; i < nf; ++i, ++n) {
      ASSERT_EQ(lines[n].size(), 7u);
      const auto& w = lines[n];
      t.push_back({atoi(w[1].c_str()), atoi(w[2].c_str()), atoi(w[3].c_str())});
      near.push_back({atoi(w[4].c_str()), atoi(w[5].c_str()), atoi(w[6].c_str())});
    }
    SceneCase::TearDown();
    SceneCase::SetUp();
    CObject3D* o = PutWorld(new CObject3D);
    Build(*o, p, t);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc = o->Vertices[i].Stok;
    for (int i = 0; i < o->nFaces; ++i) {
      CFace& f = o->Faces[i];
      f.NormCalc = f.Norm = {0, 1, 0};
      f.f01 = near[i][0], f.f12 = near[i][1], f.f20 = near[i][2];
    }
    o->F012 = 1;
    for (; n < lines.size() && lines[n][0] == "w"; ++n, ++steps) {
      const auto& w = lines[n];
      ASSERT_EQ(w.size(), 15u);
      const std::string what = name + " line " + std::to_string(n);
      SearchArgs s(atoi(w[1].c_str()), atoi(w[2].c_str()), vec(w, 4), vec(w, 7), atoi(w[3].c_str()));
      EXPECT_EQ(script_get_next_tri_rec_navmesh(s.a.v), atoi(w[13].c_str())) << what;
      EXPECT_EQ(arr_rec_faces_nav_mesh, atoi(w[14].c_str())) << what;
      ExpectAt(s.Res(), vec(w, 10), what);
    }
    ++meshes;
  }
  EXPECT_EQ(meshes, 2);
  EXPECT_EQ(steps, 120);
}

TEST_F(Navigation, BlockedFaces) {
  CObject3D* o = PutAdded(Strip(4));
  int blocked[8] = {0, 1, 0, 1, 0, 0, 0, 0};  // both neighbours of face 0
  Variable avoid;
  char name[] = "avoid";
  avoid.name = name;
  avoid.type = VAR_INT_ARRAY;
  avoid.size = 8;
  avoid.idata = blocked;
  avoid.owns = 0;
  Fonction loop;
  loop.vars = &avoid;
  loop.nvars = 1;
  function_in_execution = &loop;
  const auto search = [](int end, int max, const char* list, float* res) {
    Args a({0, 0, end}, {{0.7f, 0, 0.2f}, {10, 0, 0.5f}});
    a.v[5].ival = max;
    a.v[6].text = const_cast<char*>(list);
    a.v[6].size = 8;
    a.v[7].size = SCRIPT_VECTOR_BYTES;
    a.v[7].fdata = res;
    return script_get_next_tri_rec_navmesh_added_aa(a.v);
  };
  float res[3] = {-7, -7, -7};
  EXPECT_EQ(search(7, 3, "avoid", res), 0);
  EXPECT_EQ(arr_rec_faces_nav_mesh, -1);  // every way out blocked: the step one face ahead
  EXPECT_FLOAT_EQ(res[0], 1);
  EXPECT_FLOAT_EQ(res[2], 0.5f);
  EXPECT_EQ(o->Faces[0].tag, 1);
  EXPECT_EQ(o->Faces[1].tag, 1);  // the array's tags stay
  // A blocked goal exactly max faces away is still reached at the frontier.
  EXPECT_EQ(search(3, 1, "avoid", res), 0);
  EXPECT_EQ(arr_rec_faces_nav_mesh, 1);
  // An array shorter than the faces: the rest are free.
  avoid.size = 2;
  blocked[1] = 0;
  EXPECT_EQ(search(7, 3, "avoid", res), 0);
  EXPECT_EQ(arr_rec_faces_nav_mesh, 1);
  // No such array: 1 and res untouched.
  res[0] = -7;
  EXPECT_EQ(search(7, 3, "nothing", res), 1);
  EXPECT_FLOAT_EQ(res[0], -7);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  // The world form reads the same array.
  PutWorld(Strip(4));
  Args w({0, 0, 7}, {{0.7f, 0, 0.2f}, {10, 0, 0.5f}});
  w.v[5].ival = 3;
  w.v[6].text = name;
  w.v[7].size = SCRIPT_VECTOR_BYTES;
  w.v[7].fdata = res;
  EXPECT_EQ(script_get_next_tri_rec_navmesh_aa(w.v), 0);
}

TEST_F(Navigation, ASearchDeeperThanAnyCallStack) {
  PutWorld(Strip(100000));
  SearchArgs s(0, 199999, {0.7f, 0, 0.2f}, {200000, 0, 0.5f}, INT_MAX);
  EXPECT_EQ(script_get_next_tri_rec_navmesh(s.a.v), 0);
  EXPECT_EQ(arr_rec_faces_nav_mesh, 1);
  ExpectAt(s.Res(), {1, 0, 0.5f}, "the right edge");
}

TEST_F(Navigation, BadNumbersLeaveResUntouched) {
  PutWorld(Strip(2));
  PutAdded(Strip(2));
  const char* world = "Number of -World Objects- is overpassed.";
  const char* added = "Number of -Additionnals- is overpassed.";
  const struct {
    int (*fn)(Variable*);
    int wo, face, end;
    std::string error;
    const char* name;
  } cases[] = {
      {script_get_tri_navmesh, 1, 0, 0, world, "getWorldNavMeshFace"},
      {script_get_tri_navmesh_added, -1, 0, 0, added, "getAddedNavMeshFace"},
      {script_get_tri_navmesh3d, INT_MAX, 0, 0, world, "getWorldNavMeshFace3D"},
      {script_get_tri_navmesh3dV_added, 1, 0, 0, added, "getAddedNavMeshFace3DVector"},
      {script_get_next_tri_navmesh, 1, 0, 0, world, "getWorldNavMeshNextFromVector"},
      {script_get_next_tri_navmesh_added, 0, 4, 0, "Overbounds (getAddedNavMeshNextFromVector in ) 4 of [0..4]",
       "getAddedNavMeshNextFromVector"},
      {script_get_next_tri_navmesh, 0, -1, 0, "Overbounds (getWorldNavMeshNextFromVector in ) -1 of [0..4]",
       "getWorldNavMeshNextFromVector"},
      {script_get_next_tri_rec_navmesh_added, 1, 0, 0, added, "getAddedRecNavMeshNextFromVector"},
      {script_get_next_tri_rec_navmesh, 0, 0, 4, "Overbounds (getWorldRecNavMeshNextFromVector in ) 4 of [0..4]",
       "getWorldRecNavMeshNextFromVector"},
      {script_get_next_tri_rec_navmesh, 0, INT_MIN, 0,
       "Overbounds (getWorldRecNavMeshNextFromVector in ) -2147483648 of [0..4]", "getWorldRecNavMeshNextFromVector"},
  };
  for (const auto& c : cases) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    ValueTestIntersection = 7;
    Args a({c.wo, c.face, c.end}, {kZero, kZero, {-7, -7, -7}, {-7, -7, -7}, {-7, -7, -7}});
    const bool finder = c.fn == script_get_tri_navmesh || c.fn == script_get_tri_navmesh_added ||
                        c.fn == script_get_tri_navmesh3d || c.fn == script_get_tri_navmesh3dV_added;
    if (finder) a.Set({c.wo}, {kZero, kZero});
    EXPECT_EQ(c.fn(a.v), 0) << c.name;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.error.c_str()) << c.name;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, c.name);
    EXPECT_EQ(ValueTestIntersection, 7) << c.name;
    for (int k = 0; k < 5; ++k) EXPECT_NE(a.Out(k).x, 1.0f / 3) << c.name;
  }
}

TEST_F(Navigation, ThePlayScriptRunsAlikeInEachExecutor) {
  const play::Run run = play::PlayFixture("scriptapi/collision/navigation.qes", [] {
    AddWorld(Strip(4));
    AddAdded(Strip(4));
  });
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "Number of -World Objects- is overpassed.");
  const std::vector<std::string> texts = play::EmittedTexts(run);
  const std::vector<std::string> head(texts.begin(), texts.begin() + 4);
  EXPECT_EQ(head, (std::vector<std::string>{"0", "1", "0", "0"}));
}

}  // namespace
}  // namespace collision_test
