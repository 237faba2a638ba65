// The pair test chosen by two bodies' shape kinds.
#include <gtest/gtest.h>

#include "physics/physic.h"

namespace {

struct DispatchScene {
  CPhysic* env = new CPhysic;
  CPhysicObject bodies[2];

  ~DispatchScene() { delete env; }
  // Two shapes on top of each other, so every pair that has a test touches.
  void Place(short k1, short k2) {
    const short kinds[2] = {k1, k2};
    for (int i = 0; i < 2; ++i) {
      CPhysicObject& b = bodies[i];
      b.type = kinds[i];
      b.radius = 1;
      b.sizeX = b.sizeY = b.sizeZ = 1;
      b.length = 2;
      b.position.Init(0, 0, 0);
      b.worldMatrix = b.ActualMatrix();
      b.orientationMatrix = b.ActualOrientationMatrix();
      env->objects[i] = &b;
      b.index = i;
    }
    env->nObjects = 2;
  }
};

TEST(PhysicDispatch, PairsWithoutATestAnswerZero) {
  struct Case {
    short k1, k2;
  };
  const Case cases[] = {
      {PHYSIC_NONE, PHYSIC_SPHERE}, {PHYSIC_SPHERE, PHYSIC_NONE},       {PHYSIC_CUBE, PHYSIC_SPHERE_TREE},
      {PHYSIC_CUBE, PHYSIC_CYLINDER}, {PHYSIC_CYLINDER, PHYSIC_CUBE},   {PHYSIC_CUBE, PHYSIC_MESH},
      {PHYSIC_SPHERE_TREE, PHYSIC_CUBE}, {PHYSIC_MESH, PHYSIC_CYLINDER}, {PHYSIC_SPHERE_TREE, PHYSIC_MESH},
  };
  for (const Case& c : cases) {
    DispatchScene s;
    s.Place(c.k1, c.k2);
    EXPECT_EQ(s.env->IsObj1CollidingObj2(0, 1, 1, 0), 0) << c.k1 << " " << c.k2;
    EXPECT_EQ(s.env->contacts[0].Count(), 0);
  }
}

TEST(PhysicDispatch, MissingShapeDataAndBadIndicesAnswerZero) {
  const short kinds[] = {PHYSIC_POB, PHYSIC_MESH, PHYSIC_SPHERE_TREE};
  for (short k : kinds) {
    DispatchScene s;
    s.Place(PHYSIC_SPHERE, k);  // no tree, no box
    EXPECT_EQ(s.env->IsObj1CollidingObj2(0, 1, 1, 0), 0) << k;
    EXPECT_EQ(s.env->IsObj1CollidingObj2(1, 0, 1, 0), 0) << k;
  }
  DispatchScene s;
  s.Place(PHYSIC_SPHERE, PHYSIC_SPHERE);
  EXPECT_EQ(s.env->IsObj1CollidingObj2(0, 2, 1, 0), 0);
  EXPECT_EQ(s.env->IsObj1CollidingObj2(-1, 0, 1, 0), 0);
  EXPECT_EQ(s.env->IsObj1CollidingObj2(0, 1, 1, PHYSIC_SLOTS), 0);
  EXPECT_EQ(s.env->IsObj1CollidingObj2(0, 1, 1, -1), 0);
}

TEST(PhysicDispatch, SphereAgainstCylinderReadsFromTheSphere) {
  DispatchScene s;
  s.Place(PHYSIC_SPHERE, PHYSIC_CYLINDER);
  CPhysicObject& sphere = s.bodies[0];
  CPhysicObject& cylinder = s.bodies[1];
  cylinder.cylinderAxis.Init(0, 0, 1);
  cylinder.length = 4;
  sphere.radius = 0.5f;
  sphere.position.Init(0, -1.3f, 0);  // beside the side of the cylinder
  sphere.worldMatrix = sphere.ActualMatrix();
  CContact* earlier = s.env->contacts[0].Append();
  earlier->normal.Init(1, 0, 0);
  earlier->other = 7;
  EXPECT_EQ(s.env->IsObj1CollidingObj2(0, 1, 0, 0), 1);
  EXPECT_EQ(s.env->contacts[0].Count(), 1);  // mode 0 writes nothing
  ASSERT_EQ(s.env->IsObj1CollidingObj2(0, 1, 1, 0), 1);
  ASSERT_GT(s.env->contacts[0].Count(), 1);
  EXPECT_FLOAT_EQ(s.env->contacts[0][0].normal.x, 1);  // earlier entries untouched
  EXPECT_EQ(s.env->contacts[0][0].other, 7);
  for (int i = 1; i < s.env->contacts[0].Count(); ++i) {
    const CContact& c = s.env->contacts[0][i];
    EXPECT_EQ(c.other, 1);
    EXPECT_LT(c.normal.y, 0) << "toward the sphere";
  }
}

}  // namespace
