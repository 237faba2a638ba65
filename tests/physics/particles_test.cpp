// Particles: making and adding them, the tests of a particle's path against
// spheres, boxes, cylinders, faces, planes and collision meshes, and the
// particle phases of the step. Expected points come from the rules worked by
// hand or in python (numpy) on the same inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/runtime.h"
#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"
#include "physics/particles.h"
#include "physics/physic.h"
#include "physics_bodies.h"

namespace {

using physics_bodies::V;

void PtNear(const CVector& got, const CVector& want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// A triangle whose corners are given in world space.
struct PtTriangle {
  CVertex v[3] = {};
  CFace f = {};
  PtTriangle(CVector a, CVector b, CVector c, CVector n) {
    v[0].Calc = a, v[1].Calc = b, v[2].Calc = c;
    for (int k = 0; k < 3; ++k) f.v[k] = &v[k];
    f.NormCalc = n;
  }
};

// A floor of two faces at height y over x 20..30 and z -5..5, its normals up.
CObject3D* PtFloor(float y) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  o->Vertices[0].Stok.Init(20, y, -5);
  o->Vertices[1].Stok.Init(30, y, -5);
  o->Vertices[2].Stok.Init(30, y, 5);
  o->Vertices[3].Stok.Init(20, y, 5);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 2, 3);
  o->SetFaces();
  o->CalculateNormals(-1);
  if (o->Faces[0].Norm.y > 0) {
    o->Faces[0].Init(0, 2, 1);
    o->Faces[1].Init(0, 3, 2);
    o->SetFaces();
    o->CalculateNormals(-1);
  }
  return o;
}

struct PtEnv {
  std::unique_ptr<CPhysic> env{new CPhysic};
  std::vector<std::unique_ptr<CPhysicObject>> bodies;
  std::vector<CObject3D*> objects;
  ~PtEnv() {
    env->Free();
    for (auto& b : bodies) b->Release();
    for (CObject3D* o : objects) {
      o->Free();
      delete o;
    }
  }
  CPhysicObject& Sphere(CVector at, float r) {
    bodies.emplace_back(new CPhysicObject);
    CPhysicObject& b = *bodies.back();
    physics_bodies::MakeSphere(b, at, r);
    b.SetMass(1);
    b.InertiaTensor();
    b.worldInverseInertia = b.inverseInertia;
    env->NewObject(&b);
    return b;
  }
  CParticle& Particle(int i) { return env->Particles()[i]; }
  // Particles given by position and velocity, mass 1.
  void Particles(std::initializer_list<std::pair<CVector, CVector>> list) {
    ASSERT_EQ(env->ParticlesInit(static_cast<int>(list.size())), static_cast<int>(list.size()));
    for (auto p : list) ASSERT_TRUE(env->ParticlesAdd(p.first, p.second, 1, false));
  }
  // One iteration of the particle phase on its own, of length dt.
  void Iterate(float dt) {
    env->LoadContext();
    env->subStep = dt;
    env->ParticlesPlaceInGrid();
    env->ParticlesIterate();
    env->ParticlesEndStep();
  }
};

TEST(Particles, InitGivesDefaultsAndRefusesBadCounts) {
  PtEnv e;
  CVector p = V(0, 0, 0), v = V(1, 0, 0);
  EXPECT_FALSE(e.env->ParticlesAdd(p, v, 1, true));  // no particles yet
  ASSERT_EQ(e.env->ParticlesInit(3), 3);
  const CParticle& q = e.Particle(2);
  EXPECT_EQ(q.active, 0);
  EXPECT_EQ(q.wind, 0);
  EXPECT_EQ(q.gravity, 1);
  EXPECT_EQ(q.stopped, 0);
  EXPECT_EQ(q.dependency, 1);
  EXPECT_EQ(q.time, 0);
  EXPECT_EQ(q.dt, 1.0f);
  PtNear(q.push, V(0, 0, 0), 0, "push");
  for (int n : {0, -4, PARTICLES_MAX + 1}) {
    EXPECT_EQ(e.env->ParticlesInit(n), 0) << n;
    EXPECT_EQ(e.env->nParticles, 0) << n;
    EXPECT_EQ(e.env->particles, nullptr) << n;
    EXPECT_FALSE(e.env->ParticlesAdd(p, v, 1, true)) << n;
  }
}

TEST(Particles, AddTakesAFreeSlotOrTheOldest) {
  struct Case {
    const char* name;
    float mass;
    bool fill, replace;
    float times[4];
    bool added;
    int slot;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"first free slot", 2, false, false, {0, 0, 0, 0}, true, 0},
      {"zero mass", 0, false, false, {0, 0, 0, 0}, false, -1},
      {"negative mass", -1, false, false, {0, 0, 0, 0}, false, -1},
      {"mass not a number", nan, false, false, {0, 0, 0, 0}, false, -1},
      {"infinite mass", INFINITY, false, false, {0, 0, 0, 0}, false, -1},
      {"full, no replace", 1, true, false, {1, 3, 3, 2}, false, -1},
      {"full, oldest first on ties", 1, true, true, {1, 3, 3, 2}, true, 1},
      {"full, every time zero", 1, true, true, {0, 0, -1, 0}, false, -1},
  };
  for (const Case& c : cases) {
    PtEnv e;
    e.env->particleDt = 0.5f;
    ASSERT_EQ(e.env->ParticlesInit(4), 4);
    for (int i = 0; i < 4; ++i) {
      CParticle& q = e.Particle(i);
      q.active = c.fill ? 1 : 0;
      q.time = c.times[i];
      q.wind = 1, q.gravity = 0, q.stopped = 1, q.dependency = 0;
      q.push = V(1, 2, 3);
    }
    CVector p = V(1, 2, 3), v = V(4, 5, 6);
    EXPECT_EQ(e.env->ParticlesAdd(p, v, c.mass, c.replace), c.added) << c.name;
    if (!c.added) continue;
    const CParticle& q = e.Particle(c.slot);
    EXPECT_EQ(q.active, 1) << c.name;
    EXPECT_EQ(q.time, 0) << c.name;
    EXPECT_EQ(q.mass, c.mass) << c.name;
    EXPECT_EQ(q.dt, 0.5f) << c.name;
    for (const CVector* w : {&q.pos, &q.start, &q.prev}) PtNear(*w, p, 0, c.name);
    for (const CVector* w : {&q.vit, &q.vitPrev, &q.vitStart}) PtNear(*w, v, 0, c.name);
    // What the script set on the slot stays.
    EXPECT_EQ(q.wind, 1) << c.name;
    EXPECT_EQ(q.gravity, 0) << c.name;
    EXPECT_EQ(q.stopped, 1) << c.name;
    EXPECT_EQ(q.dependency, 0) << c.name;
    PtNear(q.push, V(1, 2, 3), 0, c.name);
  }
}

// A sphere of radius r at C, tested along S-E.
TEST(Particles, SphereMeetsPathsEnteringFromOutside) {
  struct Case {
    const char* name;
    CVector C;
    float r;
    CVector S, E;
    int touch;
    CVector point, normal;
  };
  const Case cases[] = {
      {"through the middle", V(0, 0, 0), 1, V(-3, 0, 0), V(3, 0, 0), 1, V(-1, 0, 0), V(-1, 0, 0)},
      {"oblique (numpy)", V(0.1f, 0.2f, -0.1f), 1.2f, V(-2, 0.5f, 0.3f), V(1.5f, -0.2f, 0.1f), 1,
       V(-1.04406121f, 0.30881224f, 0.24537493f), V(-0.95338434f, 0.09067687f, 0.28781244f)},
      {"starting inside", V(0, 0, 0), 1, V(0, 0, 0), V(3, 0, 0), 0, {}, {}},
      {"stopping short", V(0, 0, 0), 1, V(-3, 0, 0), V(-1.5f, 0, 0), 0, {}, {}},
      {"passing beside", V(0, 0, 0), 1, V(-3, 1.2f, 0), V(3, 1.2f, 0), 0, {}, {}},
      {"not moving", V(0, 0, 0), 1, V(-3, 0, 0), V(-3, 0, 0), 0, {}, {}},
  };
  for (const Case& c : cases) {
    PtEnv e;
    e.Sphere(c.C, c.r);
    CVector S = c.S, E = c.E;
    EXPECT_EQ(e.env->ParticleCollisionProp(S, E, 0, 0, 0), c.touch) << c.name;
    EXPECT_EQ(e.env->contacts[0].Count(), 0) << c.name;
    EXPECT_EQ(e.env->ParticleCollisionProp(S, E, 0, 1, 3), c.touch) << c.name;
    ASSERT_EQ(e.env->contacts[3].Count(), c.touch) << c.name;
    if (!c.touch) continue;
    const CContact& k = e.env->contacts[3][0];
    PtNear(k.point, c.point, 1e-5f, c.name);
    PtNear(k.normal, c.normal, 1e-5f, c.name);
    EXPECT_EQ(k.kind, CONTACT_BODY) << c.name;
    EXPECT_EQ(k.other, 0) << c.name;
    EXPECT_EQ(k.depth, 0) << c.name;
  }
  PtEnv e;
  e.Sphere(V(0, 0, 0), 1);
  CVector S = V(-3, 0, 0), E = V(3, 0, 0);
  for (int body : {-1, 1}) EXPECT_EQ(e.env->ParticleCollisionProp(S, E, body, 1, 0), 0) << body;
  for (int slot : {-1, 32}) EXPECT_EQ(e.env->ParticleCollisionSphere(S, E, 0, 1, slot), 0) << slot;
}

TEST(Particles, BallCountsEitherEndInsideOrAPathThrough) {
  struct Case {
    const char* name;
    CVector S, E;
    int touch;
  };
  const Case cases[] = {
      {"start inside", V(0.5f, 0, 0), V(5, 0, 0), 1},   {"end inside", V(-5, 0, 0), V(0, 0.5f, 0), 1},
      {"through", V(-5, 0, 0), V(5, 0, 0), 1},          {"beside", V(-5, 1.5f, 0), V(5, 1.5f, 0), 0},
      {"short of it", V(-5, 0, 0), V(-2, 0, 0), 0},
  };
  PtEnv e;
  for (const Case& c : cases) {
    CVector S = c.S, E = c.E, C = V(0, 0, 0);
    EXPECT_EQ(e.env->ParticleCollisionBall(S, E, C, 1), c.touch) << c.name;
  }
}

TEST(Particles, PlaneNeedsAStrictCrossing) {
  struct Case {
    const char* name;
    CVector S, E;
    int touch;
    CVector point;
  };
  const Case cases[] = {
      {"crossing downward", V(1, -1, 2), V(1, 3, 2), 1, V(1, 0, 2)},
      {"crossing upward", V(0, 2, 0), V(2, -2, 0), 1, V(1, 0, 0)},
      {"ending on the plane", V(1, -1, 2), V(1, 0, 2), 0, {}},
      {"starting on the plane", V(1, 0, 2), V(1, 1, 2), 0, {}},
      {"above all along", V(0, -2, 0), V(5, -1, 0), 0, {}},
  };
  for (const Case& c : cases) {
    PtEnv e;
    e.env->AddPlan(1, 0, 0, 100, 0, 0);
    e.env->AddPlan(0, -1, 0, 0, 0, 0);
    CVector S = c.S, E = c.E;
    EXPECT_EQ(e.env->ParticleCollisionPlane(S, E, 1, 1, 0), c.touch) << c.name;
    ASSERT_EQ(e.env->contacts[0].Count(), c.touch) << c.name;
    if (!c.touch) continue;
    PtNear(e.env->contacts[0][0].point, c.point, 1e-6f, c.name);
    PtNear(e.env->contacts[0][0].normal, V(0, -1, 0), 0, c.name);
    EXPECT_EQ(e.env->contacts[0][0].kind, CONTACT_PLANE) << c.name;
    EXPECT_EQ(e.env->contacts[0][0].other, 1) << c.name;
  }
  PtEnv e;
  CVector S = V(1, -1, 2), E = V(1, 3, 2);
  EXPECT_EQ(e.env->ParticleCollisionPlane(S, E, 0, 1, 0), 0);  // no plane yet
}

// The triangle (0,0,0), (0,0,1), (1,0,0) with its normal up (-y) runs
// clockwise seen from above; reversed it runs counter-clockwise.
TEST(Particles, FaceCrossingsAndParticlesLyingOnIt) {
  struct Case {
    const char* name;
    bool reversed;
    CVector S, E;
    int touch;
    CVector point;
  };
  const Case cases[] = {
      {"crossing inside", false, V(0.2f, -1, 0.3f), V(0.2f, 1, 0.3f), 1, V(0.2f, 0, 0.3f)},
      {"crossing on an edge", false, V(0.5f, -1, 0), V(0.5f, 1, 0), 1, V(0.5f, 0, 0)},
      {"crossing outside", false, V(2, -1, 2), V(2, 1, 2), 0, {}},
      {"resting 0.04 above", false, V(0.2f, -0.04f, 0.3f), V(0.25f, -0.04f, 0.3f), 1, V(0.2f, 0, 0.3f)},
      {"resting 0.06 above", false, V(0.2f, -0.06f, 0.3f), V(0.25f, -0.06f, 0.3f), 0, {}},
      {"resting above an edge", false, V(0.5f, -0.04f, 0), V(0.5f, -0.04f, 0), 0, {}},
      {"starting behind", false, V(0.2f, 1, 0.3f), V(0.2f, -1, 0.3f), 0, {}},
      {"counter-clockwise, crossing", true, V(0.2f, -1, 0.3f), V(0.2f, 1, 0.3f), 0, {}},
      {"counter-clockwise, resting", true, V(0.2f, -0.04f, 0.3f), V(0.2f, -0.04f, 0.3f), 0, {}},
  };
  for (const Case& c : cases) {
    PtEnv e;
    PtTriangle t = c.reversed ? PtTriangle(V(0, 0, 0), V(1, 0, 0), V(0, 0, 1), V(0, -1, 0))
                              : PtTriangle(V(0, 0, 0), V(0, 0, 1), V(1, 0, 0), V(0, -1, 0));
    CVector S = c.S, E = c.E;
    EXPECT_EQ(e.env->ParticleCollisionFace(S, E, &t.f, CONTACT_FACE, 7, 1, 2), c.touch) << c.name;
    ASSERT_EQ(e.env->contacts[2].Count(), c.touch) << c.name;
    if (!c.touch) continue;
    const CContact& k = e.env->contacts[2][0];
    PtNear(k.point, c.point, 1e-5f, c.name);
    PtNear(k.normal, V(0, -1, 0), 0, c.name);
    EXPECT_EQ(k.kind, CONTACT_FACE) << c.name;
    EXPECT_EQ(k.other, 7) << c.name;
  }
}

// Box body of half sizes (1, 0.5, 0.75): each face met from outside gives its
// own normal; the turned box (30 degrees about y) was worked in numpy.
TEST(Particles, BoxBodyMeetsPathsThroughItsSixFaces) {
  struct Case {
    const char* name;
    bool turned;
    CVector S, E;
    int touch;
    CVector point, normal;
  };
  const CVector inside = V(2.1f, 1.05f, 0.07f);
  const Case cases[] = {
      {"+x face", false, V(5.1f, 1.05f, 0.07f), inside, 1, V(3, 1.05f, 0.07f), V(1, 0, 0)},
      {"-x face", false, V(-0.9f, 1.05f, 0.07f), inside, 1, V(1, 1.05f, 0.07f), V(-1, 0, 0)},
      {"+y face", false, V(2.1f, 4.05f, 0.07f), inside, 1, V(2.1f, 1.5f, 0.07f), V(0, 1, 0)},
      {"-y face", false, V(2.1f, -1.95f, 0.07f), inside, 1, V(2.1f, 0.5f, 0.07f), V(0, -1, 0)},
      {"+z face", false, V(2.1f, 1.05f, 3.07f), inside, 1, V(2.1f, 1.05f, 0.75f), V(0, 0, 1)},
      {"-z face", false, V(2.1f, 1.05f, -2.93f), inside, 1, V(2.1f, 1.05f, -0.75f), V(0, 0, -1)},
      {"starting inside, leaving", false, inside, V(9, 1.05f, 0.07f), 0, {}, {}},
      {"turned box", true, V(-1, 1.1f, 0.2f), V(2, 1.1f, 0.2f), 1, V(0.84641016f, 1.1f, 0.2f),
       V(-0.5f, 0, 0.8660254f)},
  };
  for (const Case& c : cases) {
    PtEnv e;
    e.bodies.emplace_back(new CPhysicObject);
    CPhysicObject& b = *e.bodies.back();
    physics_bodies::MakePobBody(b, physics_bodies::NewLeaf(V(1, 0.5f, 0.75f)), V(2, 1, 0));
    b.radius = 2;
    if (c.turned) {
      // Rows: the images of the body axes.
      const float cs = std::cos(3.14159265f / 6), sn = std::sin(3.14159265f / 6);
      b.orientationMatrix.Id();
      b.orientationMatrix.m[0] = cs, b.orientationMatrix.m[2] = sn;
      b.orientationMatrix.m[8] = -sn, b.orientationMatrix.m[10] = cs;
      b.worldMatrix = b.orientationMatrix;
      b.worldMatrix.m[12] = 2, b.worldMatrix.m[13] = 1, b.worldMatrix.m[14] = 0;
    }
    e.env->NewObject(&b);
    CVector S = c.S, E = c.E;
    EXPECT_EQ(e.env->ParticleCollisionProp(S, E, 0, 1, 0), c.touch) << c.name;
    ASSERT_EQ(e.env->contacts[0].Count(), c.touch) << c.name;
    if (!c.touch) continue;
    PtNear(e.env->contacts[0][0].point, c.point, 1e-5f, c.name);
    PtNear(e.env->contacts[0][0].normal, c.normal, 1e-5f, c.name);
    EXPECT_EQ(e.env->contacts[0][0].kind, CONTACT_BODY) << c.name;
  }
}

// A cylinder of radius 1 and length 4 along z at the origin.
TEST(Particles, CylinderMeetsPathsReachingItsSide) {
  struct Case {
    const char* name;
    CVector S, E;
    int touch;
    CVector point;
  };
  const Case cases[] = {
      // From 3 away: the start alone would have been turned away.
      {"through the axis", V(-3, 0, 0), V(3, 0, 0), 1, V(-1, 0, 0)},
      {"from above", V(0, -4, 1), V(0, 4, 1), 1, V(0, -1, 1)},
      {"near an end", V(-3, 0, 1.5f), V(3, 0, 1.5f), 1, V(-1, 0, 1.5f)},
      {"beyond the end sphere", V(-3, 0, 2.5f), V(3, 0, 2.5f), 0, {}},
      {"passing 1.5 from the axis", V(-3, 1.5f, 0), V(3, 1.5f, 0), 0, {}},
      {"along the axis", V(0, 0, -5), V(0, 0, 5), 0, {}},
      {"starting inside", V(0, 0, 0), V(3, 0, 0), 0, {}},
      {"stopping short", V(-3, 0, 0), V(-1.5f, 0, 0), 0, {}},
  };
  for (const Case& c : cases) {
    PtEnv e;
    e.bodies.emplace_back(new CPhysicObject);
    CPhysicObject& b = *e.bodies.back();
    b.IsACylinder();
    b.InitCylinder(1, 4, V(0, 0, 1));
    b.radius = 1;
    physics_bodies::Place(b, V(0, 0, 0), physics_bodies::NoTurn());
    e.env->NewObject(&b);
    CVector S = c.S, E = c.E;
    EXPECT_EQ(e.env->ParticleCollisionProp(S, E, 0, 1, 0), c.touch) << c.name;
    ASSERT_EQ(e.env->contacts[0].Count(), c.touch) << c.name;
    if (!c.touch) continue;
    const CContact& k = e.env->contacts[0][0];
    PtNear(k.point, c.point, 1e-5f, c.name);
    CVector n = c.point;
    PhysicNormalise(n);
    PtNear(k.normal, n, 1e-5f, c.name);
  }
}

// A mesh body: a square of two faces at y = 0 in its frame, placed at (5, 0, 0).
TEST(Particles, MeshBodyMeetsPathsThroughItsFaces) {
  struct Case {
    const char* name;
    bool partition;
    CVector S, E;
    int touch;
    CVector point;
  };
  const Case cases[] = {
      {"through a face", false, V(5.3f, -0.5f, 0.2f), V(5.3f, 0.5f, 0.2f), 1, V(5.3f, 0, 0.2f)},
      {"through a face, partition", true, V(4.6f, -0.5f, -0.4f), V(4.6f, 0.5f, -0.4f), 1, V(4.6f, 0, -0.4f)},
      {"beside the square", true, V(6.5f, -0.5f, 0), V(6.5f, 0.5f, 0), 0, {}},
      {"far from the body", false, V(9, -0.5f, 0), V(9, 0.5f, 0), 0, {}},
  };
  for (const Case& c : cases) {
    PtEnv e;
    CObject3D* o = new CObject3D;
    e.objects.push_back(o);
    o->Init(4, 2);
    o->Vertices[0].Stok.Init(-1, 0, -1);
    o->Vertices[1].Stok.Init(1, 0, -1);
    o->Vertices[2].Stok.Init(1, 0, 1);
    o->Vertices[3].Stok.Init(-1, 0, 1);
    o->Faces[0].Init(0, 2, 1);
    o->Faces[1].Init(0, 3, 2);
    o->SetFaces();
    o->CalculateNormals(-1);
    o->CalculateSphereFaceOnCoef1();
    e.bodies.emplace_back(new CPhysicObject);
    CPhysicObject& b = *e.bodies.back();
    b.IsAFullMesh();
    b.mesh = o;
    b.radius = 1.5f;
    if (c.partition) b.partition = o->CreateSpherePartition(2);
    physics_bodies::Place(b, V(5, 0, 0), physics_bodies::NoTurn());
    e.env->NewObject(&b);
    // What the step does for a mesh body before the particles move.
    o->Calculate(&b.worldMatrix, &b.orientationMatrix);
    for (int f = 0; f < o->nFaces; ++f) {
      CFace& face = o->Faces[f];
      const CVector m = (face.v[0]->Calc + face.v[1]->Calc + face.v[2]->Calc) * 0.33333334f;
      face.mp0.x = m.x, face.mp0.y = m.y, face.mp1.x = m.z;
    }
    if (b.partition)
      for (CSpherePartitionCell& cell : b.partition->Cells) cell.CenterCalc = cell.Center * b.worldMatrix;
    ASSERT_LT(o->Faces[0].NormCalc.y, -0.99f);
    CVector S = c.S, E = c.E;
    EXPECT_EQ(e.env->ParticleCollisionProp(S, E, 0, 1, 0), c.touch) << c.name;
    ASSERT_EQ(e.env->contacts[0].Count(), c.touch) << c.name;
    if (!c.touch) continue;
    PtNear(e.env->contacts[0][0].point, c.point, 1e-5f, c.name);
    EXPECT_EQ(e.env->contacts[0][0].kind, CONTACT_BODY) << c.name;
    EXPECT_EQ(e.env->contacts[0][0].other, 0) << c.name;
  }
}

TEST(Particles, CollisionMeshGivesFaceContactsOfTheMesh) {
  struct Case {
    const char* name;
    CVector S, E;
    int touch;
    CVector point;
  };
  const Case cases[] = {
      {"crossing", V(25, -3, 1), V(25, -1, 1), 1, V(25, -2, 1)},
      {"resting 0.04 above", V(24, -2.04f, -3), V(24, -2.04f, -3), 1, V(24, -2, -3)},
      {"resting 0.06 above", V(24, -2.06f, -3), V(24, -2.06f, -3), 0, {}},
      {"far off", V(0, -3, 0), V(0, -1, 0), 0, {}},
  };
  for (const Case& c : cases) {
    PtEnv e;
    e.objects.push_back(PtFloor(-2));
    e.env->AddPlan(0, -1, 0, 50, 0, 0);
    CCollisionMesh* mesh = e.env->AddMesh(e.objects.back(), 0.3f, 0.3f, 1);
    ASSERT_NE(mesh, nullptr);
    mesh->Actualise(1);
    CVector S = c.S, E = c.E;
    EXPECT_EQ(e.env->ParticleCollisionMesh(S, E, 0, mesh, 1, 0), c.touch) << c.name;
    ASSERT_GE(e.env->contacts[0].Count(), c.touch) << c.name;
    if (!c.touch) continue;
    PtNear(e.env->contacts[0][0].point, c.point, 1e-5f, c.name);
    PtNear(e.env->contacts[0][0].normal, V(0, -1, 0), 1e-6f, c.name);
    EXPECT_EQ(e.env->contacts[0][0].kind, CONTACT_FACE) << c.name;
    EXPECT_EQ(e.env->contacts[0][0].other, 0) << c.name;
  }
}

// Cells of the box of the live particles widened by 4 (worked in numpy).
TEST(Particles, GridCellsOfTheLiveParticles) {
  PtEnv e;
  const float nan = std::nanf("");
  e.Particles({{V(0, 0, 0), V(1, 0, 0)},
               {V(10, 2, -3), V(1, 0, 0)},
               {V(5, 1, 1), V(1, 0, 0)},
               {V(2.5f, 0.5f, -1), V(1, 0, 0)},
               {V(nan, 0, 0), V(1, 0, 0)},
               {V(100, 100, 100), V(1, 0, 0)}});
  e.Particle(5).active = 0;
  struct Case {
    int gx, gy, gz;
    int cells[5];
  };
  const Case cases[] = {
      {4, 3, 2, {16, 7, 18, 17, -1}},
      {0, 3, 2, {-1, -1, -1, -1, -1}},
      {4, 257, 2, {-1, -1, -1, -1, -1}},
      {4, 3, -1, {-1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    e.env->gridSize[0] = c.gx, e.env->gridSize[1] = c.gy, e.env->gridSize[2] = c.gz;
    e.env->ParticlesPlaceInGrid();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e.Particle(i).cellIndex, c.cells[i]) << c.gy << " particle " << i;
  }
}

// Two particles 0.5 apart (interaction radius 1), two relaxations, no
// gravity, sub-step 0.1; then two 2.06 apart in the cohesion band (1.2 to
// 3.6). Expected positions from a numpy transcription of the rules.
TEST(Particles, InteractionSeparatesAndGathersNeighboursOfOneCell) {
  struct Case {
    const char* name;
    int grid;
    CVector b;
    float mul;
    int count;
    CVector wantA, wantB;
  };
  const Case cases[] = {
      {"separation", 1, V(0.3f, 0.4f, 0), -1, 2, V(0.01316598f, 0.01755465f, -0.07145995f),
       V(0.34683402f, 0.46244535f, 0.12150366f)},
      {"cohesion", 1, V(2, 0.5f, 0), 1.2f, 1, V(-0.02184693f, 0.06228056f, -0.01839446f),
       V(2.08184693f, 0.51771944f, 0.10421891f)},
      // Ten cells a side put the two in different cells: no interaction.
      {"separate cells", 10, V(0.3f, 0.4f, 0), -1, 2, V(0.06f, 0.08f, 0), V(0.3f, 0.4f, 0.1f)},
      {"no grid", 0, V(0.3f, 0.4f, 0), -1, 2, V(0.06f, 0.08f, 0), V(0.3f, 0.4f, 0.1f)},
  };
  for (const Case& c : cases) {
    PtEnv e;
    e.env->SetGravity(0);
    e.env->interactionRadius = 1;
    e.env->interactionMul = c.mul;
    e.env->interactionMax = 3;
    e.env->interactionCount = c.count;
    e.env->gridSize[0] = e.env->gridSize[1] = e.env->gridSize[2] = c.grid;
    e.Particles({{V(0, 0, 0), V(0.6f, 0.8f, 0)}, {c.b, V(0, 0, 1)}});
    e.Iterate(0.1f);
    PtNear(e.Particle(0).pos, c.wantA, 1e-5f, c.name);
    PtNear(e.Particle(1).pos, c.wantB, 1e-5f, c.name);
  }
}

// Integration and the answers of planes, of a sphere body and of friction,
// worked by hand (sub-step 0.1, mass 1).
TEST(Particles, ContactsStopTheMoveAndAnswerTheSpeed) {
  struct Case {
    const char* name;
    float gravity, friction, response;
    CVector pos, vit;
    CVector wantPos, wantForce;
  };
  const Case cases[] = {
      // vn = -1, j = 10 along the normal.
      {"plane, no bounce", 0, 0, 0, V(0, -0.05f, 0), V(0, 1, 0), V(0, -0.05f, 0), V(0, -10, 0)},
      {"plane, bounce 0.5", 0, 0, 0.5f, V(0, -0.05f, 0), V(0, 1, 0), V(0, -0.05f, 0), V(0, -15, 0)},
      // Unit tangent (1, 0, 0), d = (-0.4472, -0.8944, 0), j = 11.18.
      {"plane with friction", 0, 0.5f, 0, V(0, -0.05f, 0), V(2, 1, 0), V(0.2f, -0.05f, 0), V(-5, -10, 0)},
      // vn = -5e-6 lies within SMALLF: the force (gravity) is zeroed.
      {"resting contact", 10, 0, 0, V(0, -1e-7f, 0), V(0.5f, 5e-6f, 0), V(0.05f, -1e-7f, 0), V(0, 0, 0)},
      {"above the plane", 10, 0, 0, V(0, -1, 0), V(1, 0, 0), V(0.1f, -1, 0), V(0, 10, 0)},
  };
  for (const Case& c : cases) {
    PtEnv e;
    e.env->SetGravity(c.gravity);
    e.env->AddPlan(0, -1, 0, 0, c.response, c.friction);
    e.Particles({{c.pos, c.vit}});
    e.Iterate(0.1f);
    PtNear(e.Particle(0).pos, c.wantPos, 1e-5f, c.name);
    PtNear(e.Particle(0).force, c.wantForce, 1e-3f, c.name);
    EXPECT_EQ(e.Particle(0).hit, c.wantPos.y != -1 ? 1 : 0) << c.name;
  }
}

// A particle (mass 1, speed 10) meets a resting sphere of mass 1 head on,
// restitution 0.5: j = 1.5 x 10 / 2 = 7.5. The particle keeps 2.5 and the
// body takes 7.5 at once; the body is woken. An immovable body (mass 0)
// takes nothing and sends the particle back: j = 15.
TEST(Particles, ParticleHittingABodyPushesAndWakesIt) {
  struct Case {
    const char* name;
    float mass;
    CVector force, body, after;
  };
  const Case cases[] = {
      {"free body", 1, V(-75, 0, 0), V(7.5f, 0, 0), V(2.5f, 0, 0)},
      {"immovable body", 0, V(-150, 0, 0), V(0, 0, 0), V(-5, 0, 0)},
  };
  for (const Case& c : cases) {
    PtEnv e;
    e.env->SetGravity(0);
    e.env->setStaticDeterminationMethod(3);
    CPhysicObject& b = e.Sphere(V(0, 0, 0), 1);
    b.SetMass(c.mass);
    b.InertiaTensor();
    b.worldInverseInertia = b.inverseInertia;
    b.restitution = 0.5f;
    b.resting = 1;
    b.restCount = 0;
    e.Particles({{V(-1.5f, 0, 0), V(10, 0, 0)}});
    e.Iterate(0.1f);
    PtNear(e.Particle(0).pos, V(-1.5f, 0, 0), 1e-5f, c.name);
    PtNear(e.Particle(0).force, c.force, 1e-3f, c.name);
    PtNear(b.velocity, c.body, 1e-5f, c.name);
    PtNear(b.angularVelocity, V(0, 0, 0), 1e-6f, c.name);
    EXPECT_TRUE(b.angularVelocity.finite()) << c.name;
    EXPECT_EQ(b.resting, 0) << c.name;
    EXPECT_EQ(b.restCount, 3) << c.name;
    e.Iterate(0.1f);
    PtNear(e.Particle(0).vit, c.after, 1e-4f, c.name);
  }
}

// A time factor of 0 leaves a particle resting on a face where it is, with
// no answer (the impulse would divide by 0).
TEST(Particles, AZeroTimeFactorGivesNoAnswer) {
  PtEnv e;
  e.env->SetGravity(0);
  e.env->particleDt = 0;
  e.objects.push_back(PtFloor(-2));
  CCollisionMesh* mesh = e.env->AddMesh(e.objects.back(), 0.3f, 0.3f, 1);
  mesh->Actualise(1);
  e.Particles({{V(24, -2.04f, -3), V(0, 1, 0)}});
  e.Iterate(0.1f);
  EXPECT_EQ(e.Particle(0).hit, 1);
  PtNear(e.Particle(0).force, V(0, 0, 0), 0, "no answer");
  PtNear(e.Particle(0).pos, V(24, -2.04f, -3), 0, "in place");
}

// The step: gravity 10, one iteration of 0.1.
TEST(Particles, StepAppliesGravityPushesAndKeepsParticlesAbovePlanes) {
  struct Case {
    const char* name;
    CVector pos, vit, push;
    unsigned char wind;
    int steps;
    CVector wantPos, wantVit;
  };
  const Case cases[] = {
      // Gravity acts from the second step: (0.3, 0.1, 0) and (1, 2, 0).
      {"falling", V(0, -5, 0), V(1, 0, 0), V(0, 0, 0), 0, 3, V(0.3f, -4.9f, 0), V(1, 2, 0)},
      // A push of (0.1, 0, 0) is a force of 1 over the first step only.
      {"one-time push", V(0, -5, 0), V(1, 0, 0), V(0.1f, 0, 0), 0, 3, V(0.32f, -4.9f, 0), V(1.1f, 2, 0)},
      {"wind", V(0, -5, 0), V(1, 0, 0), V(0.1f, 0, 0), 1, 3, V(0.33f, -4.9f, 0), V(1.3f, 2, 0)},
  };
  for (const Case& c : cases) {
    PtEnv e;
    e.env->SetGravity(10);
    e.env->SetIterations(1);
    e.env->SetTimeInterval(0.1f);
    e.env->AddPlan(0, -1, 0, 0, 0, 0);
    e.Particles({{c.pos, c.vit}});
    e.Particle(0).push = c.push;
    e.Particle(0).wind = c.wind;
    for (int s = 0; s < c.steps; ++s) e.env->CalculateScene();
    PtNear(e.Particle(0).pos, c.wantPos, 1e-5f, c.name);
    if (c.steps == 3) PtNear(e.Particle(0).vit, c.wantVit, 1e-5f, c.name);
    PtNear(e.Particle(0).push, c.wind ? c.push : V(0, 0, 0), 0, c.name);
  }
}

// Thrown up at 1 (gravity 10, one iteration of 0.1 a step), it stops at the
// top in the second step, falls again and lands on the floor y = 0 instead
// of passing it.
TEST(Particles, AParticleStoppedAtTheTopFallsAndLands) {
  PtEnv e;
  e.env->SetGravity(10);
  e.env->SetIterations(1);
  e.env->SetTimeInterval(0.1f);
  e.env->AddPlan(0, -1, 0, 0, 0, 0);
  e.Particles({{V(0, -0.55f, 0), V(0, -1, 0)}});
  for (int s = 0; s < 2; ++s) e.env->CalculateScene();
  EXPECT_EQ(e.Particle(0).stopped, 1);
  PtNear(e.Particle(0).pos, V(0, -0.75f, 0), 1e-5f, "at the top");
  for (int s = 0; s < 20; ++s) {
    e.env->CalculateScene();
    EXPECT_LT(e.Particle(0).pos.y, 0.0f) << s;
  }
  EXPECT_GT(e.Particle(0).pos.y, -0.2f);
}

// A drop with no bounce stops on the plane in the iteration after it
// touched; its last move is still checked, so it stays above.
TEST(Particles, AParticleThatStopsOnTheFloorStaysAbove) {
  PtEnv e;
  e.env->SetGravity(0);
  e.env->AddPlan(0, -1, 0, 0, 0, 0);
  e.Particles({{V(0, -0.05f, 0), V(0, 1, 0)}});
  for (int k = 0; k < 4; ++k) e.Iterate(0.1f);
  EXPECT_EQ(e.Particle(0).stopped, 1);
  PtNear(e.Particle(0).pos, V(0, -0.05f, 0), 1e-6f, "on the floor");
}

TEST(Particles, MeshImpactsCountTheInteractionsHits) {
  PtEnv e;
  e.env->SetGravity(0);
  e.env->interactionRadius = 0.5f;
  e.objects.push_back(PtFloor(-2));
  CCollisionMesh* mesh = e.env->AddMesh(e.objects.back(), 0.3f, 0.3f, 1);
  mesh->Actualise(1);
  e.env->SetTimeInterval(0.1f);
  e.Particles({{V(25, -2.5f, 0), V(0, 10, 0)}, {V(28, -2.5f, 0), V(0, 1, 0)}});
  e.env->CalculateScene();
  const CMeshImpact& mi = e.env->meshImpacts[0];
  EXPECT_EQ(mi.count, 1);
  EXPECT_EQ(mi.hit, 1);
  PtNear(mi.min, V(25, -2, 0), 1e-5f, "impact box");
  PtNear(mi.max, V(25, -2, 0), 1e-5f, "impact box");
  EXPECT_LT(e.Particle(0).pos.y, -2.0f);
}

}  // namespace
