// Deformables built from clones: the clone's placement and scale, the shown
// spheres, the clone's bone matrices, the second build and the collision
// copy refused, the pushes, and clone numbers outside the records.
#include <string>

#include "deformable_fixture.h"
#include "mesh/object/physicobject.h"
#include "scriptapi/physics/deformclones.h"

namespace physics_test {
namespace {

class DeformClones : public DeformableTest {
 protected:
  // World object 0: a 3-bone chain; clone 2 of it at (4, 0, 0) turned 90 about y.
  void SetUp() override {
    DeformableTest::SetUp();
    wo_ = WorldWith(Chain(3));
    Clone& c = Scene.Clones[2];
    c.Source = short(wo_);
    c.CloneKind = 0;
    c.Position.Init(4, 0, 0);
    c.Rotation.Init(0, 90, 0);
    Scene.nbClones = 3;
  }
  int Make(int c, int (*call)(Variable*) = script_set_wo_clone_deformable) {
    return call(Args().I(c).I(wo_).I(0).get());
  }
  int wo_ = 0;
};

TEST_F(DeformClones, ACloneBuildPlacesShownSpheresAndMapsTheClonesBones) {
  ASSERT_EQ(Make(2), 0);
  const Clone& c = Scene.Clones[2];
  EXPECT_EQ(c.PivotsMode, 1);
  EXPECT_EQ(c.ShaderIndex, -1);
  EXPECT_EQ(c.Deformable, 0);
  EXPECT_EQ(c.DeformablePivot, 0);
  ASSERT_EQ(Scene.nbAdded, 3);
  CMatrix M;
  M.Id();
  M.RotationDegre(0, 90, 0);
  M.Translation(4, 0, 0);
  for (int i = 0; i < 3; ++i) {
    Near(Scene.Added[i]->Coo, CVector{0, float(i), 0} * M, "sphere " + std::to_string(i));
    EXPECT_EQ(Scene.AddedVisible[i], 1) << "a clone's spheres are drawn";
  }
  EXPECT_EQ(Scene.WorldTrees[wo_]->Mapping, -1) << "the world object's tree keeps its mark";
  EXPECT_EQ(Table().world[wo_], 0);
  EXPECT_EQ(Env0()->nbBaseJoints, 1);
  // The bone matrices, at rest: v goes to v turned by the clone and moved.
  ASSERT_NE(c.Pivots, nullptr);
  ASSERT_EQ(Scene.clonePivotsLength[2], 3);
  const CVector v{0.5f, 1, -2};
  for (int id = 0; id < 3; ++id) Near(v * c.Pivots[id], v * M, "bone " + std::to_string(id));
  // The bodies move; the matrices follow only when asked.
  Scene.AddedBodies[2]->position = Scene.AddedBodies[2]->position + CVector{0, 3, 0};
  Near(CVector{0, 2, 0} * c.Pivots[2], CVector{0, 2, 0} * M, "not mapped by itself");
  EXPECT_EQ(script_set_matrix_clone_deformable(Args().I(2).get()), 0);
  Near(CVector{0, 2, 0} * c.Pivots[2], CVector{0, 2, 0} * M + CVector{0, 3, 0}, "mapped");
  EXPECT_EQ(script_get_clone_deformable_pivot(Args().I(2).I(7).get()), 7) << "first body + node, unchecked";
  EXPECT_EQ(Error(), "");
}

TEST_F(DeformClones, EachBuildFormMakesTheSameSpheres) {
  const struct {
    int (*call)(Variable*);
    int type;
  } forms[] = {{script_set_wo_clone_deformable, JOINT_MOBIL}, {script_set_wo_clone_deformable_s, JOINT_MOBIL}};
  for (const auto& f : forms) {
    ScriptDeformablesStop(&Scene);
    Scene.resetClone(2);
    Scene.Clones[2].Source = short(wo_);
    Scene.Clones[2].Position.Init(4, 0, 0);
    const int before = Scene.nbAdded;
    ASSERT_EQ(Make(2, f.call), 0);
    ASSERT_EQ(Scene.nbAdded, before + 3);
    Near(Scene.Added[before + 2]->Coo, {4, 2, 0}, "placed alike");
    EXPECT_EQ(Env0()->baseJoints[Env0()->nbBaseJoints - 1]->type, f.type);
  }
  ASSERT_EQ(script_set_wo_clone_deformable_spring(Args().I(3).I(wo_).I(0).F(2).get()), 1);
  EXPECT_EQ(Env0()->baseJoints[Env0()->nbBaseJoints - 1]->type, JOINT_SPRING);
  ASSERT_EQ(script_set_wo_clone_deformable_fixup(Args().I(4).I(wo_).I(0).get()), 2);
  EXPECT_EQ(JointsNodeUpFixed, 1);
  ASSERT_EQ(script_set_wo_clone_deformable_fixup_spring(Args().I(5).I(wo_).I(0).F(2).get()), 3);
  EXPECT_EQ(JointsNodeSpring, 2.0f);
}

TEST_F(DeformClones, AScaledCloneMovesItsSpheresButNotTheirSize) {
  Scene.Clones[2].Scale.Init(2, 2, 2);
  Scene.Clones[2].Rotation.Init(0, 0, 0);
  ASSERT_EQ(Make(2), 0);
  Near(Scene.Added[2]->Coo, {4, 4, 0}, "scaled placement");
  float r = 0;
  for (int i = 0; i < Scene.Added[2]->nVertices; ++i) r = fmaxf(r, Scene.Added[2]->Vertices[i].Stok.Norme());
  EXPECT_NEAR(r, 0.35f, 1e-5f) << "from the bone lengths and SCALE_DEFORM";
}

TEST_F(DeformClones, ASecondBuildOrACollisionCopyIsRefusedWithoutMessage) {
  ASSERT_EQ(Make(2), 0);
  EXPECT_EQ(Make(2), -1);
  EXPECT_EQ(Scene.nbAdded, 3);
  Scene.Clones[3].PivotsMode = 1;  // as addCloneToEnvPhysic leaves it
  EXPECT_EQ(Make(3), -1);
  Scene.World[wo_]->nKeys = 1;  // vertex key frames
  EXPECT_EQ(Make(4), -1);
  Scene.World[wo_]->nKeys = 0;
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(Table().count, 1);
  EXPECT_EQ(Scene.Clones[4].PivotsMode, 0);
}

TEST_F(DeformClones, PushesReachEveryBodyOfTheClonesDeformable) {
  ASSERT_EQ(Make(2), 0);
  for (int b = 0; b < 3; ++b) Scene.AddedBodies[b]->resting = 1;
  EXPECT_EQ(script_set_force_clone_deformable(Args().I(2).F(1).F(2).F(3).get()), 0);
  for (int b = 0; b < 3; ++b) {
    const CPhysicObject* body = Scene.AddedBodies[b];
    EXPECT_EQ(body->resting, 0);
    Near(body->appliedForce, CVector{1, 2, 3} * body->mass, "mass x a");
    Near(body->appliedPoint, body->position, "at its own centre");
    EXPECT_EQ(body->restCount, STATIC_METHOD_VALUE);
  }
  EXPECT_EQ(script_set_forcelocal_clone_deformable(Args().I(2).F(0).F(1).F(0).Vec(7, 8, 9).get()), 0);
  Near(Scene.AddedBodies[1]->appliedPoint, {7, 8, 9}, "at the point given");
  // A clone without a deformable: nothing, 0.
  EXPECT_EQ(script_set_force_clone_deformable(Args().I(9).F(1).F(1).F(1).get()), 0);
  EXPECT_EQ(script_set_matrix_clone_deformable(Args().I(9).get()), 0);
  EXPECT_EQ(Error(), "");
}

TEST_F(DeformClones, CloneNumbersOutsideTheRecordsAreRefused) {
  const struct {
    int (*call)(Variable*);
    const char* name;
  } calls[] = {
      {script_set_wo_clone_deformable, "setCloneDeformable"},
      {script_set_wo_clone_deformable_spring, "setCloneDeformableSpring"},
      {script_set_wo_clone_deformable_fixup, "setCloneDeformableFixedUp"},
      {script_set_wo_clone_deformable_fixup_spring, "setCloneDeformableSpringFixedUp"},
      {script_set_wo_clone_deformable_s, "setCloneDeformableSmooth"},
      {script_get_clone_deformable_pivot, "getCloneDeformablePivot"},
      {script_set_matrix_clone_deformable, "setCloneDeformableMatrix"},
      {script_set_force_clone_deformable, "setCloneDeformableForce"},
      {script_set_forcelocal_clone_deformable, "setCloneDeformableForceLocal"},
  };
  for (const auto& c : calls)
    for (int n : {16384, -1}) {
      Clear();
      EXPECT_EQ(c.call(Args().I(n).I(0).I(0).F(1).Vec(0, 0, 0).get()), -1) << c.name;
      EXPECT_EQ(Error(), "Overbounds (" + std::string(c.name) + " in LOOP) " + std::to_string(n) + " of [0..16384]");
    }
  EXPECT_EQ(Scene.nbAdded, 0);
  // The world object's checks come first too.
  Clear();
  EXPECT_EQ(script_set_wo_clone_deformable(Args().I(2).I(50).I(0).get()), -1);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(Scene.Clones[2].PivotsMode, 0);
}

}  // namespace
}  // namespace physics_test
