#include "scriptapi/physics/joints2d.h"

#include <math.h>  // Required for: cosf(), sinf()

#include "physics/physic2d.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/world2d.h"

namespace {

enum Kind { kLink, kPivot, kSpring };

// The current class's count, or 0 for a class outside the table.
int Count() {
  const int g = PH2D->currentGroup;
  return g >= 0 && g < PHYSIC2D_GROUPS ? PH2D->jointCount[g] : 0;
}

// Joint j of the current class, or null with the Overbounds message under name.
const CPhysicJoint2D* Joint(int j, const char* name) {
  const int n = Count();
  if (j < 0 || j >= n) {
    ScriptRefuseOverbounds(name, j, n);
    return nullptr;
  }
  return &PH2D->joints[PH2D->currentGroup][j];
}

// A joint of bodies a and b at the base-frame image of (x, y); -1 when a body
// is missing or the class is full.
int Between(Variable* args, Kind kind, bool limited, const char* name) {
  CPhysicObject2D* a = Script2DDynamic(ArgInt(args, 0), name);
  if (!a) return -1;
  CPhysicObject2D* b = Script2DDynamic(ArgInt(args, 1), name);
  if (!b) return -1;
  float x, y;
  Script2DBasePoint(ArgFloat(args, 2), ArgFloat(args, 3), &x, &y);
  switch (kind) {
    case kLink: return limited ? PH2D->addJoint(a, b, x, y, ArgFloat(args, 4)) : PH2D->addJoint(a, b, x, y);
    case kPivot: return limited ? PH2D->addPivot(a, b, x, y, ArgFloat(args, 4)) : PH2D->addPivot(a, b, x, y);
    default:
      return limited ? PH2D->addSpring(a, b, x, y, ArgFloat(args, 4), ArgFloat(args, 5))
                     : PH2D->addSpring(a, b, x, y, ArgFloat(args, 4));
  }
}

int Fixed(Variable* args, bool limited, const char* name) {
  CPhysicObject2D* a = Script2DDynamic(ArgInt(args, 0), name);
  if (!a) return -1;
  const float x = ArgFloat(args, 1), y = ArgFloat(args, 2);
  return limited ? PH2D->addJointFixe(a, x, y, ArgFloat(args, 3)) : PH2D->addJointFixe(a, x, y);
}

// The anchor of joint j carried by body 1, in the world.
float Anchor(int j, bool alongX, const char* name) {
  const CPhysicJoint2D* t = Joint(j, name);
  if (!t || !t->bodyA) return -1.0f;
  const CPhysicObject2D* b = t->bodyA;
  const float c = cosf(b->angle), s = sinf(b->angle);
  const float rx = t->anchorA.x, ry = t->anchorA.y;
  return alongX ? b->position.x + rx * c + ry * s : b->position.y - rx * s + ry * c;
}

int SelectBody(int j, bool first, const char* name) {
  const CPhysicJoint2D* t = Joint(j, name);
  if (!t) return -1;
  ph = first ? t->bodyA : t->bodyB;
  return 0;
}

}  // namespace

int script_ph2d_addjointfixe(Variable* args) { return Fixed(args, false, "addJointFixe"); }
int script_ph2d_addjointfixe_lim(Variable* args) { return Fixed(args, true, "addJointFixeLim"); }
int script_ph2d_addjoint(Variable* args) { return Between(args, kLink, false, "addJoint"); }
int script_ph2d_addjoint_lim(Variable* args) { return Between(args, kLink, true, "addJointLim"); }
int script_ph2d_addpivot(Variable* args) { return Between(args, kPivot, false, "addPivot"); }
int script_ph2d_addpivot_lim(Variable* args) { return Between(args, kPivot, true, "addPivotLim"); }
int script_ph2d_addspring(Variable* args) { return Between(args, kSpring, false, "addSpring"); }
int script_ph2d_addspring_lim(Variable* args) { return Between(args, kSpring, true, "addSpringLim"); }

int script_ph2d_deljoint(Variable* args) {
  CPhysicObject2D* a = Script2DDynamic(ArgInt(args, 0), "delJoint");
  if (!a) return -1;
  CPhysicObject2D* b = Script2DDynamic(ArgInt(args, 1), "delJoint");
  if (!b) return -1;
  PH2D->delJoint(a, b);
  return 0;
}
int script_ph2d_deljointfixe(Variable* args) {
  CPhysicObject2D* a = Script2DDynamic(ArgInt(args, 0), "delJointFixe");
  if (!a) return -1;
  PH2D->delJoint(a);
  return 0;
}
int script_ph2d_deljointi(Variable* args) {
  PH2D->delJoint(ArgInt(args, 0));
  return 0;
}

int script_ph2d_set_pos_joints(Variable* args) {
  const int p = ArgInt(args, 0);
  if (p < 0 || p >= PHYSIC2D_GROUPS) {
    ScriptRefuseOverbounds("setClassJoints", p, PHYSIC2D_GROUPS);
    return -1;
  }
  PH2D->currentGroup = p;
  return 0;
}
int script_ph2d_get_nb_joints(Variable*) { return Count(); }
float script_ph2d_get_joint_x(Variable* args) { return Anchor(ArgInt(args, 0), true, "getJointX"); }
float script_ph2d_get_joint_y(Variable* args) { return Anchor(ArgInt(args, 0), false, "getJointY"); }
int script_ph2d_get_joint_type(Variable* args) {
  const CPhysicJoint2D* t = Joint(ArgInt(args, 0), "getJointType");
  if (!t) return -1;
  return t->fixed ? 0 : t->spring ? 2 : 1;
}
int script_ph2d_set_joint_dynamic_instance1(Variable* args) {
  return SelectBody(ArgInt(args, 0), true, "setJointDynamicInstanceObj1");
}
int script_ph2d_set_joint_dynamic_instance2(Variable* args) {
  return SelectBody(ArgInt(args, 0), false, "setJointDynamicInstanceObj2");
}
