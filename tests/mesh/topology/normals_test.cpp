// Face and vertex normals: the robust face normal, the plain and tag-limited
// passes, key frames, smoothing across vertices at the same place, the table of
// coincident vertices, smoothing groups and the spatial grid.
#include "mesh/topology/normals.h"

#include <gtest/gtest.h>
#include <float.h>
#include <math.h>
#include <string.h>

#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"

namespace {

using Tri = std::array<int, 3>;

// An object built by hand, released completely (with its MCV table) at the end.
struct Mesh {
  CObject3D* o;
  Mesh(const std::vector<CVector>& p, const std::vector<Tri>& f) : o(new CObject3D) {
    o->Init((int)p.size(), (int)f.size());
    for (size_t i = 0; i < p.size(); ++i) o->Vertices[i].Stok = p[i];
    for (size_t i = 0; i < f.size(); ++i) o->Faces[i].Init(f[i][0], f[i][1], f[i][2]);
    o->SetFaces();
  }
  ~Mesh() {
    o->FreeMCV();
    DeleteObject(o);
  }
  CObject3D* operator->() { return o; }
  CVertex& v(int i) { return o->Vertices[i]; }
  CFace& f(int i) { return o->Faces[i]; }
  void AddKey(const std::vector<CVector>& p) {
    CShortVertex* key = new CShortVertex[o->nVertices]();
    for (int i = 0; i < o->nVertices; ++i) key[i].Stok = p[i];
    o->Keys[o->nKeys++] = key;
  }
};

const float kR = 0.70710678f;  // 1 / sqrt(2)

void ExpectVec(const CVector& got, const CVector& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

bool Finite(const CVector& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

// The xy triangle: its normal is (0, 0, -1).
const std::vector<CVector> kTri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// Two faces folded at 90 degrees along the y axis, with the edge vertices shared
// (welded) or doubled (seam): face A faces +z, face B faces +x.
const std::vector<CVector> kWelded = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
const std::vector<Tri> kWeldedFaces = {{0, 1, 2}, {1, 0, 3}};
const std::vector<CVector> kSeam = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}};
const std::vector<Tri> kSeamFaces = {{0, 1, 2}, {3, 4, 5}};

TEST(MeshNormalsFace, RobustNormalTable) {
  const float nan = NAN;
  struct Row {
    const char* name;
    CVector p0, p1, p2;
    CVector normal;
    int found;
  } rows[] = {
      {"xy triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1},
      {"reversed winding", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 1},
      {"needle at corner 0 takes corner 1", {0, 0, 0}, {1, 0, 0}, {1, 0.001f, 0}, {0, 0, -1}, 1},
      {"tiny but valid", {0, 0, 0}, {0.0001f, 0, 0}, {0, 0, 0.0001f}, {0, 1, 0}, 1},
      {"three coincident corners", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, 0},
      {"two coincident corners", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0},
      {"collinear corners", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, 0},
      {"edges below the tolerance", {0, 0, 0}, {0.000005f, 0, 0}, {0, 0.000005f, 0}, {0, 0, 0}, 0},
      {"not a number", {0, 0, 0}, {nan, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0},
  };
  for (const Row& r : rows) {
    Mesh m({r.p0, r.p1, r.p2}, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) m.v(i).Norm.Init(1, 2, 3);
    EXPECT_EQ(FaceNormalePrecalc(&m.f(0), m.o), r.found) << r.name;
    ExpectVec(m.f(0).Norm, r.normal, r.name);
    // The normal is added to every corner (nothing for a degenerate face).
    for (int i = 0; i < 3; ++i) ExpectVec(m.v(i).Norm, CVector{1, 2, 3} + r.normal, r.name);

    // The tag form adds only to corners whose tag is 0.
    for (int i = 0; i < 3; ++i) m.v(i).Norm.Init(0, 0, 0), m.v(i).tag = i == 1 ? 0 : -1;
    EXPECT_EQ(FaceNormalePrecalcTag(&m.f(0), m.o), r.found) << r.name;
    ExpectVec(m.v(0).Norm, {0, 0, 0}, r.name);
    ExpectVec(m.v(1).Norm, r.normal, r.name);
  }
}

TEST(MeshNormalsFace, CornerIndexOutsideTheObjectGivesAZeroNormal) {
  Mesh m(kTri, {{0, 1, 7}});
  m.f(0).Norm.Init(5, 5, 5);
  EXPECT_EQ(FaceNormalePrecalc(&m.f(0), m.o), 0);
  ExpectVec(m.f(0).Norm, {0, 0, 0}, "face");
  m->CalculateNormals(-1);
  for (int i = 0; i < 3; ++i) ExpectVec(m.v(i).Norm, {0, 0, 0}, "vertex");
}

TEST(MeshNormalsFace, SimpleVariants) {
  // A right triangle of legs 2 and 3: area 3.
  Mesh m({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, {{0, 1, 2}});
  FaceNormalePrecalcBase(&m.f(0), m.o);
  ExpectVec(m.f(0).Norm, {0, 0, -1}, "Base");

  m.v(0).Calc.Init(0, 0, 0);
  m.v(1).Calc.Init(2, 0, 0);
  m.v(2).Calc.Init(0, 0, 3);
  FaceNormalePrecalcBase2(&m.f(0), m.o);
  ExpectVec(m.f(0).NormCalc, {0, 1, 0}, "Base2 from Calc");

  for (int i = 0; i < 3; ++i) m.v(i).NormCalc.Init(0, 0, 0), m.v(i).Norm.Init(0, 0, 0);
  FaceNormalePrecalc2(m.f(0), m.o);
  ExpectVec(m.v(2).NormCalc, {0, 0, -6}, "FaceNormalePrecalc2 adds twice the area");

  FaceNormalePrecalcXX(m.f(0), m.o);
  ExpectVec(m.f(0).Norm, {0, 0, -1}, "XX unit");
  ExpectVec(m.v(1).Norm, {0, 0, -6}, "XX adds the raw product");

  m->CalculateNormalsQuick();
  ExpectVec(m.f(0).Norm, {0, 0, -6}, "Quick leaves face normals at twice the area");
  for (int i = 0; i < 3; ++i) ExpectVec(m.v(i).Norm, {0, 0, -1}, "Quick vertex normals are unit");
}

TEST(MeshNormalsFace, ShortestEdgeCornerTable) {
  struct Row {
    const char* name;
    CVector p0, p1, p2;
    CVector normal;
  } rows[] = {
      {"edge 0-1 shortest", {0, 0, 0}, {0.5f, 0, 0}, {0, 3, 0}, {0, 0, -1}},
      {"edge 0-2 shortest", {0, 0, 0}, {3, 0, 0}, {0, 0.5f, 0}, {0, 0, -1}},
      {"edge 1-2 shortest", {0, 0, 0}, {3, 0, 0}, {3, 0.5f, 0}, {0, 0, -1}},
      {"equilateral tie", {0, 0, 0}, {1, 0, 0}, {0.5f, 0.8660254f, 0}, {0, 0, -1}},
      {"degenerate stays zero", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    Mesh m({r.p0, r.p1, r.p2}, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) m.v(i).Calc = m.v(i).Stok * 2.0f;
    m->CalculateFaceNormals();
    ExpectVec(m.f(0).Norm, r.normal, r.name);
    m->CalculateFaceNormalsCalc();
    ExpectVec(m.f(0).NormCalc, r.normal, r.name);
    for (int i = 0; i < 3; ++i) ExpectVec(m.v(i).Norm, {0, 0, 0}, "vertices untouched");
  }
}

TEST(MeshNormalsPlain, VertexNormalTable) {
  const CVector d{kR, 0, kR};
  struct Row {
    const char* name;
    std::vector<CVector> p;
    std::vector<Tri> f;
    std::vector<CVector> want;
  } rows[] = {
      {"flat square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}},
       {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}},
      {"folded at 90 degrees, shared edge", kWelded, kWeldedFaces, {d, d, {0, 0, 1}, {1, 0, 0}}},
      {"folded seam keeps separate records apart", kSeam, kSeamFaces,
       {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
      {"unused vertex ends at zero", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}},
       {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 0}}},
      {"collinear face adds nothing", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}}, {{0, 1, 2}, {0, 1, 3}},
       {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 0}}},
      {"every face degenerate", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Row& r : rows) {
    Mesh m(r.p, r.f);
    for (int i = 0; i < m->nVertices; ++i) m.v(i).Norm.Init(7, 7, 7);
    m->CalculateNormals(-1);
    for (int i = 0; i < m->nVertices; ++i) ExpectVec(m.v(i).Norm, r.want[i], std::string(r.name) + " vertex " + std::to_string(i));
    // The simple pass gives the same normals and marks every vertex.
    m->CalculateNormalsSimple(-1);
    for (int i = 0; i < m->nVertices; ++i) {
      ExpectVec(m.v(i).Norm, r.want[i], r.name);
      EXPECT_EQ(m.v(i).tag, 0) << r.name;
      EXPECT_EQ(m.v(i).tag2, 1) << r.name;
    }
  }
}

// Exactly the float sums of the face normals in face order, made unit: a mesh of
// random points and random faces (some with a corner outside the object), run
// on a larger mesh, a smaller one and the larger one again.
TEST(MeshNormalsPlain, SumsInFaceOrderBitForBit) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> u(-10.0f, 10.0f);
  auto make = [&](int nv, int nf) {
    std::vector<CVector> p(nv);
    for (CVector& q : p) q.Init(u(rng), u(rng), u(rng));
    std::vector<Tri> f(nf);
    for (Tri& t : f) t = {(int)(rng() % nv), (int)(rng() % nv), (int)(rng() % nv)};
    f[nf / 2][1] = nv;  // outside the object
    f[nf / 3][2] = -1;
    return std::make_pair(p, f);
  };
  const auto big = make(3000, 9000), small = make(40, 70);
  for (const auto* in : {&big, &small, &big}) {
    Mesh m(in->first, in->second);
    m->CalculateNormals(-1);
    std::vector<CVector> sum(m->nVertices);
    for (CVector& v : sum) v.Init(0, 0, 0);
    for (int i = 0; i < m->nFaces; ++i) {
      const CFace& f = m.f(i);
      if (f.v0 < 0 || f.v0 >= m->nVertices || f.v1 < 0 || f.v1 >= m->nVertices || f.v2 < 0 || f.v2 >= m->nVertices) {
        EXPECT_EQ(f.Norm.x == 0 && f.Norm.y == 0 && f.Norm.z == 0, true);
        continue;
      }
      sum[f.v0] += f.Norm;
      sum[f.v1] += f.Norm;
      sum[f.v2] += f.Norm;
    }
    for (int i = 0; i < m->nVertices; ++i) {
      CVector want = sum[i];
      const float s2 = want.x * want.x + want.y * want.y + want.z * want.z;
      if (s2 < FLT_MIN) {
        want.Init(0, 0, 0);
      } else {
        const float r = 1.0f / sqrtf(s2);
        want.x *= r, want.y *= r, want.z *= r;
      }
      ASSERT_EQ(memcmp(&m.v(i).Norm, &want, sizeof(CVector)), 0) << "vertex " << i;
    }
  }
}

// The part pass after some vertices moved: the listed faces, and the listed
// vertices whose faces are all listed, as the whole pass gives them; nothing
// else written; indices outside the object skipped.
TEST(MeshNormalsPlain, PartPassMatchesTheWholePassWhereItsListsAreClosed) {
  CObject3D* a = new CObject3D;
  a->Sphere(1, 24);
  a->CalculateNormals(-1);
  const int nv = a->nVertices, nf = a->nFaces;
  std::mt19937 rng(5);
  std::set<int> moved;
  for (int k = 0; k < 40; ++k) moved.insert((int)(rng() % nv));
  for (int v : moved) a->Vertices[v].Stok *= 1.1f;
  CObject3D* b = a->Duplicate2();  // its normals from before the move
  a->CalculateNormals(-1);

  std::vector<int> faces = {-1};
  for (int f = 0; f < nf; ++f) {
    const CFace& F = b->Faces[f];
    if (moved.count(F.v0) || moved.count(F.v1) || moved.count(F.v2)) faces.push_back(f);
  }
  faces.push_back(nf);
  std::vector<int> vertices(moved.begin(), moved.end());
  vertices.push_back(nv + 3);
  std::vector<CVector> before(nv);
  for (int i = 0; i < nv; ++i) before[i] = b->Vertices[i].Norm;
  PlainNormalsOf(b, faces.data(), (int)faces.size(), vertices.data(), (int)vertices.size());

  for (int f = 0; f < nf; ++f)
    ASSERT_EQ(memcmp(&b->Faces[f].Norm, &a->Faces[f].Norm, sizeof(CVector)), 0) << "face " << f;
  for (int i = 0; i < nv; ++i) {
    const CVector& want = moved.count(i) ? a->Vertices[i].Norm : before[i];
    ASSERT_EQ(memcmp(&b->Vertices[i].Norm, &want, sizeof(CVector)), 0) << "vertex " << i;
  }
  DeleteObject(a);
  DeleteObject(b);
}

TEST(MeshNormalsTagged, OnlyTheFacesOfTheTagTakePart) {
  // Face 0 (tag 1) faces -z, face 1 (tag 2) faces +x; they share vertex 0.
  const CVector keep{9, 9, 9};
  struct Row {
    const char* name;
    int mode;
    std::vector<bool> changed;  // per vertex
    CVector v0;                 // vertex 0 when changed
    bool face0, face1;
  } rows[] = {
      {"tag 1", 1, {true, true, true, false, false}, {0, 0, -1}, true, false},
      {"tag 2", 2, {true, false, false, true, true}, {1, 0, 0}, false, true},
      {"absent tag changes nothing", 7, {false, false, false, false, false}, keep, false, false},
      {"-2 without keys is a tag like any other", -2, {false, false, false, false, false}, keep, false, false},
  };
  for (const Row& r : rows) {
    Mesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2}, {4, 0, 3}});
    m.f(0).tag = 1;
    m.f(1).tag = 2;
    for (int i = 0; i < 5; ++i) m.v(i).Norm = keep;
    m.f(0).Norm = m.f(1).Norm = keep;
    m->CalculateNormals(r.mode);
    for (int i = 0; i < 5; ++i) {
      if (!r.changed[i]) ExpectVec(m.v(i).Norm, keep, std::string(r.name) + " untouched " + std::to_string(i));
      EXPECT_EQ(m.v(i).tag, r.changed[i] ? 0 : -1) << r.name;
    }
    if (r.changed[0]) ExpectVec(m.v(0).Norm, r.v0, r.name);
    EXPECT_EQ(m.f(0).Norm.x == 9.0f, !r.face0) << r.name;
    EXPECT_EQ(m.f(1).Norm.x == 9.0f, !r.face1) << r.name;
    // The simple and the smoothing passes with a tag behave the same (vertex 4
    // lies at vertex 2's place but belongs to the other face only).
    for (int pass = 0; pass < 3; ++pass) {
      for (int i = 0; i < 5; ++i) m.v(i).Norm = keep;
      if (pass == 0) m->CalculateNormalsSimple(r.mode);
      else if (pass == 1) m->CalculateNormalsBasic(r.mode);
      else m->CalculateNormals2(r.mode);
      for (int i = 0; i < 5; ++i)
        if (!r.changed[i]) ExpectVec(m.v(i).Norm, keep, std::string(r.name) + " pass " + std::to_string(pass));
      if (r.changed[0]) ExpectVec(m.v(0).Norm, r.v0, std::string(r.name) + " pass " + std::to_string(pass));
      if (r.changed[2]) ExpectVec(m.v(2).Norm, {0, 0, -1}, std::string(r.name) + " pass " + std::to_string(pass));
    }
  }
}

// Every pass that walks key frames: the keys get the normals of their own
// positions, and the vertices have their rest positions again afterwards.
TEST(MeshNormalsKeys, KeyNormalsAndRestPositionsComeBack) {
  const CVector sentinel{0, 0.6f, 0.8f};
  struct Row {
    const char* name;
    void (*run)(CObject3D*);
    CVector rest;  // the rest normal afterwards
    bool restFace;  // the face normal is that of the rest positions
  } rows[] = {
      {"CalculateNormals(-1)", [](CObject3D* o) { o->CalculateNormals(-1); }, {0, 0, -1}, true},
      {"CalculateNormals(-2) leaves the rest normals", [](CObject3D* o) { o->CalculateNormals(-2); }, sentinel, false},
      {"CalculateNormals2", [](CObject3D* o) { o->CalculateNormals2(-1); }, {0, 0, -1}, true},
      {"smoothing groups", [](CObject3D* o) { o->CalculateNormalsSmoothingGroups(); }, {0, 0, -1}, true},
      {"windowed smoothing groups", [](CObject3D* o) { o->CalculateNormalsSmoothingGroups2(); }, {0, 0, -1}, true},
  };
  for (const Row& r : rows) {
    Mesh m(kTri, {{0, 1, 2}});
    m.AddKey({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});  // faces +y
    m.AddKey({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}});  // faces -x
    for (int i = 0; i < 3; ++i) m.v(i).Norm = sentinel;
    r.run(m.o);
    for (int i = 0; i < 3; ++i) {
      ExpectVec(m.v(i).Stok, kTri[i], std::string(r.name) + " rest position");
      ExpectVec(m.v(i).Norm, r.rest, std::string(r.name) + " rest normal");
      ExpectVec(m->Keys[0][i].Norm, {0, 1, 0}, std::string(r.name) + " key 0");
      ExpectVec(m->Keys[1][i].Norm, {-1, 0, 0}, std::string(r.name) + " key 1");
    }
    if (r.restFace) ExpectVec(m.f(0).Norm, {0, 0, -1}, std::string(r.name) + " face normal of the rest positions");
  }
}

// The passes that smooth across vertex records at the same place.
TEST(MeshNormalsSmoothing, SeamVerticesShareOneNormal) {
  const CVector d{kR, 0, kR};
  struct Row {
    const char* name;
    void (*run)(CObject3D*);
  } rows[] = {
      {"basic", [](CObject3D* o) { o->CalculateNormalsBasic(-1); }},
      {"basic with the MCV table",
       [](CObject3D* o) {
         o->CreateMCV();
         o->CalculateNormalsBasic(-1);
       }},
      {"CalculateNormals2", [](CObject3D* o) { o->CalculateNormals2(-1); }},
      {"windowed, no window", [](CObject3D* o) { o->CalculateNormals2a(-1); }},
      {"windowed, window 3",
       [](CObject3D* o) {
         o->SmoothWindow = 3;
         o->CalculateNormals2a(-1);
       }},
      {"windowed smoothing groups", [](CObject3D* o) { o->CalculateNormalsSmoothingGroups2(); }},
  };
  const std::vector<CVector> want = {d, d, {0, 0, 1}, d, d, {1, 0, 0}};
  for (const Row& r : rows) {
    Mesh m(kSeam, kSeamFaces);
    r.run(m.o);
    for (int i = 0; i < 6; ++i) ExpectVec(m.v(i).Norm, want[i], std::string(r.name) + " vertex " + std::to_string(i));
    ExpectVec(m.f(0).Norm, {0, 0, 1}, r.name);
    ExpectVec(m.f(1).Norm, {1, 0, 0}, r.name);
  }
  // A window too narrow to reach the twin record leaves the faces apart.
  Mesh m(kSeam, kSeamFaces);
  m->SmoothWindow = 1;
  m->CalculateNormals2a(-1);
  ExpectVec(m.v(2).Norm, {0, 0, 1}, "narrow window");
  ExpectVec(m.v(5).Norm, {1, 0, 0}, "narrow window");
  ExpectVec(m.v(0).Norm, {0, 0, 1}, "narrow window: vertex 4 is out of reach of face 0");
}

TEST(MeshNormalsSmoothing, NearTwinsMergeOnlyWithinTheTolerance) {
  // The seam scaled by 4 (cells of about 0.004), with the twin of vertex 0 moved
  // along z: 0.001 (squared 0.000001) merges, 0.01 (squared 0.0001) does not.
  const CVector d{kR, 0, kR};
  struct Row {
    const char* name;
    float offset;
    CVector want;
  } rows[] = {{"0.001 apart", 0.001f, d}, {"0.01 apart", 0.01f, {1, 0, 0}}};
  for (const Row& r : rows) {
    std::vector<CVector> p;
    for (const CVector& q : kSeam) p.push_back(q * 4.0f);
    p[4].z += r.offset;
    Mesh m(p, kSeamFaces);
    m->CalculateNormalsBasic(-1);
    ExpectVec(m.v(4).Norm, r.want, r.name);
    ExpectVec(m.v(3).Norm, d, r.name);
  }
}

TEST(MeshNormalsSmoothing, CrowdedPlacesAndTwinCornersTakeOneShareAFace) {
  // A cone with a record of the apex per face, 24 at one place: each gets the axis.
  const int n = 24;
  std::vector<CVector> p;
  std::vector<Tri> f;
  for (int i = 0; i < n; ++i) p.push_back({cosf(6.2831853f * i / n), 0, sinf(6.2831853f * i / n)});
  for (int i = 0; i < n; ++i) {
    p.push_back({0, 1, 0});
    f.push_back({n + i, i, (i + 1) % n});
  }
  Mesh cone(p, f);
  cone->CalculateNormalsBasic(-1);
  for (int i = 0; i < n; ++i) ExpectVec(cone.v(n + i).Norm, {0, 1, 0}, "apex record " + std::to_string(i));
  // Face 0 has two corners 0.0002 apart, within the tolerance and in one cell:
  // the records there take face 0 once and face 1 once.
  Mesh twins({{0.3f, 0, 0.3f}, {0.3002f, 0, 0.3f}, {0.3f, 0, 1}, {0.3f, 0, 0.3f}, {0.3f, 1, 0.3f}, {1, 0, 0.3f}},
             {{0, 1, 2}, {3, 4, 5}});
  twins->CalculateNormalsBasic(-1);
  for (int i : {0, 1, 3}) ExpectVec(twins.v(i).Norm, {0, kR, kR}, "twin record " + std::to_string(i));
  ExpectVec(twins.f(0).Norm, {0, 1, 0}, "face 0");
  ExpectVec(twins.f(1).Norm, {0, 0, 1}, "face 1");
}

// The whole-object smoothing pass gives exactly what the face-by-face rule gives
// over every vertex: random records at few places (exact twins, twins within and
// beyond the tolerance, a place crowded with 40 records, faces with two corners
// at one place, corners outside the object), whole and for one tag, on a mesh, a
// smaller one, the first again and one of over 16,384 vertices.
TEST(MeshNormalsSmoothing, BasicMatchesTheFullScanBitForBit) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-10.0f, 10.0f);
  auto make = [&](int places, int nv, int nf) {
    std::vector<CVector> at(places);
    for (CVector& q : at) q.Init(u(rng), u(rng), u(rng));
    std::vector<CVector> p(nv);
    std::vector<std::vector<int>> records(places);
    for (int i = 0; i < nv; ++i) {
      const int k = i < 40 ? 0 : (int)(rng() % places);
      p[i] = at[k];
      const float jitter[] = {0, 0, 0.001f, 0.01f};
      p[i].z += jitter[rng() % 4];
      records[k].push_back(i);
    }
    std::vector<Tri> f(nf);
    for (int i = 0; i < nf; ++i) {
      const int k = (int)(rng() % places);
      if (records[k].empty()) records[k].push_back((int)(rng() % nv));
      const int a = records[k][rng() % records[k].size()];
      // a second corner at the place of the first for a third of the faces
      const int b = i % 3 == 0 ? records[k][rng() % records[k].size()] : (int)(rng() % nv);
      f[i] = {a, b, (int)(rng() % nv)};
    }
    f[nf / 2][1] = nv;
    f[nf / 3][2] = -1;
    return std::make_pair(p, f);
  };
  const auto big = make(400, 2000, 3000), small = make(12, 60, 50), huge = make(4000, 20000, 30000);
  for (const auto* in : {&big, &small, &big, &huge})
    for (int tag : {-1, 1}) {
      Mesh m(in->first, in->second);
      for (int i = 0; i < m->nFaces; ++i) m.f(i).tag = i % 3 == 1;
      m->CalculateNormalsBasic(tag);
      std::vector<CVertex> got(m.o->Vertices, m.o->Vertices + m->nVertices);
      std::vector<CFace> gotFaces(m.o->Faces, m.o->Faces + m->nFaces);
      // The rule itself, on the keys and marks the pass left, sums cleared
      // again: over every vertex, or (for the largest mesh) over the vertices
      // of the corners' keys, the only ones that can qualify.
      std::map<int, std::vector<int>> byKey;
      auto key = [&](int j) {
        int k;
        memcpy(&k, &m.v(j).coef, 4);
        return k;
      };
      for (int i = 0; i < m->nVertices; ++i) {
        if (m.v(i).tag2) m.v(i).Norm.Init(0, 0, 0), m.v(i).tag = 0;
        byKey[key(i)].push_back(i);
      }
      for (int i = 0; i < m->nFaces; ++i) {
        CFace& f = m.f(i);
        if (tag != -1 && f.tag != tag) continue;
        if (in != &huge) {
          FaceNormalePrecalc_allsmoothing(&f, m.o);
          continue;
        }
        const int c[3] = {f.v0, f.v1, f.v2};
        if (c[0] < 0 || c[0] >= m->nVertices || c[1] < 0 || c[1] >= m->nVertices || c[2] < 0 || c[2] >= m->nVertices)
          continue;
        std::set<int> near;
        for (int k : c) near.insert(byKey[key(k)].begin(), byKey[key(k)].end());
        for (int j : near) {
          bool share = false;
          for (int k : c) {
            const CVector d = m.v(j).Stok - m.v(k).Stok;
            share = share || (key(j) == key(k) && d.x * d.x + d.y * d.y + d.z * d.z < SMALLF);
          }
          if (share && m.v(j).tag2) m.v(j).Norm += gotFaces[i].Norm, m.v(j).tag++;
        }
      }
      int crowded = 0;
      for (int i = 0; i < m->nVertices; ++i) {
        CVector want = m.v(i).Norm;
        if (m.v(i).tag2) {
          const float s2 = want.x * want.x + want.y * want.y + want.z * want.z;
          if (s2 < FLT_MIN) {
            want.Init(0, 0, 0);
          } else {
            const float r = 1.0f / sqrtf(s2);
            want.x *= r, want.y *= r, want.z *= r;
          }
        }
        ASSERT_EQ(got[i].tag, m.v(i).tag) << "shares of vertex " << i << ", tag " << tag;
        ASSERT_EQ(memcmp(&got[i].Norm, &want, sizeof(CVector)), 0) << "vertex " << i << ", tag " << tag;
        if (got[i].tag > 40) ++crowded;
      }
      for (int i = 0; i < m->nFaces; ++i)
        ASSERT_EQ(memcmp(&gotFaces[i].Norm, &m.f(i).Norm, sizeof(CVector)), 0) << "face " << i;
      if (in == &big && tag == -1) {
        EXPECT_GT(crowded, 0) << "the crowded place takes many shares";
      }
    }
}

TEST(MeshNormalsSmoothing, DegenerateFacesGiveZeroNotNaN) {
  struct Row {
    const char* name;
    void (*run)(CObject3D*);
  } rows[] = {
      {"plain", [](CObject3D* o) { o->CalculateNormals(-1); }},
      {"tagged", [](CObject3D* o) { o->CalculateNormals(0); }},
      {"quick", [](CObject3D* o) { o->CalculateNormalsQuick(); }},
      {"basic", [](CObject3D* o) { o->CalculateNormalsBasic(-1); }},
      {"CalculateNormals2", [](CObject3D* o) { o->CalculateNormals2(-1); }},
      {"windowed", [](CObject3D* o) { o->CalculateNormals2a(-1); }},
      {"smoothing groups", [](CObject3D* o) { o->CalculateNormalsSmoothingGroups(); }},
      {"face normals", [](CObject3D* o) { o->CalculateFaceNormals(); }},
  };
  for (const Row& r : rows) {
    // A point-like face, a collinear face and an unused vertex.
    Mesh m({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 3, 3}}, {{0, 1, 2}, {3, 4, 5}});
    r.run(m.o);
    for (int i = 0; i < m->nVertices; ++i) ExpectVec(m.v(i).Norm, {0, 0, 0}, std::string(r.name) + " vertex " + std::to_string(i));
    for (int i = 0; i < m->nFaces; ++i) ExpectVec(m.f(i).Norm, {0, 0, 0}, std::string(r.name) + " face");
  }
}

TEST(MeshNormalsSmoothing, GroupsSmoothSeparately) {
  // Face 0 in group 5, face 1 in group 3: the shared edge keeps the normal of
  // the group handled last (groups go in order of first appearance).
  for (int variant = 0; variant < 2; ++variant) {
    Mesh m(kWelded, kWeldedFaces);
    m.f(0).tag = 5;
    m.f(1).tag = 3;
    if (variant == 0) m->CalculateNormalsSmoothingGroups();
    else m->CalculateNormalsSmoothingGroups2();
    ExpectVec(m.v(0).Norm, {1, 0, 0}, "shared vertex 0");
    ExpectVec(m.v(1).Norm, {1, 0, 0}, "shared vertex 1");
    ExpectVec(m.v(2).Norm, {0, 0, 1}, "group 5 only");
    ExpectVec(m.v(3).Norm, {1, 0, 0}, "group 3 only");
    if (variant == 1) {
      EXPECT_EQ(m->SmoothWindow, 4) << "a small object's window is its vertex count";
    }
  }
  // One group: the same as the whole object.
  Mesh m(kWelded, kWeldedFaces);
  m->CalculateNormalsSmoothingGroups();
  ExpectVec(m.v(0).Norm, {kR, 0, kR}, "single group");
}

TEST(MeshNormalsMCV, RowsListTheVerticesAtTheSamePlace) {
  Mesh m({{0, 0, 0}, {0.0005f, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}, {0, 0.002f, 0}}, {});
  m->CreateMCV();
  ASSERT_NE(m->MCV, nullptr);
  const std::vector<std::vector<int>> want = {{0, 1, 3}, {0, 1, 3}, {2}, {0, 1, 3}, {4}};
  for (int i = 0; i < 5; ++i) {
    const int* row = m->MCV + 32 * i;
    size_t n = 0;
    while (n < 32 && row[n] >= 0) ++n;
    EXPECT_EQ(std::vector<int>(row, row + n), want[i]) << "row " << i;
  }
  m->MCVSet(2, 4);
  EXPECT_EQ(m->MCV[64 + 1], 4);
  EXPECT_EQ(m->MCV[64 + 2], -1);
  m->MCVSet(9, 1);   // no such row
  m->MCVSet(2, -3);  // no such vertex
  EXPECT_EQ(m->MCV[64 + 2], -1);
  EXPECT_EQ(m->MCVGet(0, 0), 0);
  m->FreeMCV();
  EXPECT_EQ(m->MCV, nullptr);
  m->MCVSet(0, 1);  // no table: nothing
}

TEST(MeshNormalsMCV, RowsStopAt31Entries) {
  // 40 vertices at one place and two more triangle corners.
  std::vector<CVector> p(40, CVector{0, 0, 0});
  p.push_back({1, 0, 0});
  p.push_back({0, 1, 0});
  Mesh m(p, {{0, 40, 41}});
  m->CreateMCV();
  const int* row = m->MCV + 32 * 39;
  for (int e = 0; e < 31; ++e) EXPECT_EQ(row[e], e);
  EXPECT_EQ(row[31], -1);
  m->MCVSet(39, 40);  // full: refused
  EXPECT_EQ(row[31], -1);
  // Smoothing through the table reaches the first 31 only.
  m->CalculateNormalsBasic(-1);
  ExpectVec(m.v(30).Norm, {0, 0, -1}, "listed");
  ExpectVec(m.v(31).Norm, {0, 0, 0}, "past the row's room");
}

TEST(MeshNormalsMCV, VertexInTwoCornerRowsGetsTwoShares) {
  // Corners 0 and 1 lie 0.0005 apart: each is in both rows.
  Mesh m({{0, 0, 0}, {0.0005f, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  m->CreateMCV();
  m->CalculateNormalsBasic(-1);
  EXPECT_EQ(m.v(0).tag, 2);
  EXPECT_EQ(m.v(1).tag, 2);
  EXPECT_EQ(m.v(2).tag, 1);
  ExpectVec(m.v(0).Norm, {0, 0, -1}, "normalised after two shares");
}

TEST(MeshNormalsInvert, FlipsSignsIncludingZero) {
  Mesh m(kTri, {{0, 1, 2}});
  m->CalculateNormals(-1);
  m.v(0).NormCalc.Init(1, 2, 3);
  m->InvertNormals();
  EXPECT_TRUE(signbit(m.f(0).Norm.x));
  EXPECT_EQ(m.f(0).Norm.z, 1.0f);
  EXPECT_TRUE(signbit(m.v(1).Norm.y));
  EXPECT_EQ(m.v(1).Norm.z, 1.0f);
  ExpectVec(m.v(0).NormCalc, {1, 2, 3}, "NormCalc untouched");
}

// Vertices in a strip along x from 0 to 10, y 0 or 1: with the 100 small faces
// the grid has 25 cells along x, 2 along y and 1 along z.
Mesh* StripForGrid(const std::vector<CVector>& extra) {
  std::vector<CVector> p = {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}};
  for (const CVector& q : extra) p.push_back(q);
  std::vector<Tri> f(100, Tri{0, 3, 4});
  return new Mesh(p, f);
}

int CellsListing(const GridObject3D& g, int vertex) {
  int n = 0;
  for (int c = 0; c < g.nx * g.ny * g.nz; ++c)
    for (int e = 0; e < g.Count(c); ++e) n += g.Items(c)[e] == vertex;
  return n;
}

TEST(MeshNormalsGrid, CellCountsAndNeighbourListing) {
  Mesh* m = StripForGrid({{5.0f, 0.5f, 0}, {5.2f, 0.5f, 0}, {5.0f, 1.0f, 0}});
  GridObject3D g;
  g.Affect(m->o);
  EXPECT_EQ(g.nx, 25);
  EXPECT_EQ(g.ny, 2);
  EXPECT_EQ(g.nz, 1);
  ExpectVec(g.min, {-0.01f, -0.01f, -0.01f}, "padded min");
  EXPECT_EQ(CellsListing(g, 5), 2) << "on a cell face along x: both cells";
  EXPECT_EQ(CellsListing(g, 6), 1) << "inside a cell";
  EXPECT_EQ(CellsListing(g, 7), 3) << "near a cell edge: the two side neighbours, not the diagonal";
  EXPECT_EQ(g.nItems, g.first[g.nx * g.ny * g.nz]);
  delete m;
}

TEST(MeshNormalsGrid, CountsStayBetween1And80) {
  struct Row {
    const char* name;
    std::vector<CVector> p;
    std::vector<Tri> f;
    int nx, ny, nz;
  } rows[] = {
      {"all edges of length 0", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}}, 1, 1, 1},
      {"no faces", {{0, 0, 0}, {4, 0, 0}}, {}, 1, 1, 1},
      {"tied extents", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}}, std::vector<Tri>(200, Tri{0, 3, 4}), 35, 35, 1},
      {"very fine mesh", {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {0.001f, 0, 0}, {0, 0.001f, 0}}, std::vector<Tri>(1000, Tri{0, 3, 4}), 80, 8, 1},
  };
  for (const Row& r : rows) {
    Mesh m(r.p, r.f);
    GridObject3D g;
    g.Affect(m.o);
    EXPECT_EQ(g.nx, r.nx) << r.name;
    EXPECT_EQ(g.ny, r.ny) << r.name;
    EXPECT_EQ(g.nz, r.nz) << r.name;
    for (int i = 0; i < m->nVertices; ++i) EXPECT_GE(CellsListing(g, i), 1) << r.name;
  }
}

// A height field of 128 x 128 quads (32768 faces) cut into two halves with their
// own vertex records along the cut: the grid path smooths across the cut.
TEST(MeshNormalsGrid, LargeMeshTakesTheGridPath) {
  const int n = 128;
  std::vector<CVector> p;
  auto height = [](float x, float z) { return 0.2f * sinf(x * 0.1f) + 0.1f * cosf(z * 0.07f); };
  // Columns 0..64 and 64..128: column 64 twice.
  for (int half = 0; half < 2; ++half)
    for (int z = 0; z <= n; ++z)
      for (int x = half * 64; x <= half * 64 + 64; ++x) p.push_back({(float)x, height((float)x, (float)z), (float)z});
  auto index = [n](int half, int x, int z) { return half * (n + 1) * 65 + z * 65 + (x - half * 64); };
  std::vector<Tri> f;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int h = x < 64 ? 0 : 1;
      const int a = index(h, x, z), b = index(h, x + 1, z), c = index(h, x + 1, z + 1), d = index(h, x, z + 1);
      f.push_back({a, b, c});
      f.push_back({a, c, d});
    }
  ASSERT_EQ(f.size(), 32768u);
  Mesh m(p, f);
  m->CalculateNormals2a(-1);  // no index window: the grid alone limits the search
  EXPECT_EQ(m->CObject3DFields::Grid, nullptr);
  int up = 0;
  for (int i = 0; i < m->nVertices; ++i) {
    const CVector& v = m.v(i).Norm;
    ASSERT_TRUE(Finite(v));
    if (v.y > 0.9f) ++up;  // the surface faces +y
  }
  EXPECT_GT(up, m->nVertices * 9 / 10);
  // Twins along the cut sit in the same cells, so they take the same faces.
  for (int z = 0; z <= n; ++z) {
    const CVector a = m.v(index(0, 64, z)).Norm, b = m.v(index(1, 64, z)).Norm;
    ExpectVec(a, b, "twins along the cut, row " + std::to_string(z));
  }
}

}  // namespace
