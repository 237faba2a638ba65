// Shared set-up of the deformable and link tests: world objects carrying bone
// trees built from pivots and parents, an empty environment, and every
// deformable and link setting put back after each test.
#pragma once

#include <string>
#include <vector>

#include "foundation/runtime.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "physics/physic.h"
#include "physics_fixture.h"
#include "scene_tables.h"
#include "scriptapi/physics/deformables.h"
#include "scriptapi/physics/jointtable.h"

namespace physics_test {

inline void Near(const CVector& a, const CVector& b, const std::string& what, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

struct DeformableSettings {
  int iterations = PHYSIC_ITERATIONS;
  float velocity = CONSTANT_STATIC_VELOCITY, torque = CONSTANT_STATIC_TORQUE;
  int real = REAL_LINK_DEFORM, relax = LINK_RELAX, style = MESH_STYLE_DEFORMABLE, active = ACTIVE_SKELET_JOINTS;
  float spring = JointsNodeSpring, scale = SCALE_DEFORM, normal = DEFORMABLE_FRICTION,
        fixed = DEFORMABLE_FRICTION_FIXED;
  unsigned char up = JointsNodeUpFixed;
  bool coll = BOOLEAN_LINKED_COLLISION;
  void Restore() const {
    REAL_LINK_DEFORM = real, LINK_RELAX = relax, MESH_STYLE_DEFORMABLE = style, ACTIVE_SKELET_JOINTS = active;
    JointsNodeSpring = spring, SCALE_DEFORM = scale, DEFORMABLE_FRICTION = normal;
    DEFORMABLE_FRICTION_FIXED = fixed, JointsNodeUpFixed = up, BOOLEAN_LINKED_COLLISION = coll;
    SKELET_JOINTS = nullptr, SKELET_JOINTS_ENV = -1;
    PHYSIC_ITERATIONS = iterations, CONSTANT_STATIC_VELOCITY = velocity, CONSTANT_STATIC_TORQUE = torque;
  }
};

class DeformableTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    ScriptDeformablesStop(&Scene);
    SKELET_JOINTS = nullptr, SKELET_JOINTS_ENV = -1, ACTIVE_SKELET_JOINTS = 0;
    ASSERT_EQ(script_create_env_physic_void(Args().I(0).get()), 0);
  }
  void TearDown() override {
    ScriptDeformablesStop(&Scene);
    saved_.Restore();
    PhysicsTest::TearDown();
  }

 public:
  // A tree of bones i at pivots[i] whose parent is parents[i] (-1 the root, bone 0).
  static CTree* Tree(const std::vector<CVector>& pivots, const std::vector<int>& parents) {
    CTree* t = new CTree;
    std::vector<CNode*> nodes;
    for (size_t i = 0; i < pivots.size(); ++i) {
      CNode* n = new CNode(nullptr, int(i));
      n->Pivot = pivots[i];
      nodes.push_back(n);
    }
    for (size_t i = 0; i < pivots.size(); ++i)
      if (parents[i] >= 0) {
        nodes[size_t(parents[i])]->Add(nodes[i]);
        nodes[i]->Prev = nodes[size_t(parents[i])];
      }
    t->Root = nodes.empty() ? nullptr : nodes[0];
    t->MatrixPalette();
    return t;
  }
  // A chain of n bones one unit apart upward.
  static CTree* Chain(int n) {
    std::vector<CVector> p;
    std::vector<int> parent;
    for (int i = 0; i < n; ++i) p.push_back(CVector{0, float(i), 0}), parent.push_back(i - 1);
    return Tree(p, parent);
  }
  // A world object (a small cube) at pos turned by rot, carrying tree.
  static int WorldWith(CTree* tree, CVector pos = {0, 0, 0}, CVector rot = {0, 0, 0}) {
    CObject3D* o = Cube(0.5f);
    o->Coo = pos;
    o->Rot = rot;
    const int w = AddWorld(o);
    Scene.WorldTrees[w] = tree;
    return w;
  }

 protected:
  // No error pending, LOOP running.
  void Clear() {
    ClearErrors();
    function_in_execution = program_.loop;
  }
  static CPhysic* Env0() { return Scene.PhysicEnvironments[0]; }
  static DeformableTable& Table() { return ScriptDeformables(&Scene); }
  static int Build(int env, int wo) { return script_convert_to_deformable(Args().I(env).I(wo).get()); }

  DeformableSettings saved_;
};

}  // namespace physics_test
