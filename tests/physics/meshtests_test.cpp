// Bodies against collision meshes: the sphere-against-box cull, each shape's
// face test, mesh bodies edge by edge, and the swept path of fast bodies.
#include <gtest/gtest.h>
#include <math.h>  // Required for: fabsf(), sqrtf()
#include <stdlib.h>  // Required for: calloc()
#include <string.h>  // Required for: memcmp()

#include <array>
#include <vector>

#include "mesh/collision/collisionmesh.h"
#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"
#include "physics/physic.h"

namespace {

// Triangles given by their corners at the object's origin; normals by the
// winding rule, then the collision pre-pass (edge list, centres, radii).
CObject3D* MtSoup(const std::vector<CVector>& corners, const std::vector<std::array<int, 3>>& tris) {
  CObject3D* o = new CObject3D;
  o->Init(static_cast<int>(corners.size()), static_cast<int>(tris.size()));
  for (size_t i = 0; i < corners.size(); ++i) o->Vertices[i].Stok = corners[i];
  for (size_t i = 0; i < tris.size(); ++i) {
    CFace& f = o->Faces[i];
    f.Init(tris[i][0], tris[i][1], tris[i][2]);
    CVector n;
    n.cross(corners[f.v2] - corners[f.v0], corners[f.v1] - corners[f.v0]);
    n.Normalise();
    f.Norm = n;
  }
  o->SetFaces();
  o->CalculateSphereFaceOnCoef1();
  return o;
}

void MtRelease(CObject3D* o) {
  o->Free();
  delete o;
}

bool MtNear(const CVector& a, const CVector& b, float tol = 1e-5f) {
  return fabsf(a.x - b.x) <= tol && fabsf(a.y - b.y) <= tol && fabsf(a.z - b.z) <= tol;
}

// An environment with two collision meshes: a far-away triangle (index 0) and
// a floor at y = 0 facing up (-y), spanning +-10 (index 1, tag 16384).
struct MtWorld {
  CPhysic* env = new CPhysic;
  CObject3D* far = MtSoup({{500, 0, 500}, {500, 0, 510}, {510, 0, 500}}, {{0, 1, 2}});
  CObject3D* floor = MtSoup({{-10, 0, -10}, {0, 0, 10}, {10, 0, -10}}, {{0, 1, 2}});
  CPhysicObject body;
  MtWorld() {
    env->AddMesh(far, 0.3f, 0.3f, 4);
    env->AddMesh(floor, 0.3f, 0.3f, 4);
    env->meshes[0].Actualise(0);
    env->meshes[1].Actualise(0);
    env->ctx.enveloppe = 0;
    env->timeInterval = 1.0f / 60;
    body.radius = 0.5f;
    env->NewObject(&body);
  }
  ~MtWorld() {
    body.partition = nullptr;
    delete env;
    MtRelease(far);
    MtRelease(floor);
  }
  CCollisionMesh* Floor() { return &env->meshes[1]; }
  void Place(CVector p) {
    body.position = body.previousPosition = body.predicted = p;
    body.worldMatrix = body.ActualMatrix();
    body.orientationMatrix = body.ActualOrientationMatrix();
  }
};

TEST(PhysicMeshes, SphereAgainstTheMeshBox) {
  CMatrix still;
  still.Id();
  CMatrix turned;  // 45 degrees about z, rows are the box axes
  turned.Id();
  const float c = 0.70710678f;
  turned.m[0] = c, turned.m[1] = c, turned.m[4] = -c, turned.m[5] = c;
  struct Case {
    const char* what;
    const CMatrix* M;
    CVector h;
    CVector centre;
    float r;
    int hit;
  };
  const Case cases[] = {
      {"at the centre", &still, {1, 1, 1}, {0, 0, 0}, 0.1f, 1},
      {"beyond the bounding radius", &still, {1, 1, 1}, {5, 0, 0}, 1, 0},
      {"past a face", &still, {1, 1, 1}, {2.2f, 0, 0}, 1, 0},
      {"touching a face", &still, {1, 1, 1}, {1.9f, 0, 0}, 1, 1},
      {"off an edge, on the diagonal axis", &still, {1, 1, 1}, {1.5f, 1.5f, 0}, 0.5f, 0},
      {"along a long axis turned onto it", &turned, {2, 0.5f, 0.5f}, {1.2f, 1.2f, 0}, 0.1f, 1},
      {"the same box not turned", &still, {2, 0.5f, 0.5f}, {1.2f, 1.2f, 0}, 0.1f, 0},
  };
  CPhysic* env = new CPhysic;
  for (const Case& k : cases) {
    const CVector& h = k.h;
    const float R = sqrtf(h.x * h.x + h.y * h.y + h.z * h.z);
    EXPECT_EQ(env->IsPobSphere(k.centre, k.r, h, *k.M, R), k.hit) << k.what;
  }
  delete env;
}

TEST(PhysicMeshes, SpheresTouchFacesTheyAreInFrontOf) {
  struct Case {
    const char* what;
    CVector p;
    int hit;
  };
  const Case cases[] = {
      {"0.3 above the floor", {1, -0.3f, 1}, 1},
      {"centre behind the face", {1, 0.3f, 1}, 0},
      {"centre on the plane", {1, 0, 1}, 0},
      {"far above", {1, -5, 1}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MtWorld w;
    w.body.IsASphere();
    w.Place(k.p);
    EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 0, 3), k.hit);
    EXPECT_EQ(w.env->contacts[3].Count(), 0);
    EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 1, 3), k.hit);
    ASSERT_EQ(w.env->contacts[3].Count(), k.hit);
    if (!k.hit) continue;
    const CContact& c = w.env->contacts[3][0];
    EXPECT_EQ(c.kind, CONTACT_FACE);
    EXPECT_EQ(c.other, 1 * PHYSIC_MESH_TAG);
    EXPECT_NEAR(c.depth, 0.2f, 1e-5f);
    EXPECT_TRUE(MtNear(c.point, CVector{1, 0, 1}));
    EXPECT_TRUE(MtNear(c.normal, CVector{0, -1, 0}));
  }
}

TEST(PhysicMeshes, FarBodiesDoNotAskTheTree) {
  MtWorld w;
  w.body.IsASphere();
  w.Place({40, -0.3f, 0});
  EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 1, 7), 0);
  EXPECT_EQ(w.Floor()->Tree.SlotFaceLists[7], nullptr);
  // Bad indices and slots, and no mesh.
  w.Place({1, -0.3f, 1});
  EXPECT_EQ(w.env->IsObjCollidingMesh(1, w.Floor(), 1, 0), 0);
  EXPECT_EQ(w.env->IsObjCollidingMesh(-1, w.Floor(), 1, 0), 0);
  EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 1, 32), 0);
  EXPECT_EQ(w.env->IsObjCollidingMesh(0, nullptr, 1, 0), 0);
  EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 1, 0), 1);
}

TEST(PhysicMeshes, MeshesAnswerWhereTheyArePlaced) {
  // The floor's object moved 100 along x and turned 90 degrees about y: the
  // box cull and the tree query follow its matrix.
  MtWorld w;
  w.floor->Coo = CVector{100, 0, 0};
  w.floor->Rot = CVector{0, 90, 0};
  w.Floor()->Actualise(0);
  w.body.IsASphere();
  struct Case {
    CVector p;
    int hit;
  };
  // Points in the floor's own frame: over it near its base, past its base,
  // and (with no matrix) over it where it was.
  const CMatrix M = w.Floor()->M;
  for (const Case k : {Case{CVector{0, -0.3f, -9} * M, 1}, Case{CVector{0, -0.3f, -11} * M, 0},
                       Case{CVector{0, -0.3f, -9}, 0}}) {
    w.Place(k.p);
    w.env->contacts[0].Empty();
    EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 1, 0), k.hit) << k.p.x << " " << k.p.z;
    ASSERT_EQ(w.env->contacts[0].Count(), k.hit);
    if (k.hit) {
      EXPECT_NEAR(w.env->contacts[0][0].depth, 0.2f, 1e-5f);
    }
  }
}

TEST(PhysicMeshes, EachShapeTakesItsFaceTest) {
  struct Case {
    const char* what;
    short type;
    float y;
    int contacts;
  };
  const Case cases[] = {
      {"box tree sunk 0.1", PHYSIC_POB, -0.4f, 4},
      {"box tree clear of the floor", PHYSIC_POB, -0.6f, 0},
      {"box tree kind without a tree", PHYSIC_NONE, -0.4f, 0},
      {"cube: no face test", PHYSIC_CUBE, -0.4f, 0},
      {"cylinder lying 0.1 into the floor", PHYSIC_CYLINDER, -0.4f, 1},
      {"sphere tree", PHYSIC_SPHERE_TREE, -0.3f, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MtWorld w;
    if (k.type == PHYSIC_POB) {
      w.body.pob = new CPOB{};
      w.body.pob->InitCube(1, 1, 1);
    }
    w.body.type = k.type == PHYSIC_NONE ? static_cast<short>(PHYSIC_POB) : k.type;  // NONE: a box tree kind with no tree
    w.body.InitCylinder(0.5f, 2, CVector{1, 0, 0});
    if (k.type == PHYSIC_SPHERE_TREE) {
      w.body.sphereTree = new CSphereTree{};
      w.body.sphereTree->count = 1;
      w.body.sphereTree->nodes = static_cast<CSphereNode*>(calloc(1, sizeof(CSphereNode)));
      w.body.sphereTree->nodes[0] = CSphereNode{{0, 0, 0}, 0.5f, {-1, -1, -1}, 1};
    }
    w.body.radius = 0.5f;
    w.Place({1, k.y, 1});
    EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 1, 0), k.contacts > 0);
    ASSERT_EQ(w.env->contacts[0].Count(), k.contacts);
    for (const CContact& c : w.env->contacts[0]) {
      EXPECT_EQ(c.kind, CONTACT_FACE);
      EXPECT_EQ(c.other, PHYSIC_MESH_TAG);
      EXPECT_NEAR(c.depth, k.type == PHYSIC_SPHERE_TREE ? 0.2f : 0.1f, 1e-5f);
    }
  }
}

TEST(PhysicMeshes, FastBallsAreCaughtOnTheirPath) {
  struct Case {
    const char* what;
    short type;
    CVector velocity;
    int hit;
  };
  const Case cases[] = {
      {"ball through the floor in one step", PHYSIC_SPHERE, {0, 300, 0}, 1},
      {"cube through the floor in one step", PHYSIC_CUBE, {0, 300, 0}, 1},
      {"too slow for the swept test", PHYSIC_SPHERE, {0, 29, 0}, 0},
      {"box tree kind without its tree", PHYSIC_POB, {0, 300, 0}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MtWorld w;
    w.body.type = k.type;
    // Now 0.3 under the floor (no face test applies), from 2 above it, and
    // heading 3 below it.
    w.Place({1, 0.3f, 1});
    w.body.previousPosition = CVector{1, -2, 1};
    w.body.predicted = CVector{1, 3, 1};
    w.body.velocity = k.velocity;
    EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 0, 2), k.hit);
    EXPECT_EQ(w.env->contacts[2].Count(), 0);
    EXPECT_TRUE(MtNear(w.body.position, CVector{1, 0.3f, 1}, 0));
    EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 1, 2), k.hit);
    ASSERT_EQ(w.env->contacts[2].Count(), k.hit);
    if (!k.hit) continue;
    // One radius above the crossing, along the normal; the depth is that of the
    // path's end, lengthened by the radius.
    EXPECT_TRUE(MtNear(w.body.position, CVector{1, -0.5f, 1}));
    const CContact& c = w.env->contacts[2][0];
    EXPECT_TRUE(MtNear(c.point, CVector{1, 0, 1}));
    EXPECT_NEAR(c.depth, 3.5f, 1e-5f);
    EXPECT_EQ(c.other, PHYSIC_MESH_TAG);
    EXPECT_TRUE(MtNear(w.body.predicted, CVector{1, 3, 1}, 0));
  }
}

// A mesh body: an upright triangle whose edges pierce the floor at
// x = +-2/3, 1 and 0.5 from their ends, around its centre at y = -0.2.
struct MtFin {
  CObject3D* fin = MtSoup({{0, -1, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}}, {{0, 1, 2}});
  ~MtFin() { MtRelease(fin); }
  void Attach(CPhysicObject& b) {
    b.type = PHYSIC_MESH;
    b.mesh = fin;
    b.radius = 1.5f;
    b.pob = new CPOB{};
    b.pob->InitCube(2, 1.5f, 0.2f);
    b.pob->centre = CVector{0, -0.05f, 0};
  }
};

TEST(PhysicMeshes, MeshBodiesCrossEdgeByEdge) {
  struct Case {
    const char* what;
    int partition;  // 0 none, 1 in place, 2 moved away from the floor
    int contacts;
  };
  const Case cases[] = {
      {"without a partition", 0, 2},
      {"with a partition", 1, 2},
      {"with its cells away from the plane", 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MtWorld w;
    MtFin fin;
    fin.Attach(w.body);
    CSpherePartition* part = nullptr;
    if (k.partition) {
      part = fin.fin->CreateSpherePartition(2);
      ASSERT_NE(part, nullptr);
      for (CSpherePartitionCell& c : part->Cells)
        c.CenterCalc = c.Center + CVector{0, k.partition == 2 ? -50.0f : 0.0f, 0};
      w.body.partition = part;
    }
    w.Place({0, -0.2f, 0});
    EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 0, 30), k.contacts > 0);
    EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 1, 30), k.contacts > 0);
    const CContactList& list = w.env->contacts[30];
    ASSERT_EQ(list.Count(), k.contacts);
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_NEAR(fabsf(list[i].point.x), 2.0f / 3, 1e-5f);
      EXPECT_NEAR(list[i].point.y, 0, 1e-6f);
      EXPECT_NEAR(list[i].depth, 0.5f, 1e-5f);
      EXPECT_EQ(list[i].kind, CONTACT_FACE);
      EXPECT_EQ(list[i].other, PHYSIC_MESH_TAG);
    }
    delete part;
  }
}

TEST(PhysicMeshes, MeshBodiesNeedTheirBoxAndMesh) {
  struct Case {
    const char* what;
    bool pob, mesh;
    float y;
  };
  const Case cases[] = {
      {"no box tree", false, true, -0.2f},
      {"no mesh", true, false, -0.2f},
      {"box wholly in front", true, true, -1.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MtWorld w;
    MtFin fin;
    fin.Attach(w.body);
    if (!k.pob) {
      delete w.body.pob;
      w.body.pob = nullptr;
    }
    if (!k.mesh) w.body.mesh = nullptr;
    w.Place({0, k.y, 0});
    EXPECT_EQ(w.env->IsObjCollidingMesh(0, w.Floor(), 1, 0), 0);
    EXPECT_EQ(w.env->contacts[0].Count(), 0);
  }
}

// The mesh test skips faces on the planes and boxes Actualise keeps, without
// reading the faces. Over a bumpy sheet with slivers, spheres of several
// sizes and turned boxes, above and below it and with two inside tolerances,
// give the same answers and the same contacts, in the same order, as when
// every face is read.
TEST(PhysicMeshes, SkippedFacesChangeNoAnswer) {
  const int n = 24;
  std::vector<CVector> corners;
  std::vector<std::array<int, 3>> tris;
  srand(7);
  const auto unit = [] { return float(rand()) / float(RAND_MAX); };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      corners.push_back({i * 0.5f, 0.6f * sinf(0.7f * i) * cosf(0.5f * j) + 0.2f * unit(), j * 0.5f});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      tris.push_back({a, c, b});
      tris.push_back({b, c, d});
      if ((i + j) % 7 == 0) {  // a corner moved nearly onto the diagonal
        CVector& v = corners[size_t(d)];
        v = (corners[size_t(b)] + corners[size_t(c)]) * 0.5f + CVector{0.002f, 0, 0.001f};
      }
    }
  CObject3D* sheet = MtSoup(corners, tris);
  CPhysic* env = new CPhysic;
  env->AddMesh(sheet, 0.3f, 0.3f, 12);
  CCollisionMesh* mesh = &env->meshes[0];
  mesh->Actualise(0);
  env->ctx.enveloppe = 0.02f;
  env->timeInterval = 1.0f / 60;
  CPhysicObject body;
  env->NewObject(&body);
  ASSERT_NE(mesh->FacePlanes(), nullptr);

  // The same faces at another address: the planes no longer match them.
  std::vector<CFace> copy(sheet->Faces, sheet->Faces + sheet->nFaces);
  CFace* own = sheet->Faces;
  struct Answer {
    int hit;
    std::vector<CContact> contacts;
  };
  const auto ask = [&](int mode, bool skipping) {
    sheet->Faces = skipping ? own : copy.data();
    EXPECT_EQ(mesh->FacePlanes() != nullptr, skipping);
    env->contacts[2].Empty();
    Answer a{env->IsObjCollidingMesh(0, mesh, mode, 2), {}};
    for (const CContact& c : env->contacts[2]) a.contacts.push_back(c);
    sheet->Faces = own;
    return a;
  };
  // A sphere of radius size, or a turned box of about that size, at p.
  const auto place = [&](const CVector& p, bool box, float size) {
    delete body.pob;
    body.pob = nullptr;
    if (box) {
      body.type = PHYSIC_POB;
      body.pob = new CPOB{};
      body.pob->InitCube(size, 0.5f * size, size);
      body.radius = size * 1.5f;
      body.orientation.SetEuler(6.28f * unit(), 6.28f * unit(), 6.28f * unit());
    } else {
      body.IsASphere();
      body.radius = size;
      body.orientation.Id();
    }
    body.position = body.previousPosition = body.predicted = p;
    body.velocity = CVector{0, 0, 0};
    body.worldMatrix = body.ActualMatrix();
    body.orientationMatrix = body.ActualOrientationMatrix();
  };
  const auto same = [&](const char* what) {
    int hit = 0;
    for (int mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << what << " mode " << mode);
      const Answer a = ask(mode, true), b = ask(mode, false);
      EXPECT_EQ(a.hit, b.hit);
      EXPECT_EQ(a.contacts.size(), b.contacts.size());
      for (size_t c = 0; c < a.contacts.size() && c < b.contacts.size(); ++c)
        EXPECT_EQ(memcmp(&a.contacts[c], &b.contacts[c], sizeof(CContact)), 0);
      hit = a.hit;
    }
    return hit;
  };
  const float smallf = env->ctx.smallf;
  int hits = 0;
  for (int k = 0; k < 400; ++k) {
    // A wide inside tolerance takes points well off the slivers.
    env->ctx.smallf = k % 2 ? 0.01f : smallf;
    const float radii[] = {0.05f, 0.3f, 0.5f, 1.2f};
    place(CVector{1 + 10 * unit(), 1.6f * unit() - 0.8f, 1 + 10 * unit()}, k % 3 == 2,
          k % 3 == 2 ? 0.1f + unit() : radii[k % 4]);
    hits += same("random body");
  }
  // The slivers: small bodies just in front of each, out beyond the corner
  // that makes it thin, where only the wide tolerance takes them.
  env->ctx.smallf = 0.01f;
  int sliverHits = 0;
  for (int f = 0; f < sheet->nFaces; ++f) {
    const CFace& face = sheet->Faces[f];
    const int i = f / 2 % n, j = f / 2 / n;
    if (f % 2 == 0 || (i + j) % 7 != 0) continue;
    const CVector G = (face.v[0]->Calc + face.v[1]->Calc + face.v[2]->Calc) * (1.0f / 3);
    const CVector P = G + (face.v[2]->Calc - G) * 3.0f + face.NormCalc * 0.0005f;
    place(P, false, 0.001f);
    sliverHits += same("sphere by a sliver");
    place(P, true, 0.0006f);
    sliverHits += same("box by a sliver");
  }
  // The cases are not empty: bodies touch the sheet, some only through the
  // tolerance.
  EXPECT_GT(hits, 60);
  EXPECT_GT(sliverHits, 5);
  delete body.pob;
  body.pob = nullptr;
  body.partition = nullptr;
  delete env;
  MtRelease(sheet);
}

}  // namespace
