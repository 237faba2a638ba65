// Environments: defaults, adders, the table of bodies, and bodies' own members.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh/object/object3d.h"
#include "physics/physic.h"

namespace {

TEST(PhysicBodies, StartAtRestWithTheirDefaults) {
  CPhysicObject b;
  EXPECT_EQ(b.type, PHYSIC_NONE);
  EXPECT_EQ(b.collidesStatic, 1);
  EXPECT_FLOAT_EQ(b.friction, 0.3f);
  EXPECT_EQ(b.support, nullptr);
  EXPECT_EQ(b.orientation.s, 1.0f);
  EXPECT_EQ(b.velocity.x, 0.0f);
  EXPECT_EQ(b.worldMatrix.m[0], 1.0f);
  EXPECT_EQ(b.worldMatrix.m[1], 0.0f);
  b.Free();
  b.Free();  // twice is harmless
}

TEST(PhysicBodies, ZeroEulerAnglesGiveTheIdentity) {
  CPhysicObject b;
  b.orientation.Init(0.5f, 0.5f, 0.5f, 0.5f);
  b.SetEulerOrientation(0, 0, 0);
  EXPECT_FLOAT_EQ(b.orientation.s, 1.0f);
  EXPECT_FLOAT_EQ(b.orientation.x, 0.0f);
  EXPECT_FLOAT_EQ(b.orientation.y, 0.0f);
  EXPECT_FLOAT_EQ(b.orientation.z, 0.0f);
}

TEST(PhysicBodies, EulerTurnIsAboutMinusTheAngle) {
  // 90 degrees about z: q = (cos(-45), 0, 0, sin(-45)).
  CPhysicObject b;
  b.SetEulerOrientation(0, 0, 90);
  EXPECT_NEAR(b.orientation.s, 0.70710678f, 1e-6f);
  EXPECT_NEAR(b.orientation.z, -0.70710678f, 1e-6f);
}

TEST(PhysicMass, InertiaOfEachShape) {
  struct Case {
    const char* what;
    short type;
    float mass, a, b, c;  // cube half sizes, or radius and length
    float ixx, iyy, izz;
  };
  const Case cases[] = {
      {"cube", PHYSIC_CUBE, 12, 0.5f, 1, 1.5f, 13, 10, 5},
      {"sphere", PHYSIC_SPHERE, 1, 1, 0, 0, 0.4f, 0.4f, 0.4f},
      // 0.25 m (L^2 / 3 + r^2) and 0.5 m r^2, about z.
      {"cylinder", PHYSIC_CYLINDER, 2, 1, 3, 0, 2, 2, 1},
  };
  for (const Case& k : cases) {
    CPhysicObject b;
    b.type = k.type;
    b.SetMass(k.mass);
    if (k.type == PHYSIC_CUBE) {
      b.sizeX = k.a, b.sizeY = k.b, b.sizeZ = k.c;
    } else {
      b.radius = k.a;
      b.length = k.b;
    }
    b.InertiaTensor();
    EXPECT_NEAR(b.inertia.m[0], k.ixx, 1e-5f) << k.what;
    EXPECT_NEAR(b.inertia.m[5], k.iyy, 1e-5f) << k.what;
    EXPECT_NEAR(b.inertia.m[10], k.izz, 1e-5f) << k.what;
    EXPECT_NEAR(b.inverseInertia.m[0], 1 / k.ixx, 1e-5f) << k.what;
    EXPECT_EQ(b.inertia.m[1], 0.0f) << k.what;
  }
}

TEST(PhysicMass, TreeBodiesUseTheirRootBoxAndAMissingTreeTheBall) {
  CPhysicObject b;
  b.IsAPob();
  b.SetMass(12);
  b.radius = 1;
  b.InertiaTensor();  // no tree: the sphere formula
  EXPECT_NEAR(b.inertia.m[0], 4.8f, 1e-5f);
  b.pob = new CPOB{};
  b.pob->InitCube(1, 2, 3);
  b.InertiaTensor();
  EXPECT_NEAR(b.inertia.m[0], 13, 1e-5f);
  EXPECT_NEAR(b.inertia.m[5], 10, 1e-5f);
  EXPECT_NEAR(b.inertia.m[10], 5, 1e-5f);
}

TEST(PhysicMass, BadMassesLeaveTheBodyImmovable) {
  const float masses[] = {0.0f, -1.0f, NAN, INFINITY, 1e-45f};
  for (float m : masses) {
    CPhysicObject b;
    b.IsASphere();
    b.radius = 1;
    b.SetMass(m);
    EXPECT_EQ(b.inverseMass, 0.0f) << m;
    b.InertiaTensor();
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(b.inverseInertia.m[5 * k])) << m;
  }
}

TEST(PhysicMass, VolumeAndSampledInertiaOfATree) {
  CPhysic env;
  CPOB* leaf = new CPOB{};
  leaf->InitCube(2, 2, 2);
  EXPECT_FLOAT_EQ(env.CalculateVolumePOB(leaf), 8);
  // A node over two leaves, one of them behind a chain box.
  CPOB* chain = new CPOB{};
  chain->InitCube(2, 2, 2);
  chain->kind = 3;
  CPOB* tail = new CPOB{};
  tail->InitCube(1, 1, 1);
  chain->first = tail;
  CPOB root{};
  root.kind = 1;
  root.first = leaf;
  root.second = chain;
  EXPECT_FLOAT_EQ(env.CalculateVolumePOB(&root), 8 + 8 + 1);

  // A unit-density cube of side 2 at the origin: I = m (b^2 + c^2) / 12 = 8 * 8 / 12,
  // sampled on the lower corners of a 64^3 grid.
  CMatrix I;
  I.Id();
  I.m[0] = I.m[5] = I.m[10] = 0;
  env.CalculateMatriceInertiePOB(leaf, &I, 1.0f);
  EXPECT_NEAR(I.m[0], 8 * 8 / 12.0f, 0.1f);
  EXPECT_NEAR(I.m[5], I.m[0], 1e-2f);
  EXPECT_NEAR(I.m[10], I.m[0], 1e-2f);
  CPhysicObject holder;
  holder.FreePob(leaf);
  holder.FreePob(chain);
}

TEST(PhysicEnvironment, Defaults) {
  CPhysic* env = new CPhysic;
  EXPECT_EQ(env->lod, 3);
  EXPECT_FLOAT_EQ(env->gravity, 9.81f);
  EXPECT_FLOAT_EQ(env->timeInterval, 1.0f);
  EXPECT_FLOAT_EQ(env->scaleTimeMul, 16.0f);
  EXPECT_EQ(env->nThreads, -1);
  EXPECT_EQ(env->stabilization, 1);
  EXPECT_EQ(env->scaleTimeEnabled, 1);
  EXPECT_FLOAT_EQ(env->fluidDensity, 25);
  EXPECT_FLOAT_EQ(env->fluidRange, 5);
  EXPECT_FLOAT_EQ(env->viscosity[0], 0.999f);
  EXPECT_EQ(env->gridSize[2], 10);
  EXPECT_EQ(env->nObjects, 0);
  delete env;
}

TEST(PhysicEnvironment, PlanesAreNormalisedAndWaterStoresMinusItsStrength) {
  CPhysic* env = new CPhysic;
  ASSERT_TRUE(env->AddPlan(0, -2, 0, 4, 0.3f, 0.4f));
  ASSERT_TRUE(env->AddPlanWater(0, -1, 0, 0, 2, 0.5f));
  EXPECT_FLOAT_EQ(env->planes[0].b, -1);
  EXPECT_FLOAT_EQ(env->planes[0].d, 2);
  EXPECT_FLOAT_EQ(env->planeResponse[1], -2);
  EXPECT_FLOAT_EQ(env->planeFriction[1], 0.5f);
  EXPECT_FALSE(env->AddPlan(0, 0, 0, 1, 0.3f, 0.3f));  // no normal
  EXPECT_EQ(env->nPlanes, 2);
  while (env->nPlanes < PHYSIC_PLANES) ASSERT_TRUE(env->AddPlan(0, 1, 0, 0, 0, 0));
  EXPECT_FALSE(env->AddPlan(0, 1, 0, 0, 0, 0));
  EXPECT_EQ(env->nPlanes, PHYSIC_PLANES);
  delete env;
}

TEST(PhysicEnvironment, TemporaryBodiesKeepTheTableWhole) {
  CPhysic* env = new CPhysic;
  CPhysicObject a, b, c, outsider;
  EXPECT_EQ(env->NewObject(&a), 0);
  EXPECT_EQ(a.support, nullptr);  // nothing to lie on
  EXPECT_EQ(env->addTemporary(&b), 1);
  EXPECT_EQ(env->addTemporary(&c, true), 2);
  EXPECT_EQ(c.jointed, 1);
  c.support = &a;
  env->delTemporary(&outsider);  // not in the table: nothing changes
  EXPECT_EQ(env->nObjects, 3);
  env->delTemporary(&a);  // the last body takes its place and its index
  EXPECT_EQ(env->nObjects, 2);
  EXPECT_EQ(env->objects[0], &c);
  EXPECT_EQ(c.index, 0);
  EXPECT_EQ(c.support, nullptr);
  EXPECT_EQ(env->isTemporary(&a), 0);
  EXPECT_EQ(env->IndexProp(&b), 1);
  env->delTemporary(&b);  // the last one: only the count drops
  EXPECT_EQ(env->nObjects, 1);
  EXPECT_EQ(env->NewObject(nullptr), -1);
  delete env;
}

TEST(PhysicEnvironment, TableRefusesPastItsCapacity) {
  CPhysic* env = new CPhysic;
  CPhysicObject body;  // no shape: no pair tests while adding
  for (int i = 0; i < PHYSIC_BODIES; ++i) ASSERT_EQ(env->NewObject(&body), i);
  EXPECT_EQ(env->NewObject(&body), -1);
  EXPECT_EQ(env->nObjects, PHYSIC_BODIES);
  delete env;
}

TEST(PhysicEnvironment, MeshesTakeTheirTagsAndPose) {
  CPhysic* env = new CPhysic;
  CObject3D* floor = new CObject3D;
  floor->Init(3, 1);
  floor->Vertices[0].Stok.Init(-10, 5, -10);
  floor->Vertices[1].Stok.Init(10, 5, -10);
  floor->Vertices[2].Stok.Init(0, 5, 10);
  floor->Faces[0].Init(0, 1, 2);
  floor->SetFaces();
  floor->CalculateNormals(-1);
  floor->Coo.Init(0, 1, 0);
  floor->Moved = 1;
  env->topLimit = -100000;
  env->AddMesh(nullptr, 0.3f, 0.3f, 1);
  EXPECT_EQ(env->nMeshes, 0);
  ASSERT_NE(env->AddMesh(floor, 0.3f, 0.3f, 1), nullptr);
  ASSERT_NE(env->AddMesh(floor, 0.3f, 0.3f, 1), nullptr);
  EXPECT_EQ(floor->Faces[0].tag, PHYSIC_MESH_TAG);
  EXPECT_EQ(floor->Moved, 0);
  EXPECT_FLOAT_EQ(env->topLimit, 16);
  EXPECT_FLOAT_EQ(env->meshes[1].Coo.y, 1);
  EXPECT_FLOAT_EQ(env->meshes[1].OldCoo.y, 1);
  env->Free();
  EXPECT_EQ(env->nMeshes, 0);
  delete env;
  floor->Free();
  delete floor;
}

}  // namespace
