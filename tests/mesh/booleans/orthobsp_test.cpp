// The axis-aligned face tree: face and group builds, sphere queries per slot
// (also from several threads at once), frustum and group queries, tags kept.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "mesh/booleans/orthobsp.h"
#include "mesh/object/object3d.h"

namespace {

std::vector<int> Items(CList<int>* l) {
  std::vector<int> v;
  if (l)
    for (CElement<int>* e = l->First; e; e = e->next) v.push_back(e->data);
  return v;
}

int Leaves(const CBSPOrthoNode* n) {
  if (!n) return 0;
  if (n->Kind == ORTHO_LEAF) return 1;
  return Leaves(n->Front) + Leaves(n->Back);
}

// Two triangles side by side in the plane z = 0, x from 0 to 2 and 2 to 4, and
// one across x = 2 from 1 to 3 (the first split plane).
void Strip(CObject3D* o) {
  o->Init(9, 3);
  const CVector p[9] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 0, 0}, {4, 0, 0},
                        {4, 2, 0}, {1, 3, 0}, {3, 3, 0}, {2, 5, 0}};
  for (int i = 0; i < 9; ++i) o->Vertices[i].Stok = p[i];
  for (int f = 0; f < 3; ++f) o->Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
}

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

}  // namespace

TEST(OrthoTree, EmptyObjectsAndSingleLeaves) {
  CObject3D empty;
  CBSPOrtho t;
  t.Build(6, &empty);
  EXPECT_EQ(t.Root, nullptr);
  const CMatrix id = Identity();
  const CVector five[5] = {{0, 0, 0}, {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}};
  EXPECT_EQ(t.GetFaceList(CVector{0, 0, 0}, 10, id, 0)->Count(), 0);
  EXPECT_EQ(t.FrustumGetFaceList(five, id)->Count(), 0);

  CObject3D cube;
  cube.Cube(1, 1, 1);
  t.Build(0, &cube);  // depth 0: one leaf with every face
  ASSERT_NE(t.Root, nullptr);
  EXPECT_EQ(t.Root->Kind, ORTHO_LEAF);
  EXPECT_EQ(t.Root->Faces->Count(), 12);

  const float dim = DIM_ORTHOBSP;
  DIM_ORTHOBSP = 0.6f;  // the cube's corners are 0.5 from its centre on each axis
  t.Build(6, &cube);
  EXPECT_EQ(Leaves(t.Root), 1);
  DIM_ORTHOBSP = dim;
  CObject3D strip;
  Strip(&strip);
  DIM_ORTHOBSP = 0.01f;
  t.Build(64, &strip);
  const int capped = Leaves(t.Root);
  t.Build(100000, &strip);  // deeper than the cap: the same tree
  EXPECT_EQ(Leaves(t.Root), capped);
  DIM_ORTHOBSP = dim;
  strip.Free();
  EXPECT_EQ(t.GetFaceList(CVector{0, 0, 0}, 5, id, 64), nullptr);
  EXPECT_EQ(t.GetFaceList(CVector{0, 0, 0}, 5, id, -1), nullptr);
  cube.Free();
}

TEST(OrthoTree, FacesAcrossAPlaneAreListedOnce) {
  CObject3D o;
  Strip(&o);
  CBSPOrtho t;
  t.Build(1, &o);
  ASSERT_NE(t.Root, nullptr);
  ASSERT_EQ(t.Root->Kind, ORTHO_SPLIT);
  // Centroid x is (0+2+0 + 2+4+4 + 1+3+2) / 9 = 2: the middle triangle straddles.
  EXPECT_EQ(t.Root->a, 1.0f);
  EXPECT_FLOAT_EQ(t.Root->d, -2.0f);
  EXPECT_EQ(Items(t.Root->Front->Faces), (std::vector<int>{1, 2}));
  EXPECT_EQ(Items(t.Root->Back->Faces), (std::vector<int>{0, 1, 2}));
  const CMatrix id = Identity();
  EXPECT_EQ(Items(t.GetFaceList(CVector{2, 1, 0}, 1, id, 3)), (std::vector<int>{1, 2, 0}));
  // Exactly the radius from the plane: both sides; farther: one.
  EXPECT_EQ(Items(t.GetFaceList(CVector{3, 1, 0}, 1, id, 3)).size(), 3u);
  EXPECT_EQ(Items(t.GetFaceList(CVector{3.5f, 1, 0}, 1, id, 3)), (std::vector<int>{1, 2}));
  // The sphere is placed by the inverse of the owner's matrix.
  CMatrix moved = Identity();
  moved.Translation(10, 0, 0);
  EXPECT_EQ(Items(t.GetFaceList(CVector{13.5f, 1, 0}, 1, moved, 3)), (std::vector<int>{1, 2}));
  // A frustum wholly behind the plane reaches the back leaf only.
  const CVector behind[5] = {{0, 0, 5}, {0.5f, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {1, 1, 0}};
  EXPECT_EQ(Items(t.FrustumGetFaceList(behind, id)), (std::vector<int>{0, 1, 2}));
  const CVector across[5] = {{3, 1, 5}, {0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {4, 2, 0}};
  EXPECT_EQ(Items(t.FrustumGetFaceList(across, id)), (std::vector<int>{1, 2, 0}));
  o.Free();
}

TEST(OrthoTree, GroupsOfACubeWithOutlinesAndTagsKept) {
  CObject3D cube;
  cube.Cube(2, 2, 2);
  cube.CalculateNormals(-1);
  const int tags[12] = {0, 3, -1, 70000, 5, 5, 0, 0, 9, 1, 2, 65535};
  for (int f = 0; f < 12; ++f) cube.Faces[f].tag = tags[f];
  for (int f = 0; f < 12; ++f) cube.Faces[f].nLV = 4;

  for (int twoD : {0, 1}) {
    BUILD_ORHOBSP_2D = (unsigned char)twoD;
    CBSPOrtho t;
    t.BuildWithFigures(6, &cube);
    ASSERT_NE(t.Groups, nullptr);
    ASSERT_EQ(t.Groups->Count(), 6) << twoD;
    short id = 1;
    for (CElement<CFaceGROUP>* e = t.Groups->First; e; e = e->next, ++id) {
      const CFaceGROUP& g = e->data;
      EXPECT_EQ(g.Id, id);
      EXPECT_EQ(g.LightMap, 3);
      ASSERT_EQ(g.Faces->Count(), 2);
      EXPECT_EQ(g.Tag, short(tags[g.Faces->First->data]));
      ASSERT_EQ(g.Figures->Count(), 1);
      EXPECT_EQ(g.Figures->First->data.Count(), 4);  // the side's square
    }
    EXPECT_EQ(t.GetGroupList()->Count(), 6);
    const CVector all[5] = {{0.1f, 0.2f, 9}, {-9, -9, -9}, {9, -9, -9}, {-9, 9, -9}, {9, 9, -9}};
    EXPECT_EQ(t.FrustumGetGroupList(all, Identity())->Count(), 6);
    for (int f = 0; f < 12; ++f) EXPECT_EQ(cube.Faces[f].tag, tags[f]) << f;
    BUILD_ORHOBSP_2D = 0;
  }

  // Tagged-only groups: untagged faces make none.
  CBSPOrtho t;
  for (int f = 0; f < 12; ++f) cube.Faces[f].tag = 0;
  t.BuildWithFigures2(0, &cube);
  EXPECT_EQ(t.Groups->Count(), 0);
  EXPECT_EQ(t.Root, nullptr);
  cube.Faces[0].tag = cube.Faces[1].tag = 7;
  t.BuildWithFigures2(0, &cube);
  ASSERT_EQ(t.Groups->Count(), 1);
  EXPECT_EQ(Items(t.Groups->First->data.Faces), (std::vector<int>{0, 1}));
  EXPECT_EQ(cube.Faces[0].tag, 7);
  EXPECT_EQ(cube.Faces[2].tag, 0);

  // Volume trees attached to the groups of the leaves go with clean.
  t.BuildWithFigures(6, &cube);
  CBSPOrthoNode* leaf = t.Root;
  while (leaf && leaf->Kind == ORTHO_SPLIT) leaf = leaf->Front;
  ASSERT_TRUE(leaf && leaf->FaceGroups && leaf->FaceGroups->First);
  CFaceGROUP* leafGroup = &leaf->FaceGroups->First->data;
  leafGroup->Volumes = new CList<CGroupVolume>;
  leafGroup->Volumes->InsertLast()->Tree.Build(&cube, 1.0f, 1.0f);
  t.clean();
  EXPECT_EQ(leafGroup->Volumes, nullptr);
  cube.Free();
}

TEST(OrthoTreeThreads, SlotsQueriedAtOnceGetTheirOwnLists) {
  CObject3D sphere;
  sphere.Sphere(4, 24);
  CBSPOrtho t;
  t.Build(12, &sphere);
  const CMatrix id = Identity();
  std::vector<std::vector<int>> expected(8);
  auto centre = [](int s) { return CVector{float(s) - 4.0f, 1.0f, -2.0f}; };
  for (int s = 0; s < 8; ++s) expected[s] = Items(t.GetFaceList(centre(s), 1.5f, id, s));
  std::vector<std::vector<int>> got(8);
  std::vector<std::thread> workers;
  for (int s = 0; s < 8; ++s)
    workers.emplace_back([&, s] {
      for (int k = 0; k < 50; ++k) got[s] = Items(t.GetFaceList(centre(s), 1.5f, id, s));
    });
  for (std::thread& w : workers) w.join();
  for (int s = 0; s < 8; ++s) {
    EXPECT_FALSE(expected[s].empty()) << s;
    EXPECT_EQ(got[s], expected[s]) << s;
  }
  sphere.Free();
}

// The groups are the regions of the mesh's coplanar fill by texture, light map
// and third mark, numbered in the order of their first faces.
TEST(OrthoTree, GroupsAreTheRegionsOfTheCoplanarFill) {
  CObject3D o;
  o.Tore(2, 0.6f, 12);
  o.CalculateNormals(-1);
  for (int f = 0; f < o.nFaces; ++f) {
    o.Faces[f].nT = short(f % 7 == 0);
    o.Faces[f].tag3 = short(f % 11 == 0);
  }
  std::vector<int> expected(size_t(o.nFaces), 0);
  int g = 1;
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = 0;
  for (int f = 0; f < o.nFaces; ++f) {
    if (o.Faces[f].tag) continue;
    o.TagCoplanarFaces_nTnLTag3(f, f, g);
    o.Faces[f].tag = g++;
  }
  for (int f = 0; f < o.nFaces; ++f) expected[size_t(f)] = o.Faces[f].tag, o.Faces[f].tag = 0;
  CBSPOrtho t;
  t.BuildWithFigures(4, &o);
  ASSERT_EQ(t.Groups->Count(), g - 1);
  for (CElement<CFaceGROUP>* e = t.Groups->First; e; e = e->next)
    for (int f : Items(e->data.Faces)) EXPECT_EQ(expected[size_t(f)], e->data.Id) << f;
  o.Free();
}

// A 3 x 3 grid of unit squares without its middle one: one group whose outlines
// are the outer square, running with the faces, then the hole, running against
// them; the points along the sides are dropped.
TEST(OrthoTree, OutlinesOfAGroupWithAHole) {
  CObject3D o;
  o.Init(16, 16);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) o.Vertices[j * 4 + i].Stok = CVector{float(i), float(j), 0};
  int f = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1) continue;
      const int a = j * 4 + i, b = a + 1, c = a + 4, d = c + 1;
      o.Faces[f++].Init(a, b, c);
      o.Faces[f++].Init(b, d, c);
    }
  o.CalculateNormals(-1);
  for (int twoD : {0, 1}) {
    BUILD_ORHOBSP_2D = (unsigned char)twoD;
    CBSPOrtho t;
    t.BuildWithFigures(6, &o);
    ASSERT_EQ(t.Groups->Count(), 1);
    const CFaceGROUP& g = t.Groups->First->data;
    EXPECT_EQ(g.Faces->Count(), 16);
    ASSERT_EQ(g.Figures->Count(), 2);
    EXPECT_EQ(Items(&g.Figures->First->data), (std::vector<int>{0, 3, 15, 12}));
    EXPECT_EQ(Items(&g.Figures->Last->data), (std::vector<int>{6, 5, 9, 10}));
    BUILD_ORHOBSP_2D = 0;
  }
  o.Free();
}

namespace {

// The faces a sphere query lists, walking the nodes themselves: front child
// first, each face the first time it is met.
std::vector<int> WalkNodes(const CBSPOrthoNode* root, const CVector& p, float r, int faces) {
  std::vector<int> out;
  std::vector<bool> seen(size_t(faces), false);
  std::vector<const CBSPOrthoNode*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    const CBSPOrthoNode* n = stack.back();
    stack.pop_back();
    if (n->Kind == ORTHO_SPLIT) {
      const float s = n->a * p.x + n->b * p.y + n->c * p.z + n->d;
      if (s <= r && n->Back) stack.push_back(n->Back);
      if (s >= -r && n->Front) stack.push_back(n->Front);
      continue;
    }
    if (n->Faces)
      for (CElement<int>* e = n->Faces->First; e; e = e->next)
        if (!seen[size_t(e->data)]) seen[size_t(e->data)] = true, out.push_back(e->data);
  }
  return out;
}

}  // namespace

// Queries answer from a copy of the tree that the builds make; every build's
// answers are those of its nodes, and a tree changed by hand is walked as it
// now is.
TEST(OrthoTree, QueriesListTheNodesFaces) {
  CObject3D o;
  const int n = 600;
  o.Init(3 * n, n);
  struct Freed {
    CObject3D& o;
    ~Freed() { o.Free(); }
  } freed{o};
  srand(11);
  const auto unit = [] { return float(rand()) / float(RAND_MAX); };
  for (int f = 0; f < n; ++f) {
    const CVector c{20 * unit(), 4 * unit(), 20 * unit()};
    for (int k = 0; k < 3; ++k)
      o.Vertices[3 * f + k].Stok = c + CVector{2 * unit() - 1, unit() - 0.5f, 2 * unit() - 1};
    o.Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
    o.Faces[f].tag = f % 2;
  }
  o.SetFaces();
  o.CalculateNormals(-1);
  const CMatrix id = Identity();
  for (int build = 0; build < 3; ++build) {
    SCOPED_TRACE(build);
    CBSPOrtho t;
    if (build == 0) t.Build(12, &o);
    if (build == 1) t.BuildWithFigures(12, &o);
    if (build == 2) t.BuildWithFigures2(12, &o);
    ASSERT_NE(t.Root, nullptr);
    for (int q = 0; q < 200; ++q) {
      const CVector p{22 * unit() - 1, 5 * unit() - 0.5f, 22 * unit() - 1};
      const float r = 3 * unit();
      ASSERT_EQ(t.GetFaceIndices(p, r, id, q % 4), WalkNodes(t.Root, p, r, n));
    }
    // The root's front half alone, then the whole tree again.
    CBSPOrthoNode* root = t.Root;
    ASSERT_EQ(root->Kind, ORTHO_SPLIT);
    t.Root = root->Front;
    const CVector p{10, 2, 10};
    EXPECT_EQ(t.GetFaceIndices(p, 6, id, 0), WalkNodes(t.Root, p, 6, n));
    t.Root = root;
    EXPECT_EQ(t.GetFaceIndices(p, 6, id, 0), WalkNodes(root, p, 6, n));
  }
}
