// Bodies driven directly: gravity, pushes and forces with their points, the
// static and moving switches, mass and restitution bringing the body to rest,
// the getters and setters, a body taken out of its environment (the object and
// record placed where it was), the impostor's own forms, and every absent body
// refused.
#include <math.h>

#include <string>
#include <vector>

#include "mesh/object/physicobject.h"
#include "physics/physic.h"
#include "physics/prop.h"
#include "physics_fixture.h"
#include "scene_tables.h"
#include "scriptapi/physics/bodies.h"
#include "scriptapi/physics/props.h"

namespace physics_test {
namespace {

class Bodies : public PhysicsTest {
 protected:
  // Added object 0 with a prop of mass 2 and radius 1 at the origin, in
  // environment 0; clone 1 and impostor 2 with bodies of object 0's mesh.
  void SetUp() override {
    PhysicsTest::SetUp();
    MASSADDENV = 2;
    AddAdded(Cube(2 / sqrtf(3)));
    script_create_env_physic_void(Args().I(0).get());
    script_add_prop(Args().I(0).I(0).get());
    Scene.resetClone(1);
    Scene.Clones[1].Source = 0;
    Scene.Clones[1].CloneKind = 2;
    script_add_prop_clone(Args().I(0).I(1).I(0).get());
    script_add_prop_imp(Args().I(0).I(2).I(0).Vec(0, 5, 0).Vec().I(1).get());
    MASSADDENV = -1;
    prop_ = Scene.AddedBodies[0];
  }
  CPhysicObject* prop_ = nullptr;
};

void ExpectVector(const CVector& v, float x, float y, float z, const std::string& what) {
  EXPECT_NEAR(v.x, x, 1e-4f) << what;
  EXPECT_NEAR(v.y, y, 1e-4f) << what;
  EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

TEST_F(Bodies, GravityPushesAndForcesActAtTheirPoints) {
  ASSERT_NE(prop_, nullptr);
  EXPECT_NEAR(prop_->radius, 1.0f, 1e-5f);
  prop_->velocity.Init(1, 1, 1);
  STATIC_METHOD_VALUE = 7;
  EXPECT_EQ(script_prop_dynamic_gravity(Args().I(0).get()), 0);
  ExpectVector(prop_->appliedForce, 0, 19.62f, 0, "propDynamic");
  ExpectVector(prop_->appliedPoint, 0, 0, 0, "propDynamic");
  ExpectVector(prop_->velocity, 0, 0, 0, "propDynamic");
  EXPECT_EQ(prop_->resting, 0);
  EXPECT_EQ(prop_->restCount, 7);
  EXPECT_EQ(script_prop_dynamic_gravity_wait(Args().I(0).I(3).get()), 0);
  EXPECT_EQ(prop_->restCount, 3);
  prop_->SetMass(1);
  prop_->velocity.Init(1, 0, 0);
  EXPECT_EQ(script_prop_dynamic_push(Args().I(0).F(0).F(0).F(2).get()), 0);
  ExpectVector(prop_->appliedForce, 0, 0, 19.62f, "propDynamicPush");
  ExpectVector(prop_->appliedPoint, 0, 0, -1, "propDynamicPush");
  ExpectVector(prop_->velocity, 1, 0, 0, "the push keeps the velocities");
  EXPECT_EQ(script_prop_set_force(Args().I(0).F(1).F(2).F(3).get()), 0);
  ExpectVector(prop_->appliedForce, 1, 2, 3, "propSetForce");
  prop_->position.Init(1, 1, 1);
  EXPECT_EQ(script_prop_set_force_push(Args().I(0).Vec(0, 1, 0).Vec(2, 0, 0).get()), 0);
  ExpectVector(prop_->appliedForce, 2, 0, 0, "setPropForce");
  ExpectVector(prop_->appliedPoint, 1, 2, 1, "setPropForce");
  EXPECT_EQ(script_prop_statique(Args().I(0).get()), 0);
  EXPECT_EQ(script_isstaticadd(Args().I(0).get()), 1);
  prop_->velocity.Init(3, 0, 0);
  EXPECT_EQ(script_prop_dynamic(Args().I(0).get()), 0);
  EXPECT_EQ(script_isstaticadd(Args().I(0).get()), 0);
  ExpectVector(prop_->velocity, 0, 0, 0, "propDynamicNoGravity");
  prop_->velocity.Init(3, 0, 0);
  EXPECT_EQ(script_prop_set_mass(Args().I(0).F(0.5f).get()), 0);
  EXPECT_NEAR(script_prop_get_mass(Args().I(0).get()), 5.0f, 1e-5f) << "times the mass factor";
  ExpectVector(prop_->velocity, 0, 0, 0, "propSetMass brings the body to rest");
  EXPECT_EQ(prop_->restitution, OBJ_RESPONSE);
  EXPECT_EQ(script_prop_set_restitution(Args().I(0).F(0.9f).get()), 0);
  EXPECT_EQ(prop_->restitution, 0.9f);
  EXPECT_EQ(script_prop_nocolliding(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(prop_->noCollide, 1);
  EXPECT_EQ(script_prop_nocolliding(Args().I(0).I(1).get()), 0);
  EXPECT_EQ(prop_->noCollide, 0);
  EXPECT_EQ(script_prop_fluid(Args().I(0).F(0.25f).F(3).get()), 0);
  EXPECT_EQ(prop_->fluid, 1);
  EXPECT_EQ(prop_->fluidForce, 0.25f);
  EXPECT_EQ(prop_->fluidDensity, 3.0f);
  EXPECT_EQ(script_set_added_linkcollision(Args().I(0).I(1).get()), 0);
  EXPECT_EQ(prop_->linkCollision, 1);
  EXPECT_EQ(Error(), "");
}

TEST_F(Bodies, GettersAndSettersReadTheBody) {
  Args set;
  set.I(0).Vec(1, 2, 3);
  EXPECT_EQ(script_set_prop_position(set.get()), 0);
  EXPECT_EQ(script_set_prop_vitesse(Args().I(0).Vec(4, 0, 3).get()), 0);
  EXPECT_EQ(script_set_prop_angularvelocity(Args().I(0).Vec(0, 7, 0).get()), 0);
  EXPECT_EQ(script_set_prop_orientation(Args().I(0).Vec(0, 0, 90).get()), 0);
  Args get;
  get.I(0).Vec();
  EXPECT_EQ(script_get_prop_position(get.get()), 0);
  EXPECT_EQ(std::vector<float>(get.Floats(1), get.Floats(1) + 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(script_get_prop_vitesse(get.get()), 0);
  EXPECT_EQ(get.Floats(1)[2], 3.0f);
  EXPECT_NEAR(script_get_prop_vitesse_norm(Args().I(0).get()), 5.0f, 1e-3f);
  EXPECT_EQ(script_get_prop_angularvelocity(get.get()), 0);
  EXPECT_EQ(get.Floats(1)[1], 7.0f);
  prop_->appliedForce.Init(0, 8, 0);
  EXPECT_EQ(script_get_prop_force(get.get()), 0);
  EXPECT_EQ(get.Floats(1)[1], 8.0f);
  EXPECT_EQ(script_get_prop_orientation(get.get()), 0);
  EXPECT_NEAR(fabsf(get.Floats(1)[2]), 90.0f, 1e-3f);
  Args m;
  m.I(0).Mat();
  EXPECT_EQ(script_get_prop_matrix(m.get()), 0);
  EXPECT_EQ(m.Floats(1)[3], 1.0f) << "the translation in script elements 3, 7 and 11";
  EXPECT_EQ(m.Floats(1)[7], 2.0f);
  EXPECT_EQ(m.Floats(1)[11], 3.0f);
  EXPECT_EQ(script_get_prop_matrix_orientation(m.get()), 0);
  EXPECT_EQ(m.Floats(1)[3], 0.0f);
  EXPECT_NEAR(fabsf(m.Floats(1)[1]), 1.0f, 1e-5f);
  EXPECT_EQ(Error(), "");
}

TEST_F(Bodies, TakingOutPlacesTheObjectOrTheRecordWhereTheBodyWas) {
  CPhysic* env = Scene.PhysicEnvironments[0];
  ASSERT_EQ(env->nObjects, 3);
  prop_->position.Init(4, 5, 6);
  CObject3D* o = Scene.Added[0];
  o->Flags = 512;
  EXPECT_EQ(script_del_prop(Args().I(0).I(0).get()), 0);
  EXPECT_EQ(env->nObjects, 2);
  EXPECT_EQ(o->Coo.y, 5.0f);
  EXPECT_EQ(o->Flags, 0);
  EXPECT_EQ(Scene.AddedBodies[0], prop_) << "the body stays in the prop table";
  o->Coo.Init(0, 0, 0);
  EXPECT_EQ(script_del_prop(Args().I(0).I(0).get()), 0) << "not in the list: nothing changes";
  EXPECT_EQ(o->Coo.y, 0.0f);
  Scene.Clones[1].Prop->Body->position.Init(0, 3, 0);
  EXPECT_EQ(script_del_prop_clone(Args().I(0).I(1).get()), 0);
  EXPECT_EQ(Scene.Clones[1].Prop, nullptr);
  EXPECT_EQ(Scene.Clones[1].Position.y, 3.0f);
  EXPECT_EQ(script_del_prop_imp(Args().I(0).I(2).get()), 0);
  EXPECT_EQ(Scene.Impostors[2]->Prop, nullptr);
  EXPECT_EQ(Scene.Impostors[2]->Position.y, 5.0f);
  EXPECT_EQ(env->nObjects, 0);
  EXPECT_EQ(Error(), "");
}

TEST_F(Bodies, ImpostorsAndClonesHaveTheirOwnForms) {
  CPhysicObject* imp = Scene.Impostors[2]->Prop->Body;
  imp->velocity.Init(1, 2, 3);
  imp->resting = 0;
  Args v;
  v.I(2).Vec();
  EXPECT_EQ(script_imp_getvit(v.get()), 0);
  EXPECT_EQ(v.Floats(1)[2], 3.0f);
  EXPECT_EQ(imp->resting, 1) << "the getter leaves the impostor static";
  Args p;
  p.I(2).Vec().Vec();
  EXPECT_EQ(script_get_prop_imp(p.get()), 1);
  EXPECT_EQ(p.Floats(1)[1], 5.0f);
  EXPECT_EQ(script_imp_dynamic(Args().I(2).get()), 0);
  ExpectVector(imp->velocity, 1, 2, 3, "impostorDynamicNoGravity keeps the velocities");
  EXPECT_EQ(script_imp_dynamic_gravity(Args().I(2).get()), 0);
  ExpectVector(imp->appliedPoint, 0, 6, 0, "raised by 1");
  ExpectVector(imp->appliedForce, 0, 2 * 9.81f, 0, "impostorDynamic");
  EXPECT_EQ(script_get_prop_imp(p.get()), 0);
  Args info;
  info.I(2).T("", 256);
  imp->restCount = 4;
  EXPECT_EQ(script_imp_getnfo(info.get()), 0);
  EXPECT_EQ(info.Text(1), "pos: 0.000 5.000 0.000 v: 1.000 2.000 3.000 w: 0.000 0.000 0.000 / 4 / m: 2.000 -> MOVING");
  EXPECT_EQ(script_imp_setvit(Args().I(2).Vec(0, 0, 0).get()), 0);
  EXPECT_EQ(script_imp_getnfo(info.get()), 0);
  EXPECT_EQ(info.Text(1).substr(info.Text(1).size() - 6), "STATIC");
  Args small;
  small.I(2).T("", 12);
  EXPECT_EQ(script_imp_getnfo(small.get()), 0);
  EXPECT_EQ(small.Text(1), "pos: 0.000 ") << "at most the variable's size less one";
  EXPECT_EQ(script_imp_statique(Args().I(2).get()), 0);
  // The clone forms act on the clone's body.
  CPhysicObject* clone = Scene.Clones[1].Prop->Body;
  EXPECT_EQ(script_clone_dynamic_gravity(Args().I(1).get()), 0);
  ExpectVector(clone->appliedForce, 0, 19.62f, 0, "cloneDynamic");
  EXPECT_EQ(script_isstaticclone(Args().I(1).get()), 0);
  EXPECT_EQ(script_clone_statique(Args().I(1).get()), 0);
  EXPECT_EQ(script_isstaticclone(Args().I(1).get()), 1);
  EXPECT_EQ(script_clone_dynamic(Args().I(1).get()), 0);
  EXPECT_EQ(script_clone_dynamic_push(Args().I(1).F(0).F(1).F(0).get()), 0);
  ExpectVector(clone->appliedForce, 0, 19.62f, 0, "cloneDynamicPush");
  EXPECT_EQ(script_clone_set_force(Args().I(1).F(1).F(0).F(0).get()), 0);
  ExpectVector(clone->appliedForce, 2, 0, 0, "cloneSetForce");
  EXPECT_EQ(script_clone_set_mass(Args().I(1).F(1).get()), 0);
  EXPECT_NEAR(script_clone_get_mass(Args().I(1).get()), 10.0f, 1e-5f);
  EXPECT_EQ(script_clone_set_restitution(Args().I(1).F(0.1f).get()), 0);
  EXPECT_EQ(clone->restitution, 0.1f);
  EXPECT_EQ(script_prop_imp_clean(Args().get()), 0);
  EXPECT_EQ(Scene.Impostors[2], nullptr);
  EXPECT_EQ(Scene.PhysicEnvironments[0]->nObjects, 2) << "the impostor's body left the list";
  EXPECT_EQ(Error(), "");
}

TEST_F(Bodies, AbsentBodiesAreRefused) {
  EXPECT_EQ(script_get_prop_vitesse_norm(Args().I(5).get()), -1.0f);
  EXPECT_EQ(Error(), "") << "an object without a prop is not an error";
  EXPECT_EQ(script_get_prop_vitesse_norm(Args().I(-1).get()), -1.0f);
  EXPECT_EQ(Error(), "Parameters not initialized.");
  EXPECT_EQ(ErrorFn(), "getPropVitesseNorm");
  typedef int (*Int)(Variable*);
  struct Case {
    Int call;
    Args args;
    const char* name;
  } cases[] = {
      {script_get_prop_position, Args().I(-1).Vec(), "getPropPosition"},
      {script_get_prop_matrix, Args().I(1).Mat(), "getPropMatrix"},
      {script_prop_dynamic_gravity, Args().I(8192), "propDynamic"},
      {script_set_added_linkcollision, Args().I(-3).I(1), "setAddedLinkCollision"},
      {script_clone_statique, Args().I(16384), "cloneStatique"},
      {script_clone_dynamic, Args().I(2), "cloneDynamicNoGravity"},
      {script_imp_statique, Args().I(8192), "impostorStatique"},
      {script_imp_getnfo, Args().I(3).T("", 64), "impostorGetInfos"},
      {script_del_prop, Args().I(3).I(0), "delProp"},
      {script_del_prop, Args().I(0).I(4), "delProp"},
      {script_del_prop_clone, Args().I(0).I(0), "delPropClone"},
      {script_del_prop_imp, Args().I(5).I(2), "delPropImpostor"},
  };
  for (Case& c : cases) {
    ClearErrors();
    EXPECT_EQ(c.call(c.args.get()), -1) << c.name;
    EXPECT_EQ(Error(), "Parameters not initialized.") << c.name;
    EXPECT_EQ(ErrorFn(), c.name);
  }
  ClearErrors();
  EXPECT_EQ(script_prop_get_mass(Args().I(3).get()), -1.0f);
  EXPECT_EQ(Error(), "Parameters not initialized.");
  EXPECT_EQ(Scene.PhysicEnvironments[0]->nObjects, 3);
}

}  // namespace
}  // namespace physics_test
