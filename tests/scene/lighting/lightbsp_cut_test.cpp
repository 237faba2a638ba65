// Shadow pass over a mesh, face cutting and centroid sorting, whole-tree cut.
#include "scene/lighting/lightbsp.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <thread>
#include <vector>

#include "lightbsp_nodes.h"
#include "mesh/object/object3d.h"
#include "mesh/polygons/triangulation.h"
#include "tests/support/lightbsp_floorcheck.h"
#include "tests/support/lightbsp_segment.h"

namespace lightbsp_cut_test {

using lbsp_nodes::Inner;
using lbsp_nodes::Leaf;
using lbsp_ref::V3;

CVector V(float x, float y, float z) { return CVector{x, y, z}; }

struct TreeOwner {
  CBSPLightNode* root;
  explicit TreeOwner(CBSPLightNode* r) : root(r) {}
  ~TreeOwner() { CBSPLight::FreeNode(root); }
};

struct MeshOwner {
  CObject3D* o;
  explicit MeshOwner(CObject3D* m = nullptr) : o(m) {}
  ~MeshOwner() { DeleteObject(o); }
  CObject3D* operator->() { return o; }
};

// A grid of n x n quads over [x0, x1] x [y0, y1] at height z, its normals up
// (or down), every face tagged tag.
CObject3D* Floor(int n, float x0, float x1, float y0, float y1, float z, bool up = true, int tag = 0) {
  CObject3D* o = new CObject3D;
  o->Init((n + 1) * (n + 1), 2 * n * n);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      CVertex& v = o->Vertices[j * (n + 1) + i];
      v.Stok.Init(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * j / n, z);
      v.Map.x = (float)i / n, v.Map.y = (float)j / n;
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i;
      o->Carre(2 * (j * n + i), a, a + 1, a + n + 2, a + n + 1);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  if ((o->Faces[0].Norm.z > 0) != up) {
    for (int f = 0; f < o->nFaces; ++f) ReverseCorners(o->Faces[f]);
    o->SetFaces();
    o->CalculateNormals(-1);
  }
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = tag;
  return o;
}

// A floor whose box (with its position) lies far from every shadow.
CObject3D* FarFloor(int n, bool up = true, int tag = 0) {
  CObject3D* o = Floor(n, -2, 2, -2, 2, 0, up, tag);
  o->Coo = CVector{22, 22, 0};
  return o;
}

// One triangle facing up.
CObject3D* Triangle(V3 a, V3 b, V3 c) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok = lbsp_floor::F(a);
  o->Vertices[1].Stok = lbsp_floor::F(b);
  o->Vertices[2].Stok = lbsp_floor::F(c);
  o->Faces[0].Init(0, 1, 2);
  o->SetFaces();
  o->CalculateNormals(-1);
  if (o->Faces[0].Norm.z < 0) {
    ReverseCorners(o->Faces[0]);
    o->CalculateNormals(-1);
  }
  return o;
}

// A square occluder at height 2 over [-1, 1]^2, its normal down, under a point light.
struct Occluded {
  V3 light{0.3, 0.2, 8};
  std::vector<lbsp_ref::Face> occluders{{{-1, -1, 2}, {-1, 1, 2}, {1, 1, 2}, {1, -1, 2}}};
  CBSPLight bsp;
  Occluded() { lbsp_floor::AddTrees(&bsp, occluders, light); }
};

double Area(CObject3D* o, int bit = 0) {
  o->Calculate();
  double s = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (bit && !(f.tag & bit)) continue;
    const V3 a = lbsp_floor::World(o, f.v0), b = lbsp_floor::World(o, f.v1), c = lbsp_floor::World(o, f.v2);
    s += 0.5 * lbsp_ref::Len(lbsp_ref::Cross(lbsp_ref::Sub(b, a), lbsp_ref::Sub(c, a)));
  }
  return s;
}

// The bytes that a result carries: positions, mapping, corners and face fields.
std::vector<unsigned char> Bytes(const CObject3D* o) {
  std::vector<unsigned char> b;
  auto put = [&b](const void* p, size_t n) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    b.insert(b.end(), c, c + n);
  };
  put(&o->nVertices, sizeof o->nVertices);
  put(&o->nFaces, sizeof o->nFaces);
  for (int i = 0; i < o->nVertices; ++i) {
    put(&o->Vertices[i].Stok, sizeof(CVector));
    put(&o->Vertices[i].Map, sizeof(CVector2));
    put(&o->Vertices[i].Map2, sizeof(CVector2));
  }
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const int w[6] = {f.v0, f.v1, f.v2, f.tag, f.nT, f.nL};
    put(w, sizeof w);
    put(&f.ref, 1);
  }
  return b;
}

bool TagsAll(const CObject3D* o, int tag) {
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag != tag) return false;
  return o->nFaces > 0;
}

bool TagsMixed(const CObject3D* o, int bit) {
  bool with = false, without = false;
  for (int i = 0; i < o->nFaces; ++i) (o->Faces[i].tag & bit ? with : without) = true;
  return with && without;
}

bool CornersInside(const CObject3D* o) { return AllFaceCornersValid(*o); }

TEST(LightBspCut, ShadowPassEdgeCases) {
  struct Case {
    const char* name;
    bool trees;
    int mesh;  // 0 floor under the occluder, 1 floor far away, 2 triangle beside the shadow
    bool up;
    int status;
    int c;
    bool sun;
    CVector toward;  // light position, or the sun's direction
    int tagIn;
    bool cut;   // lit and unlit faces come out
    int tagOut;  // otherwise every face's tag
    bool zeroNormals = false;
  };
  const CVector lp = V(0.3f, 0.2f, 8);
  const std::vector<Case> cases = {
      {"no tree, c 1", false, 0, true, 0, 1, false, lp, 5, false, 1},
      {"no tree, c 2 is added", false, 0, true, 0, 2, false, lp, 5, false, 7},
      {"shadow misses the box", true, 1, true, 0, 1, false, lp, 0, false, 1},
      {"facing away, shadow out of reach", true, 1, false, 0, 1, false, lp, 0, false, 1},
      {"facing away, shadow in reach", true, 0, false, 0, 1, false, lp, 0, false, 0},
      {"every face lit by the tree", true, 2, true, 0, 1, false, lp, 0, false, 1},
      {"facing the light is cut", true, 0, true, 0, 1, false, lp, 0, true, 0},
      {"status 1 reverses facing", true, 0, true, 1, 1, false, lp, 0, false, 0},
      {"status 2 reverses facing", true, 0, true, 2, 1, false, lp, 0, false, 0},
      {"status 1, floor turned over, is cut", true, 0, false, 1, 1, false, lp, 0, true, 0},
      {"sun against the normal is cut", true, 0, true, 0, 1, true, V(0, 0, -1), 0, true, 0},
      {"sun along the normal", true, 0, true, 0, 1, true, V(0, 0, 1), 0, false, 0},
      {"bit 2 on tags 0 and 1", true, 0, true, 0, 2, false, lp, 1, true, 0},
      {"zero normals are cut whatever the status", true, 0, true, 1, 1, false, lp, 0, true, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Occluded s;
    CBSPLight empty;
    CBSPLight& bsp = k.trees ? s.bsp : empty;
    MeshOwner mesh(k.mesh == 0   ? Floor(4, -4, 4, -4, 4, 0, k.up, k.tagIn)
                   : k.mesh == 1 ? FarFloor(4, k.up, k.tagIn)
                                 : Triangle({1, -3, 0}, {4, -3, 0}, {4, 0, 0}));
    mesh->Status = k.status;
    if (k.zeroNormals)
      for (int f = 0; f < mesh->nFaces; ++f) mesh->Faces[f].Norm = V(0, 0, 0);
    const int faces = mesh->nFaces;
    const double area = Area(mesh.o);
    CVector toward = k.toward;
    bool failed = true;
    MeshOwner r(k.sun ? bsp.BspDirectionnalApply(mesh.o, k.c, toward, &failed)
                      : bsp.BspApply(mesh.o, k.c, toward, &failed));
    ASSERT_NE(r.o, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(r->Status, k.status);
    EXPECT_NEAR(Area(r.o), area, 1e-4 * area);
    if (k.cut) {
      EXPECT_TRUE(TagsMixed(r.o, k.c));
    } else {
      EXPECT_TRUE(TagsAll(r.o, k.tagOut));
      if (!k.trees || k.mesh == 1) {  // nothing reached: no merge either
        EXPECT_EQ(r->nFaces, faces);
      }
    }
    EXPECT_TRUE(s.bsp.WorkVertices.empty() && s.bsp.LitFaces.empty() && s.bsp.UnlitFaces.empty() &&
                s.bsp.FacesToCut.empty() && s.bsp.Pieces.empty());
    if (k.trees && !k.cut) {
      // One tree alone returns the mesh uncut.
      CBSPLightNode* root = *s.bsp.Roots[0];
      MeshOwner one(k.sun ? s.bsp.RootApplyDirectionnal(root, mesh.o, k.c, toward)
                          : s.bsp.RootApply(root, mesh.o, k.c, toward));
      EXPECT_EQ(one->nFaces, faces);
      EXPECT_EQ(one->nVertices, mesh->nVertices);
    }
  }
}

TEST(LightBspCut, BoundsHoldThePositionAndTheBoxTestSeesThem) {
  struct Case {
    CVector coo;
    float lo, hi;  // local extent of the floor in x and y
    float bounds[6];
  };
  const std::vector<Case> cases = {
      {V(0, 0, 0), 100, 101, {0, 101, 0, 101, 0, 0}},
      {V(50, -20, 3), 1, 2, {50, 52, -20, -18, 3, 3}},
      {V(-5, 0, -1), -1, 1, {-6, -4, -1, 1, -1, -1}},
  };
  Occluded s;
  for (const Case& k : cases) {
    MeshOwner mesh(Floor(1, k.lo, k.hi, k.lo, k.hi, 0));
    mesh->Coo = k.coo;
    CVector lp = lbsp_floor::F(s.light);
    MeshOwner r(s.bsp.BspApply(mesh.o, 1, lp));
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(mesh->Bounds[i], k.bounds[i]) << i;
  }
  // The box test: a flat box across the shadow, and one beside it.
  struct Box {
    float b[6];
    bool shadow;
  };
  const std::vector<Box> boxes = {
      {{-4, 4, -4, 4, 0, 0}, true}, {{20, 24, 20, 24, 0, 0}, false}, {{-0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 1}, true},
      {{-0.5f, 0.5f, -0.5f, 0.5f, 3, 4}, false}};
  for (const Box& b : boxes) {
    // An 8-corner box from the bounds, as the pass builds it.
    MeshOwner m(Floor(1, b.b[0], b.b[1], b.b[2], b.b[3], b.b[4]));
    m->Vertices[3].Stok.z = b.b[5];
    CVector lp = lbsp_floor::F(s.light);
    m->Calculate();
    EXPECT_EQ(s.bsp.TestIfShadows(m.o, *s.bsp.Roots[0], lp), b.shadow) << b.b[0] << " " << b.b[4];
    EXPECT_EQ(s.bsp.TestIfShadowsExt(m.o, *s.bsp.Roots[0], lp), b.shadow);
    EXPECT_TRUE(s.bsp.WorkVertices.empty());
  }
  MeshOwner none(new CObject3D);
  CVector lp = lbsp_floor::F(s.light);
  EXPECT_FALSE(s.bsp.TestIfShadows(none.o, *s.bsp.Roots[0], lp));
  EXPECT_FALSE(s.bsp.TestIfShadows(none.o, nullptr, lp));
}

TEST(LightBspCut, FloorUnderTwoOccludersMatchesSegmentTest) {
  Occluded s;
  s.occluders.push_back({{2, 2, 1}, {2, 3, 1}, {3, 3, 1}, {3, 2, 1}});
  CBSPLight bsp;
  lbsp_floor::AddTrees(&bsp, s.occluders, s.light);
  ASSERT_EQ(bsp.Roots.Count(), 2);
  MeshOwner floor(Floor(8, -4.5f, 3.5f, -4, 4, 0));
  floor->Coo = V(0.5f, 0, 0);
  const double k1 = 8.0 / 6.0, k2 = 8.0 / 7.0;
  const double lit = 64.0 - (2 * k1) * (2 * k1) - k2 * k2;
  MeshOwner cut(lbsp_floor::CheckCutFloor(floor.o, &bsp, s.occluders, s.light, lit));
  ASSERT_NE(cut.o, nullptr);
  EXPECT_TRUE(TagsMixed(cut.o, 1));
  EXPECT_NEAR(cut->Coo.x, 0.5f, 0);
}

// Hand-filled work records at the given world positions.
void Work(CBSPLight& b, const std::vector<CVector>& pts) {
  b.WorkVertices.clear();
  for (const CVector& p : pts) {
    CVertex v;
    memset(&v, 0, sizeof v);
    v.Stok = v.Calc = p;
    v.Map.x = p.x, v.Map.y = p.y;
    b.WorkVertices.push_back(v);
  }
}

CShortFace SF(int a, int b, int c, int tag = 1) {
  CShortFace f;
  memset(&f, 0, sizeof f);
  f.n0 = a, f.n1 = b, f.n2 = c;
  f.tag = (int16_t)tag;
  f.nT = 3;
  f.nL = 9;
  f.ref = 2;
  return f;
}

bool Same(const CShortFace& a, const CShortFace& b) {
  return a.n0 == b.n0 && a.n1 == b.n1 && a.n2 == b.n2 && a.tag == b.tag && a.nT == b.nT && a.nL == b.nL &&
         a.ref == b.ref;
}

TEST(LightBspCut, PlaneListMergesOppositeAndScaledPlanes) {
  TreeOwner t(Inner(0, 0, 1, -1,
                    Inner(0, 0, -2, 2, Leaf(0), Inner(1, 0, 0, 0, Leaf(0), Leaf(1))),
                    Inner(0, 0, 1, -1 - 0.5e-5f, Leaf(1), Inner(0, 0, 1, -1.5f, Leaf(0), Leaf(1)))));
  CBSPLight b;
  b.PlaneList(t.root);
  ASSERT_EQ(b.Planes.size(), 3u);
  const float want[3][4] = {{0, 0, 1, -1}, {1, 0, 0, 0}, {0, 0, 1, -1.5f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(b.Planes[i].a, want[i][0]);
    EXPECT_FLOAT_EQ(b.Planes[i].c, want[i][2]);
    EXPECT_FLOAT_EQ(b.Planes[i].d, want[i][3]);
  }
}

TEST(LightBspCut, CutAndSortEdgeCases) {
  const float h = 2e-5f;  // beyond the front tolerance, well inside the end tolerance
  struct Case {
    const char* name;
    std::vector<CVector> pts;
    std::vector<CShortFace> faces;
    int newVertices;
    std::vector<CShortFace> pieces;  // -1 corners: any new vertex
  };
  // Plane z = 0 throughout.
  const std::vector<Case> cases = {
      {"touch at a vertex stays whole", {V(0, 0, -h), V(1, 0, 1), V(0, 1, 1)}, {SF(0, 1, 2)}, 0, {SF(0, 1, 2)}},
      {"crossing near an end reuses it",
       {V(0, 0, 1), V(1, 0, -1000), V(0, 1, -1)},
       {SF(0, 1, 2)},
       1,
       {SF(0, 0, 3), SF(3, 0, 1), SF(3, 1, 2)}},
      {"lone corner second in order",
       {V(1, 0, -1), V(0, 0, 1), V(0, 1, -1)},
       {SF(0, 1, 2)},
       2,
       {SF(1, 3, 4), SF(4, 3, 2), SF(4, 2, 0)}},
      {"shared crossed edge gets one vertex",
       {V(0, -1, -1), V(1, 0, -1), V(0, 1, 1), V(-1, 0, -1)},
       {SF(0, 1, 2), SF(0, 2, 3)},
       3,
       {SF(2, 4, 5), SF(5, 4, 0), SF(5, 0, 1), SF(2, 6, 4), SF(4, 6, 3), SF(4, 3, 0)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int older = 0; older < 2; ++older) {
      CBSPLight b;
      Work(b, k.pts);
      b.Planes.push_back(CPlane{0, 0, 1, 0});
      std::vector<CShortFace> list = k.faces;
      if (older)
        b.CutFaces(0, &list);
      else
        b.CutFacesFast(0, &list, (int)list.size(), -1.0f);
      EXPECT_EQ(b.WorkVertices.size(), k.pts.size() + k.newVertices);
      ASSERT_EQ(b.Pieces.size(), k.pieces.size()) << older;
      // Both forms give the same pieces; the older one keeps them in place.
      for (const CShortFace& want : k.pieces) {
        bool found = false;
        for (const CShortFace& got : b.Pieces) found |= Same(got, want);
        EXPECT_TRUE(found) << older << ": " << want.n0 << " " << want.n1 << " " << want.n2;
      }
      if (!older && k.faces.size() == 1) {
        EXPECT_TRUE(Same(b.Pieces[0], k.pieces[0]));
      }
      // New vertices lie on the plane, their mapping interpolated alike.
      for (size_t v = k.pts.size(); v < b.WorkVertices.size(); ++v) {
        EXPECT_NEAR(b.WorkVertices[v].Calc.z, 0, 1e-5f);
        EXPECT_NEAR(b.WorkVertices[v].Map.x, b.WorkVertices[v].Stok.x, 1e-6f);
      }
      // No T-junction: every edge between pieces occurs once each way.
      if (k.faces.size() == 2) {
        std::map<std::pair<int, int>, int> e;
        for (const CShortFace& f : b.Pieces)
          if (CBSPLight::Valid(&f))
            for (int j = 0; j < 3; ++j) {
              const int c[3] = {f.n0, f.n1, f.n2};
              ++e[{c[j], c[(j + 1) % 3]}];
            }
        auto at = [&b](int v) {
          const CVector& p = b.WorkVertices[(size_t)v].Calc;
          return V3{p.x, p.y, p.z};
        };
        for (const auto& x : e) {
          EXPECT_EQ(x.second, 1);
          if (e.count({x.first.second, x.first.first})) continue;
          bool outline = false;
          for (int j = 0; j < 4; ++j) {
            const V3 a = at(j), c = at((j + 1) % 4);
            outline |= lbsp_floor::NearSegment(at(x.first.first), a, c, 1e-6) &&
                       lbsp_floor::NearSegment(at(x.first.second), a, c, 1e-6);
          }
          EXPECT_TRUE(outline) << x.first.first << "-" << x.first.second;
        }
      }
    }
  }
}

TEST(LightBspCut, ValidNeedsThreeDistinctCorners) {
  const std::vector<std::pair<CShortFace, bool>> cases = {
      {SF(0, 1, 2), true}, {SF(0, 0, 2), false}, {SF(0, 1, 0), false}, {SF(0, 1, 1), false}, {SF(3, 3, 3), false}};
  for (const auto& c : cases) EXPECT_EQ(CBSPLight::Valid(&c.first), c.second) << c.first.n0 << c.first.n1 << c.first.n2;
}

TEST(LightBspCut, SortByCentroid) {
  // Shadow in front of the plane z = d.
  struct Case {
    const char* name;
    float d;
    float z;  // height of the face
    bool shadowed;
  };
  const std::vector<Case> cases = {
      {"centroid on the plane goes to the front", 0, 0, true},
      {"centroid exactly SMALLF behind goes to the back", -SMALLF, 0, false},
      {"centroid well in front", 0, 1, true},
      {"centroid well behind", 0, -1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TreeOwner t(Inner(0, 0, 1, k.d, Leaf(0), Leaf(1)));
    CBSPLight b;
    Work(b, {V(0, 0, k.z), V(1, 0, k.z), V(0, 1, k.z)});
    std::vector<CShortFace> list = {SF(0, 1, 2, 3)};
    b.ShadowTraitment(t.root, &list, 0, 2);
    ASSERT_EQ(b.UnlitFaces.size() + b.LitFaces.size(), 1u);
    EXPECT_EQ(b.UnlitFaces.size(), k.shadowed ? 1u : 0u);
    const CShortFace& got = k.shadowed ? b.UnlitFaces[0] : b.LitFaces[0];
    EXPECT_EQ(got.tag, k.shadowed ? 1 : 3);
    CShortFace one = SF(0, 1, 2, 3);
    EXPECT_EQ(b.FaceShadowTraitment(t.root, &one, 0, 2), k.shadowed);
    EXPECT_EQ(one.tag, k.shadowed ? 1 : 3);
  }
}

TEST(LightBspCut, NoPlanesLeftCopiesInOrderAndEachCallEmptiesPieces) {
  CBSPLight b;
  Work(b, {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(1, 1, 0)});
  const std::vector<CShortFace> faces = {SF(0, 1, 2, 1), SF(1, 3, 2, 4), SF(2, 1, 0, 0)};
  b.Pieces.push_back(SF(9, 9, 9));
  std::vector<CShortFace> list = faces;
  b.CutFacesFast(0, &list, 3, -1.0f);
  ASSERT_EQ(b.Pieces.size(), faces.size());
  for (size_t i = 0; i < faces.size(); ++i) EXPECT_TRUE(Same(b.Pieces[i], faces[i])) << i;
  // A start beyond the last plane is the same.
  b.Planes.push_back(CPlane{0, 0, 1, 5});
  b.CutFacesFast(1, &list, 3, -1.0f);
  ASSERT_EQ(b.Pieces.size(), faces.size());
  // The older form appends.
  b.CutFaces(1, &list);
  EXPECT_EQ(b.Pieces.size(), 2 * faces.size());
}

TEST(LightBspCut, WholeTreeCutEdgeCases) {
  // Shadow behind the plane z = 0.
  const float h = 2e-5f;
  TreeOwner t(Inner(0, 0, 1, 0, Leaf(1), Leaf(0)));
  struct Case {
    const char* name;
    std::vector<CVector> pts;
    size_t lit, unlit;
  };
  const std::vector<Case> cases = {
      {"both parameters near 0 follow the two corners", {V(0, 0, -h), V(1, 0, 1), V(0, 1, 1)}, 1, 0},
      {"both parameters near 1 follow the lone corner", {V(0, 0, -1), V(1, 0, h), V(0, 1, h)}, 0, 1},
      {"mixed parameters are split", {V(0, 0, 1), V(1, 0, -1000), V(0, 1, -1)}, 1, 2},
      {"a clean crossing is split", {V(0, 0, -1), V(1, 0, 1), V(0, 1, 1)}, 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CBSPLight b;
    Work(b, k.pts);
    std::vector<CShortFace> list = {SF(0, 1, 2, 6)};
    b.ApplyToFaces(t.root, &list);
    EXPECT_EQ(b.LitFaces.size(), k.lit);
    EXPECT_EQ(b.UnlitFaces.size(), k.unlit);
    for (const CShortFace& f : b.LitFaces) EXPECT_EQ(f.tag, 6);
    for (const CShortFace& f : b.UnlitFaces) EXPECT_EQ(f.tag, 6);
  }

  // Whole meshes: status 2 keeps the facing sense, status 1 reverses it.
  struct MeshCase {
    const char* name;
    int mesh;  // 0 floor under the occluder, 1 far away, 2 small patch inside the shadow
    bool up;
    int status;
    bool trees;
    bool cut;
    int tagOut;
  };
  const std::vector<MeshCase> meshes = {
      {"status 0 facing is cut", 0, true, 0, true, true, 0},
      {"status 2 keeps the facing sense", 0, true, 2, true, true, 0},
      {"status 1 reverses it: nothing lit", 0, true, 1, true, false, 1},
      {"status 1 turned over is cut", 0, false, 1, true, true, 0},
      {"every face lit gains the bit", 1, true, 0, true, false, 5},
      {"no face lit keeps its tags", 2, true, 0, true, false, 1},
      {"facing faces without a tree are lit", 0, true, 0, false, false, 5},
  };
  for (const MeshCase& k : meshes) {
    SCOPED_TRACE(k.name);
    Occluded s;
    CBSPLight empty;
    CBSPLight& bsp = k.trees ? s.bsp : empty;
    MeshOwner mesh(k.mesh == 0   ? Floor(4, -4, 4, -4, 4, 0, k.up, 1)
                   : k.mesh == 1 ? FarFloor(2, k.up, 1)
                                 : Floor(2, -0.5f, 0.5f, -0.5f, 0.5f, 0, k.up, 1));
    mesh->Status = k.status;
    const int faces = mesh->nFaces;
    const double area = Area(mesh.o);
    CVector lp = lbsp_floor::F(s.light);
    MeshOwner r(bsp.Apply(mesh.o, 4, lp));
    EXPECT_EQ(r->Status, k.status);
    EXPECT_NEAR(Area(r.o), area, 1e-4 * area);
    if (k.cut) {
      EXPECT_TRUE(TagsMixed(r.o, 4));
      EXPECT_GT(r->nFaces, faces);
    } else {
      EXPECT_EQ(r->nFaces, faces);
      EXPECT_TRUE(TagsAll(r.o, k.tagOut));
    }
    EXPECT_TRUE(bsp.WorkVertices.empty() && bsp.LitFaces.empty() && bsp.UnlitFaces.empty());
  }
}

TEST(LightBspCut, NullRootsAreSkipped) {
  Occluded s;
  CBSPLight holes;
  holes.Duplicate(&s.bsp);
  holes.Roots.Free();
  holes.Roots.Add(nullptr);
  holes.Roots.Add(*s.bsp.Roots[0]);
  holes.Roots.Add(nullptr);
  CVector lp = lbsp_floor::F(s.light);
  for (int apply = 0; apply < 2; ++apply) {
    MeshOwner a(Floor(4, -4, 4, -4, 4, 0)), b(Floor(4, -4, 4, -4, 4, 0));
    MeshOwner ra(apply ? s.bsp.Apply(a.o, 1, lp) : s.bsp.BspApply(a.o, 1, lp));
    MeshOwner rb(apply ? holes.Apply(b.o, 1, lp) : holes.BspApply(b.o, 1, lp));
    EXPECT_TRUE(TagsMixed(ra.o, 1));
    EXPECT_EQ(Bytes(ra.o), Bytes(rb.o)) << apply;
  }
}

TEST(LightBspCut, BadMeshesFailCleanly) {
  struct Case {
    const char* name;
    int kind;  // 1 corner outside, 2 negative corner, 3 NaN vertex, 4 infinite position
  };
  const std::vector<Case> cases = {
      {"a corner past the vertices", 1},
      {"a negative corner", 2},
      {"a NaN vertex", 3},
      {"an infinite position", 4},
  };
  Occluded s;
  CVector lp = lbsp_floor::F(s.light);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MeshOwner mesh(FarFloor(2));
    if (k.kind == 1) mesh->Faces[3].v1 = mesh->nVertices + 7;
    if (k.kind == 2) mesh->Faces[3].v2 = -1;
    if (k.kind == 3) mesh->Vertices[4].Stok.y = NAN;
    if (k.kind == 4) mesh->Coo.x = INFINITY;
    TRIANGULARISATION_ERROR.store(0);
    bool failed = false;
    MeshOwner r(s.bsp.BspApply(mesh.o, 1, lp, &failed));
    ASSERT_NE(r.o, nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(TRIANGULARISATION_ERROR.load(), 0);
    EXPECT_TRUE(CornersInside(r.o));
    EXPECT_TRUE(TagsAll(r.o, 1));
    EXPECT_EQ(r->nFaces, mesh->nFaces - (k.kind == 1 || k.kind == 2 ? 1 : 0));
    // The single-tree and whole-tree cuts take the same input without harm.
    MeshOwner one(s.bsp.RootApply(*s.bsp.Roots[0], mesh.o, 1, lp));
    EXPECT_TRUE(CornersInside(one.o));
    MeshOwner whole(s.bsp.Apply(mesh.o, 1, lp));
    EXPECT_TRUE(CornersInside(whole.o));
  }
  bool failed = false;
  EXPECT_EQ(s.bsp.BspApply(nullptr, 1, lp, &failed), nullptr);
  EXPECT_TRUE(failed);
  EXPECT_EQ(s.bsp.Apply(nullptr, 1, lp), nullptr);
  // Counts without arrays.
  for (int faces = 0; faces < 2; ++faces) {
    MeshOwner hollow(new CObject3D);
    if (faces)
      hollow->nFaces = 4;
    else
      hollow->nVertices = 9;
    failed = false;
    EXPECT_EQ(s.bsp.BspApply(hollow.o, 1, lp, &failed), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(s.bsp.RootApply(*s.bsp.Roots[0], hollow.o, 1, lp), nullptr);
    EXPECT_EQ(s.bsp.Apply(hollow.o, 1, lp), nullptr);
    hollow->nFaces = hollow->nVertices = 0;
  }
}

TEST(LightBspCut, PassesFromThreadsGiveTheBytesOfOneThread) {
  Occluded s;
  s.occluders.push_back({{2, 2, 1}, {2, 3, 1}, {3, 3, 1}, {3, 2, 1}});
  CBSPLight source;
  lbsp_floor::AddTrees(&source, s.occluders, s.light);
  const int bits[8] = {1, 2, 4, 8, 1, 2, 4, 8};
  auto pass = [&](CBSPLight& bsp, int k) {
    MeshOwner floor(Floor(6, -4, 4, -4 + 0.1f * k, 4, 0, true, k % 2));
    CVector lp = lbsp_floor::F(s.light);
    lp.x += 0.05f * k;
    bool failed = true;
    MeshOwner r(k < 4 ? bsp.BspApply(floor.o, bits[k], lp, &failed)
                      : bsp.BspDirectionnalApply(floor.o, bits[k], lp = V(0.1f, 0.05f * k, -1), &failed));
    EXPECT_FALSE(failed);
    return Bytes(r.o);
  };
  std::vector<std::vector<unsigned char>> one(8);
  {
    CBSPLight copy;
    copy.Duplicate(&source);
    for (int k = 0; k < 8; ++k) one[k] = pass(copy, k);
  }
  for (int rep = 0; rep < 20; ++rep) {
    CBSPLight copies[8];
    for (CBSPLight& c : copies) c.Duplicate(&source);
    std::vector<std::vector<unsigned char>> got(8);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k) threads.emplace_back([&, k] { got[k] = pass(copies[k], k); });
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < 8; ++k) ASSERT_EQ(got[k], one[k]) << "pass " << k << " repetition " << rep;
  }
}

}  // namespace lightbsp_cut_test
