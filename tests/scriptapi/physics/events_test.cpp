// Contact events read directly: the impact threshold, the body tests by list
// position, the mean contact points, the impact strengths with their point,
// overlaps tested as the bodies stand, the props touching a prop woken, the
// particle contacts of a mesh, the collision move through its hook, and the
// refusals.
#include <string>
#include <vector>

#include "mesh/object/physicobject.h"
#include "physics/physic.h"
#include "physics_fixture.h"
#include "scene_tables.h"
#include "scriptapi/physics/bodies.h"
#include "scriptapi/physics/events.h"
#include "scriptapi/physics/fixed.h"
#include "scriptapi/physics/props.h"

namespace physics_test {
namespace {

class Events : public PhysicsTest {
 protected:
  // Props 0, 1 and 2 (unit spheres at x = 0, 0.5 and 5) in list order in
  // environment 0, with the floor's mesh; clone 3 with a body in the list.
  void SetUp() override {
    PhysicsTest::SetUp();
    AddWorld(Cube(10, 0, -5.4f, 0));
    for (float x : {0.0f, 0.5f, 5.0f}) {
      const int n = AddAdded(Cube(1, x, 0, 0));
      Scene.AddedProps[n] = 4;
    }
    script_add_fixed_object(Args().I(0).get());
    script_create_env_physic(Args().I(0).get());
    for (int n = 0; n < 3; ++n) script_add_prop(Args().I(0).I(n).get());
    Scene.resetClone(3);
    Scene.Clones[3].Source = 0;
    Scene.Clones[3].CloneKind = 2;
    Scene.Clones[3].Position.Init(0, 9, 0);
    script_add_prop_clone(Args().I(0).I(3).I(1).get());
    env_ = Scene.PhysicEnvironments[0];
  }
  void Event(int kind, int body, int other, float speed, CVector point = CVector{0, 0, 0}) {
    CPhysicEvent e{};
    e.kind = (unsigned char)kind;
    e.body = body;
    e.other = other;
    e.speed = speed;
    e.point = point;
    env_->events.Add(e);
  }
  CPhysic* env_ = nullptr;
};

TEST_F(Events, TheImpactThresholdAndTheBodyTests) {
  ASSERT_EQ(env_->nObjects, 4);
  struct Case {
    int kind;
    float speed;
    int env, objs;
  } cases[] = {{2, -4.8f, 0, 0}, {2, -4.81f, 1, 0}, {3, -5, 1, 0}, {1, -4.8f, 0, 0}, {1, -4.81f, 0, 1}};
  for (const Case& c : cases) {
    env_->events.Free();
    Event(c.kind, 0, 1, c.speed);
    EXPECT_EQ(script_get_events_physic_env(Args().I(0).get()), c.env) << c.kind << " " << c.speed;
    EXPECT_EQ(script_get_events_physic_obj(Args().I(0).get()), c.objs) << c.kind << " " << c.speed;
  }
  env_->events.Free();
  Event(2, 0, 0, -1);
  EXPECT_EQ(script_iscollisionaddenv(Args().I(0).I(0).get()), 1) << "no speed threshold";
  EXPECT_EQ(script_get_events_physic_env(Args().I(0).get()), 0);
  EXPECT_EQ(script_iscollisionaddenv(Args().I(0).I(1).get()), 0);
  Event(1, 2, 1, -1);
  EXPECT_EQ(script_iscollisionaddobjs(Args().I(0).I(1).get()), 1) << "second body";
  EXPECT_EQ(script_iscollisionaddobjs(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(script_iscollisionaddadd(Args().I(0).I(1).I(2).get()), 1);
  EXPECT_EQ(script_iscollisionaddadd(Args().I(0).I(2).I(1).get()), 1);
  EXPECT_EQ(script_iscollisionaddadd(Args().I(0).I(0).I(2).get()), 0);
  Event(3, 3, 0, -1);
  Event(1, 3, 0, -1);
  EXPECT_EQ(script_iscollisioncloneenv(Args().I(0).I(3).get()), 1);
  EXPECT_EQ(script_iscollisioncloneobjs(Args().I(0).I(3).get()), 1);
  EXPECT_EQ(script_iscollisioncloneclone(Args().I(0).I(3).I(3).get()), 0);
  EXPECT_EQ(Error(), "");
}

TEST_F(Events, ContactPointsAndImpactStrengths) {
  Event(2, 0, 0, -6, CVector{1, 0, 0});
  Event(3, 0, 0, -8, CVector{3, 0, 0});
  Event(1, 0, 1, -10, CVector{0, 4, 0});
  Event(1, 1, 0, -1, CVector{0, 8, 0});
  Args p;
  p.I(0).I(0).Vec(7, 7, 7);
  EXPECT_EQ(script_getcollisionaddenv(p.get()), 0);
  EXPECT_EQ(std::vector<float>(p.Floats(2), p.Floats(2) + 3), (std::vector<float>{2, 0, 0}));
  EXPECT_EQ(script_getcollisionaddaddenv(p.get()), 0);
  EXPECT_EQ(p.Floats(2)[1], 6.0f);
  Args pair;
  pair.I(0).I(1).I(0).Vec();
  EXPECT_EQ(script_getcollisionaddadd(pair.get()), 0);
  EXPECT_EQ(pair.Floats(3)[1], 6.0f);
  Args none;
  none.I(0).I(2).Vec(7, 7, 7);
  EXPECT_EQ(script_getcollisionaddenv(none.get()), 0);
  EXPECT_EQ(none.Floats(2)[0], 7.0f) << "no matching event: the point stays";
  Args clone;
  clone.I(0).I(3).Vec(7, 7, 7);
  EXPECT_EQ(script_getcollisioncloneenv(clone.get()), 0);
  EXPECT_EQ(script_getcollisionclonecloneenv(clone.get()), 0);
  Args clones;
  clones.I(0).I(3).I(3).Vec(7, 7, 7);
  EXPECT_EQ(script_getcollisioncloneclone(clones.get()), 0);
  EXPECT_EQ(clones.Floats(3)[0], 7.0f);
  EXPECT_EQ(script_get_events_physic_casewo(Args().I(0).I(0).get()), 7.0f);
  EXPECT_EQ(CollisionPoint.x, 2.0f);
  EXPECT_EQ(script_get_events_physic_casewoall(Args().I(0).I(0).get()), 8.0f);
  EXPECT_EQ(script_get_events_physic_casewo_objs(Args().I(0).I(0).get()), 10.0f);
  EXPECT_EQ(CollisionPoint.y, 4.0f);
  CollisionPoint.Init(1, 2, 3);
  EXPECT_EQ(script_get_events_physic_casewoall(Args().I(0).I(1).get()), -666.0f) << "-1 is no impact";
  EXPECT_EQ(script_get_events_physic_casewoall(Args().I(0).I(9).get()), -666.0f);
  EXPECT_EQ(CollisionPoint.z, 3.0f);
  EXPECT_EQ(script_set_events_param(Args().F(0.1f).get()), 0);
  EXPECT_EQ(script_get_events_physic_casewoall(Args().I(0).I(1).get()), 1.0f) << "a lower limit";
  EXPECT_EQ(Error(), "");
}

TEST_F(Events, OverlapsAsTheBodiesStandAndTheTouchingPropsWoken) {
  EXPECT_EQ(script_prop_colliding_prop(Args().I(0).I(0).I(1).get()), 1);
  EXPECT_EQ(script_prop_colliding_prop(Args().I(0).I(0).I(2).get()), 0);
  EXPECT_EQ(script_prop_colliding_objs(Args().I(0).I(2).get()), 0);
  EXPECT_EQ(script_prop_colliding_objs(Args().I(0).I(1).get()), 1);
  EXPECT_EQ(script_prop_colliding_env(Args().I(0).I(0).get()), 1) << "the floor's top is at -0.4";
  Scene.AddedBodies[2]->position.Init(5, 3, 0);
  EXPECT_EQ(script_prop_colliding_env(Args().I(0).I(2).get()), 0);
  script_del_prop(Args().I(0).I(1).get());
  EXPECT_EQ(script_prop_colliding_prop(Args().I(0).I(0).I(1).get()), 0) << "not in the list";
  script_add_prop(Args().I(0).I(1).get());
  // The list is now 0, 2, clone, 1: events name positions.
  EXPECT_EQ(script_prop_dynamic_gravity_objs(Args().I(0).I(0).get()), 1) << "no events";
  Event(1, 0, 3, -1);
  Event(1, 1, 2, -1);
  EXPECT_EQ(script_prop_dynamic_gravity_objs(Args().I(0).I(0).get()), 1);
  const CPhysicObject* woken = Scene.AddedBodies[1];
  EXPECT_EQ(woken->resting, 0);
  EXPECT_NEAR(woken->appliedForce.y, woken->mass * 9.81f, 1e-4f);
  EXPECT_EQ(Scene.AddedBodies[0]->resting, 1) << "not its own";
  EXPECT_EQ(Scene.AddedBodies[2]->resting, 1);
  EXPECT_EQ(Error(), "");
}

TEST_F(Events, ParticleContactsAndTheCollisionMove) {
  Args bounds;
  bounds.I(0).I(0).Vec().Vec();
  EXPECT_EQ(script_test_added_part_coll(bounds.get()), 0) << "no hit";
  CMeshImpact& hit = env_->meshImpacts[0];
  hit.hit = 1;
  hit.min.Init(1, 2, 3);
  hit.max.Init(4, 5, 6);
  struct Case {
    int count, iterations, result;
  } cases[] = {{10, 3, 3}, {1, 3, 1}, {5, 0, 1}, {5, -2, 1}};
  for (const Case& c : cases) {
    hit.count = c.count, hit.iterations = c.iterations;
    EXPECT_EQ(script_test_added_part_coll(bounds.get()), c.result) << c.count << "/" << c.iterations;
  }
  EXPECT_EQ(bounds.Floats(3)[2], 6.0f);
  EXPECT_EQ(script_test_added_part_coll(Args().I(0).I(-1).Vec().Vec().get()), 0);
  EXPECT_EQ(script_test_added_part_coll(Args().I(0).I(1).Vec().Vec().get()), 0);
  EXPECT_EQ(script_collision_enveloppe(Args().F(0.2f).get()), 0);
  EXPECT_EQ(COEF_ENVELOPPE, 0.2f);
  EXPECT_EQ(script_move_physic_collision(Args().I(0).Vec(1, 0, 0).get()), 0) << "unset: nothing";
  EXPECT_EQ(Scene.Added[0]->Coo.x, 0.0f);
  static int moved;
  moved = -1;
  SCRIPT_PHYSICS_HOOKS.MoveAgainstWorld = [](QEL*, int n, CVector& d) { moved = n + int(d.x); };
  EXPECT_EQ(script_move_physic_collision(Args().I(1).Vec(2, 0, 0).get()), 0);
  EXPECT_EQ(moved, 3);
  EXPECT_EQ(script_move_physic_collision(Args().I(3).Vec(2, 0, 0).get()), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(moved, 3);
}

TEST_F(Events, AbsentEnvironmentsAndBodiesAreRefused) {
  typedef int (*Int)(Variable*);
  struct Case {
    Int call;
    Args args;
    const char* name;
    const char* message;
  } cases[] = {
      {script_get_events_physic_env, Args().I(1), "testCollisionEnv", "Parameters not initialized."},
      {script_get_events_physic_obj, Args().I(-1), "testCollisionObjs",
       "Overbounds (testCollisionObjs in LOOP) -1 of [0..8192]"},
      {script_iscollisionaddenv, Args().I(0).I(5), "testCollisionPropEnv", "Parameters not initialized."},
      {script_iscollisioncloneclone, Args().I(0).I(3).I(4), "testCollisionCloneClone", "Parameters not initialized."},
      {script_getcollisionaddadd, Args().I(0).I(0).I(9).Vec(), "getCollisionPropProp", "Parameters not initialized."},
      {script_prop_colliding_env, Args().I(2).I(0), "isPropCollidingEnv", "Parameters not initialized."},
      {script_prop_dynamic_gravity_objs, Args().I(0).I(-1), "propDynamicCollidingObjs",
       "Parameters not initialized."},
      {script_test_added_part_coll, Args().I(8192).I(0).Vec().Vec(), "isAnyParticlesCollidingMesh",
       "Overbounds (isAnyParticlesCollidingMesh in LOOP) 8192 of [0..8192]"},
  };
  for (Case& c : cases) {
    ClearErrors();
    function_in_execution = program_.loop;
    EXPECT_EQ(c.call(c.args.get()), -1) << c.name;
    EXPECT_EQ(Error(), c.message) << c.name;
    EXPECT_EQ(ErrorFn(), c.name);
  }
  ClearErrors();
  EXPECT_EQ(script_get_events_physic_casewo(Args().I(4).I(0).get()), -1.0f);
  EXPECT_EQ(ErrorFn(), "testCollisionEnvWo");
}

}  // namespace
}  // namespace physics_test
