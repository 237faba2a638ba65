// The brush's region filters (visibility along the axis, the connected form and
// its alternative) and the depth of the stamping object along a line.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/tools/brushfilters.h"
#include "mesh/object/object3d.h"

namespace brushfilters_test {

using Tri = std::array<int, 3>;

// A mesh of the given corners and triangles, its world positions equal to the
// local ones, every face touched and every vertex inside. With `outward` the
// triangles are wound away from the origin.
CObject3D* Mesh(const std::vector<CVector>& points, const std::vector<Tri>& tris, bool outward = false) {
  CObject3D* o = new CObject3D;
  o->Init((int)points.size(), (int)tris.size());
  for (size_t i = 0; i < points.size(); i++) {
    o->Vertices[i].Stok = o->Vertices[i].Calc = points[i];
    o->Vertices[i].tag = 0;
  }
  for (size_t f = 0; f < tris.size(); f++) {
    Tri t = tris[f];
    CVector n;
    n.cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]]);
    if (outward && n.dot(points[t[0]] + points[t[1]] + points[t[2]]) < 0) {
      std::swap(t[1], t[2]);
      n = CVector{-n.x, -n.y, -n.z};
    }
    n.Normalise();
    o->Faces[f].Init(t[0], t[1], t[2]);
    o->Faces[f].Norm = o->Faces[f].NormCalc = n;
    o->Faces[f].tag = 0;
  }
  o->SetFaces();
  return o;
}

// The welded cube of half side 1 about the origin.
CObject3D* Cube() {
  std::vector<CVector> p;
  for (int i = 0; i < 8; i++) p.push_back(CVector{i & 4 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 1 ? 1.0f : -1.0f});
  return Mesh(p,
              {{4, 6, 7}, {4, 7, 5}, {0, 1, 3}, {0, 3, 2}, {2, 3, 7}, {2, 7, 6},
               {0, 4, 5}, {0, 5, 1}, {1, 5, 7}, {1, 7, 3}, {0, 2, 6}, {0, 6, 4}},
              true);
}

// Spheres of radius 1 at the given centres in one object; *perSphere faces each.
CObject3D* Spheres(const std::vector<CVector>& centres, int* perSphere = nullptr) {
  CObject3D s;
  s.Sphere(1, 12);
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (const CVector& c : centres) {
    const int base = (int)p.size();
    for (int v = 0; v < s.nVertices; v++) p.push_back(s.Vertices[v].Stok + c);
    for (int f = 0; f < s.nFaces; f++) t.push_back({base + s.Faces[f].v0, base + s.Faces[f].v1, base + s.Faces[f].v2});
  }
  if (perSphere) *perSphere = s.nFaces;
  s.Free();
  return Mesh(p, t);
}

// A triangle about (x, y) in the plane z, of the given half size.
void AddTriangle(std::vector<CVector>& p, std::vector<Tri>& t, float x, float y, float z, float s) {
  const int b = (int)p.size();
  p.push_back(CVector{x - s, y - s * 0.5f, z});
  p.push_back(CVector{x + s, y - s * 0.5f, z});
  p.push_back(CVector{x, y + s, z});
  t.push_back({b, b + 1, b + 2});
}

void Release(CObject3D* o) {
  o->Free();
  delete o;
}

// ---- Visibility along the axis ------------------------------------------------

TEST(BrushFiltersVisible, ConvexMeshKeepsEveryTouchedFaceWhicheverWayTheAxisPoints) {
  for (const CVector axis : {CVector{0, 0, 1}, CVector{0, 0, -1}}) {
    CObject3D* o = Spheres({CVector{0, 0, 0}});
    std::vector<int> touched;
    for (int f = 0; f < o->nFaces; f++) {
      const CFace& F = o->Faces[f];
      const float z = (o->Vertices[F.v0].Stok.z + o->Vertices[F.v1].Stok.z + o->Vertices[F.v2].Stok.z) / 3;
      o->Faces[f].tag = z > 0.3f ? 0 : 1;
      if (z > 0.3f) touched.push_back(f);
    }
    ASSERT_GT(touched.size(), 10u);
    CVector ignored{0, 0, 0}, a = axis;
    SingleOccurent(o, ignored, a, 0);
    std::vector<int> inside(o->nVertices, 1);
    for (int f : touched) {
      EXPECT_EQ(o->Faces[f].tag, 0) << f;
    }
    for (int f = 0; f < o->nFaces; f++)
      if (o->Faces[f].tag == 0) inside[o->Faces[f].v0] = inside[o->Faces[f].v1] = inside[o->Faces[f].v2] = 0;
    for (int f = 0; f < o->nFaces; f++)
      if (o->Faces[f].tag != 0) inside[o->Faces[f].v0] = inside[o->Faces[f].v1] = inside[o->Faces[f].v2] = 1;
    for (int v = 0; v < o->nVertices; v++) EXPECT_EQ(o->Vertices[v].tag, inside[v] ? 1 : 0) << v;
    Release(o);
  }
}

TEST(BrushFiltersVisible, MoreThanTwoUntouchedCrossingsWithinTheSegmentHideAFace) {
  struct Case {
    std::vector<float> untouched, touched;  // heights of the layers above
    float size, shift, tilt;  // the layers' size and x offset per unit of height; the axis (tilt, 0, 1)
    int tag;                  // of the small face at height 0
  };
  const Case cases[] = {
      {{1, 2}, {}, 100, 0, 0, 0},
      {{1, 2, 3}, {}, 100, 0, 0, 1},
      {{1, 2, 150}, {}, 100, 0, 0, 0},  // the segment is 100 long
      {{1, 2}, {0.5f}, 100, 0, 0, 0},   // touched faces do not hide
      {{1, 2, 3}, {}, 1, 0.7f, 0.7f, 1},  // small layers along a slanted axis
      {{1, 2, 3}, {}, 1, 0.7f, 0, 0},     // the same layers beside a straight one
      {{1, 2, 3}, {}, 1, -0.7f, -0.7f, 1},
  };
  for (const Case& c : cases) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    AddTriangle(p, t, 0, 0, 0, 1);
    for (float h : c.untouched) AddTriangle(p, t, c.shift * h, 0, h, c.size);
    for (float h : c.touched) AddTriangle(p, t, c.shift * h, 0, h, c.size);
    CObject3D* o = Mesh(p, t);
    for (size_t k = 0; k < c.untouched.size(); k++) o->Faces[1 + k].tag = 1;
    CVector ignored{0, 0, 0}, axis{c.tilt, 0, 1};
    axis.Normalise();
    SingleOccurent(o, ignored, axis, 0);
    EXPECT_EQ(o->Faces[0].tag, c.tag) << c.untouched.size() << " " << c.shift << " " << c.tilt;
    for (int v = 0; v < 3; v++) EXPECT_EQ(o->Vertices[v].tag, c.tag);
    Release(o);
  }
}

TEST(BrushFiltersVisible, AFaceHiddenEarlierHidesTheFacesAfterIt) {
  // A is hidden by three layers; B, under A and the two wide layers only, is
  // hidden when A comes first.
  for (const bool aFirst : {true, false}) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    const int a = aFirst ? 0 : 1, b = aFirst ? 1 : 0;
    for (int k = 0; k < 2; k++) {
      if (k == a) AddTriangle(p, t, 0, -3, 1, 10);
      if (k == b) AddTriangle(p, t, 5, -6, 0, 0.5f);
    }
    AddTriangle(p, t, 0, 0, 2, 100);
    AddTriangle(p, t, 0, 0, 3, 100);
    AddTriangle(p, t, 0, -3, 4, 1);  // over A's centre only
    CObject3D* o = Mesh(p, t);
    for (int f = 2; f < 5; f++) o->Faces[f].tag = 1;
    CVector ignored{0, 0, 0}, axis{0, 0, 1};
    SingleOccurent(o, ignored, axis, 0);
    EXPECT_EQ(o->Faces[a].tag, 1);
    EXPECT_EQ(o->Faces[b].tag, aFirst ? 1 : 0);
    Release(o);
  }
}

// ---- The connected form ---------------------------------------------------------

TEST(BrushFiltersForm, OfTwoSeparateSpheresOnlyTheOneUnderTheMouseStays) {
  for (const int under : {0, 1}) {
    int perSphere = 0;
    CObject3D* o = Spheres({CVector{0, 0, 0}, CVector{3, 0.5f, 0}}, &perSphere);
    const int perSphereVertices = o->nVertices / 2;
    DissociateFacesSpheres(o, under * perSphere + 5, 0);
    for (int f = 0; f < o->nFaces; f++) EXPECT_EQ(o->Faces[f].tag, f / perSphere == under ? 0 : 1) << f;
    for (int v = 0; v < o->nVertices; v++) EXPECT_EQ(o->Vertices[v].tag, v / perSphereVertices == under ? 0 : 1) << v;
    Release(o);
  }
}

TEST(BrushFiltersForm, FloodOverThreeSpheresMatchesTheKnownAnswer) {
  // tests/fixtures/tools/brush_make_form.py: the sphere under the mouse reached
  // but for one face, a near one reached through the gap, a far one left out.
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/tools/brush_form.txt");
  std::vector<CVector> p;
  std::vector<Tri> t;
  std::vector<int> vtag, ftag, faceAfter, vertexAfter;
  int given = -1;
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string kind;
    l >> kind;
    if (kind == "v") {
      std::string x, y, z;
      int tag;
      l >> x >> y >> z >> tag;
      p.push_back(CVector{strtof(x.c_str(), nullptr), strtof(y.c_str(), nullptr), strtof(z.c_str(), nullptr)});
      vtag.push_back(tag);
    } else if (kind == "f") {
      Tri f;
      int tag;
      l >> f[0] >> f[1] >> f[2] >> tag;
      t.push_back(f);
      ftag.push_back(tag);
    } else if (kind == "given") {
      l >> given;
    } else if (kind == "face" || kind == "vertex") {
      int i, tag;
      l >> i >> tag;
      (kind == "face" ? faceAfter : vertexAfter).push_back(tag);
    }
  }
  ASSERT_GT(t.size(), 400u);
  ASSERT_EQ(faceAfter.size(), t.size());
  ASSERT_EQ(vertexAfter.size(), p.size());
  CObject3D* o = Mesh(p, t);
  for (size_t v = 0; v < p.size(); v++) o->Vertices[v].tag = vtag[v];
  for (size_t f = 0; f < t.size(); f++) o->Faces[f].tag = ftag[f];
  DissociateFacesSpheres(o, given, 0);
  std::vector<int> faces, vertices;
  for (int f = 0; f < o->nFaces; f++) faces.push_back(o->Faces[f].tag);
  for (int v = 0; v < o->nVertices; v++) vertices.push_back(o->Vertices[v].tag);
  EXPECT_EQ(faces, faceAfter);
  EXPECT_EQ(vertices, vertexAfter);
  Release(o);
}

TEST(BrushFiltersForm, AWindowEndingInAnEmptyBucketReachesNothing) {
  // A (the face under the mouse) at height 0 and C overlapping it in the same
  // bucket; D sets the top of the 16 buckets at 16. A's window spans buckets 0
  // and 1: while bucket 1 is empty, even C is not reached. E, far to the side,
  // fills bucket 1.
  for (const bool fillBucketOne : {false, true}) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    AddTriangle(p, t, 0, 0, 0, 1);       // A
    AddTriangle(p, t, 0.5f, 0.5f, 0, 1);  // C
    AddTriangle(p, t, 0, 16, 0, 1);      // D
    if (fillBucketOne) AddTriangle(p, t, 20, 1.2f, 0, 1);  // E
    CObject3D* o = Mesh(p, t);
    DissociateFacesSpheres(o, 0, 0);
    EXPECT_EQ(o->Faces[0].tag, 0);
    EXPECT_EQ(o->Faces[1].tag, fillBucketOne ? 0 : 1);
    EXPECT_EQ(o->Faces[2].tag, 1);
    if (fillBucketOne) {
      EXPECT_EQ(o->Faces[3].tag, 1);
    }
    for (int v = 0; v < 6; v++) EXPECT_EQ(o->Vertices[v].tag, v < 3 || fillBucketOne ? 0 : 1) << v;
    Release(o);
  }
}

TEST(BrushFiltersForm, UntouchedFacesKeepTheirVerticesAndABadFaceChangesNothing) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  AddTriangle(p, t, 0, 0, 0, 1);
  AddTriangle(p, t, 10, 0, 0, 1);  // untouched, its vertices inside
  AddTriangle(p, t, 20, 0, 0, 1);  // touched, out of reach
  CObject3D* o = Mesh(p, t);
  o->Faces[1].tag = 1;
  for (const int bad : {-1, 3}) {
    DissociateFacesSpheres(o, bad, 0);
    for (int f = 0; f < 3; f++) EXPECT_EQ(o->Faces[f].tag, f == 1 ? 1 : 0);
  }
  DissociateFacesSpheres(o, 0, 0);
  EXPECT_EQ(o->Faces[2].tag, 1);
  for (int v = 0; v < 9; v++) EXPECT_EQ(o->Vertices[v].tag, v < 6 ? 0 : 1) << v;
  Release(o);
}

// ---- The alternative form test -------------------------------------------------

TEST(BrushFiltersForm, AlternativeTestTagsTheVerticesAboveTheLowestFace) {
  // One triangle of the top of a cube is inside; within the radius its normal
  // (0, 1, 0) is the direction, the bottom faces come first along it, and every
  // vertex above them goes inside. A radius of 0 finds no direction.
  for (const float radius : {0.0f, 10.0f}) {
    CObject3D* o = Cube();
    for (int v = 0; v < 8; v++) o->Vertices[v].tag = 1;
    const int top = 4;  // {2, 3, 7}
    o->Vertices[2].tag = o->Vertices[3].tag = o->Vertices[7].tag = 0;
    aaDissociateFacesSpheres(o, top, radius);
    for (int v = 0; v < 8; v++) {
      const bool up = o->Vertices[v].Stok.y > 0;
      EXPECT_EQ(o->Vertices[v].tag, radius > 0 ? (up ? 0 : 1) : (v == 2 || v == 3 || v == 7 ? 0 : 1)) << v;
    }
    const CVector c = o->Faces[top].Center;
    EXPECT_FLOAT_EQ(c.y, 1.0f);
    EXPECT_FLOAT_EQ(c.x, -1.0f / 3);
    Release(o);
  }
}

// ---- Stamping depth -----------------------------------------------------------

TEST(BrushFiltersDepth, DistanceFromTheSegmentStartToTheFarthestCrossing) {
  struct Case {
    CVector point, rotation, scaling;
    float depth;
  };
  // The cube placed at (0, 0, 5); the segment runs from point - 100 z to point + 100 z.
  const Case cases[] = {
      {{0.3f, 0.1f, 5}, {0, 0, 0}, {1, 1, 1}, 101},  // crossings at z = 4 and 6
      {{0.5f, 0.2f, 5}, {0, 0, 0}, {1, 1, 2}, 102},  // stretched along z: 3 and 7
      {{0.3f, 0.1f, 5}, {0, 90, 0}, {1, 1, 2}, 101},  // the stretch turned onto x
      {{10, 0, 5}, {0, 0, 0}, {1, 1, 1}, 0},     // a miss
      {{0.3f, 0.1f, 5}, {0, 0, 0}, {0, 0, 0}, 0},  // scaled to nothing
  };
  for (const Case& c : cases) {
    CObject3D* o = Cube();
    const float d = GetDistanceReplicateMax(c.point, o, CVector{0, 0, 5}, CVector{0, 0, 1}, c.rotation, c.scaling);
    EXPECT_NEAR(d, c.depth, 1e-3f) << c.point.x << " " << c.scaling.z;
    Release(o);
  }
  EXPECT_EQ(GetDistanceReplicateMax(CVector{0, 0, 0}, nullptr, CVector{0, 0, 0}, CVector{0, 0, 1}, CVector{0, 0, 0},
                                    CVector{1, 1, 1}),
            0.0f);
}

}  // namespace brushfilters_test
