// Ragdolls dropped onto a floor: a 16-bone tree of sphere props whose joints
// hold within 1 % of a bone length every frame, whose energy never grows past
// 1 % of the start's, and which comes to rest; a 64-bone chain, split into
// groups that fit, lies on the floor in one piece.
#include <math.h>

#include <string>

#include "deformable_fixture.h"
#include "mesh/object/physicobject.h"
#include "scriptapi/physics/deformmapping.h"  // Required for: script_get_tree_bone_nb()
#include "scriptapi/physics/deformqueries.h"
#include "scriptapi/physics/environments.h"
#include "scriptapi/physics/stepping.h"

namespace physics_test {
namespace {

const float kStep = 0.035f;  // the scripts' fixed step

class Ragdoll : public DeformableTest {
 protected:
  // The floor y = 0 (gravity along +y: "up" is -y), bone spheres as spheres.
  void SetUp() override {
    DeformableTest::SetUp();
    ASSERT_EQ(script_add_plane(Args().I(0).F(0).F(-1).F(0).F(0).get()), 0);
    MESH_STYLE_DEFORMABLE = 4;
  }
  // The largest gap between the world images of a joint's two anchors.
  static double Gap() {
    double worst = 0;
    for (int g = 0; g < Env0()->nbBaseJoints; ++g)
      for (const CPhysicJoint* j = Env0()->baseJoints[g]; j; j = j->next) {
        const CVector a = j->obj1->position + j->anchor1 * j->obj1->ActualOrientationMatrix();
        const CVector b = JointToWorld(j->type) ? j->fixedPoint
                                                : j->obj2->position + j->anchor2 * j->obj2->ActualOrientationMatrix();
        worst = fmax(worst, double((a - b).Norme()));
      }
    return worst;
  }
  // Kinetic energy (spheres: I = 2/5 m r^2) and height above the floor.
  static double Energy(int first, int end) {
    double e = 0;
    for (int k = first; k < end; ++k) {
      const CPhysicObject* b = Scene.AddedBodies[k];
      const double m = b->mass, r = b->radius;
      e += 0.5 * m * b->velocity.Norme2() + 0.2 * m * r * r * b->angularVelocity.Norme2() +
           m * Env0()->gravity * -double(b->position.y);
    }
    return e;
  }
};

// A lying figure at height 3: a spine of 4 bones along x, two arms of 3 from
// its end and two legs of 3 from its start, along z; bones one unit long.
CTree* Figure() {
  std::vector<CVector> p;
  std::vector<int> parent;
  for (int i = 0; i < 4; ++i) p.push_back({float(i), 0, 0}), parent.push_back(i - 1);
  const struct {
    int from;
    float side;
  } limbs[] = {{3, 1}, {3, -1}, {0, 1}, {0, -1}};
  for (const auto& l : limbs)
    for (int k = 1; k <= 3; ++k) {
      p.push_back({p[size_t(l.from)].x, 0, l.side * float(k)});
      parent.push_back(k == 1 ? l.from : int(p.size()) - 2);
    }
  return DeformableTest::Tree(p, parent);
}

TEST_F(Ragdoll, ASixteenBoneFigureFallsHoldsTogetherAndComesToRest) {
  // Tilted, so that it lands on one side first and tumbles.
  const int w = WorldWith(Figure(), {0, -3, 0}, {15, 0, 25});
  ASSERT_EQ(script_get_tree_bone_nb(Args().I(w).get()), 16);
  ASSERT_EQ(Build(0, w), 0);
  ASSERT_EQ(Scene.nbAdded, 16);
  EXPECT_LT(Gap(), 1e-5);
  // Bodies start still; a push of nothing lets them fall.
  ASSERT_EQ(script_set_force_deformable(Args().I(0).F(0).F(0).F(0).get()), 0);
  const double e0 = Energy(0, 16);
  ASSERT_GT(e0, 0);
  double worstGap = 0, worstEnergy = 0;
  int still = -1;
  for (int frame = 1; frame <= 600; ++frame) {
    ScriptPhysicsStep(Env0(), kStep);
    worstGap = fmax(worstGap, Gap());
    worstEnergy = fmax(worstEnergy, Energy(0, 16));
    if (still < 0 && script_static_deformable(Args().I(0).get()) == 1 && frame > 10) still = frame;
  }
  EXPECT_LT(worstGap, 0.01) << "1 % of a bone";
  EXPECT_LE(worstEnergy, 1.01 * e0);
  EXPECT_GT(still, 0) << "at rest by frame 600";
  EXPECT_EQ(script_static_deformable(Args().I(0).get()), 1);
  for (int k = 0; k < 16; ++k) EXPECT_LT(Scene.AddedBodies[k]->position.y, 0.0f) << "above the floor";
}

TEST_F(Ragdoll, ASixtyFourBoneChainInSeveralGroupsHoldsTogether) {
  // Lying along x at height 2.
  std::vector<CVector> p;
  std::vector<int> parent;
  for (int i = 0; i < 64; ++i) p.push_back({float(i), 0, 0}), parent.push_back(i - 1);
  ASSERT_EQ(Build(0, WorldWith(Tree(p, parent), {0, -2, 0})), 0);
  ASSERT_GE(Env0()->nbBaseJoints, 3);
  ASSERT_EQ(script_set_force_deformable(Args().I(0).F(0).F(0).F(0).get()), 0);
  EXPECT_LT(Gap(), 1e-5);
  // The bodies the groups share are solved group by group: while falling the
  // joints there open by a few hundredths of a bone, and close on the floor.
  double falling = 0, lying = 0;
  for (int frame = 1; frame <= 100; ++frame) {
    ScriptPhysicsStep(Env0(), kStep);
    (frame <= 30 ? falling : lying) = fmax(frame <= 30 ? falling : lying, Gap());
  }
  EXPECT_LT(falling, 0.1);
  EXPECT_LT(lying, 0.01);
  for (int k = 0; k < 64; ++k) EXPECT_LT(Scene.AddedBodies[k]->position.y, 0.0f) << "above the floor";
}

}  // namespace
}  // namespace physics_test
