// Deformables: the bone tree of a world object (or of a clone) made one
// sphere prop a bone in the added objects and one joint a parent-child pair
// in an environment, with the settings that steer the build.
#pragma once

#include "foundation/vector.h"

class CTree;
struct CMatrix;
class QEL;
struct Variable;

enum { DEFORMABLE_DELETED = 0xFFFFFF, DEFORMABLE_MAX_IDS = 2048, SCRIPT_DEFORMABLES = 1024,
       SCRIPT_DEFORMABLE_WORLD = 8192 };

// A deformable: bone spheres [FirstBody, EndBody) of the added objects, joints
// [FirstJoint, EndJoint) of environment Environment's table, made from world
// object WorldObject's tree; Rotation: that object's angles at the build.
struct DeformableEntry {
  int FirstBody, EndBody, Environment, WorldObject, FirstJoint, EndJoint;
  CVector Rotation;
};
// A scene's deformables, and per world object the one last built from it.
struct DeformableTable {
  int count = 0;
  DeformableEntry entries[SCRIPT_DEFORMABLES] = {};
  int world[SCRIPT_DEFORMABLE_WORLD] = {};
};
// The table of scene q (an empty one made on first use).
DeformableTable& ScriptDeformables(const QEL* q);

// Build settings (the play-start values of the others are in foundation/runtime).
extern int REAL_LINK_DEFORM;              // 1: merged chains allowed; 0: plain joints limited to pi/16
extern int LINK_RELAX;                    // 0: non-zero gives every joint made its relax flag
extern float JointsNodeSpring;            // -1: 0 or less plain joints, else their stiffness
extern unsigned char JointsNodeUpFixed;   // 0: fixed-up mode

// The checks every build makes before anything changes: environment env
// present, world object wo in range with a tree whose ids 0 .. count - 1 are
// all carried below 2048, room for the spheres among the added objects and in
// env's bodies, and room in the deformable table. The tree's bone count, or
// -1 with the refusal blamed on name.
int DeformableBuildCheck(int env, int wo, const char* name);
// The build from world object wo's tree into environment env: the new
// deformable's number, 0 when the tree is already marked, -1 when refused.
int GenerateDeformableFrom(int env, int wo, const char* name);
// The n bone spheres of wo's tree placed by M (rotation R) appended to the
// acting scene's added objects, each with its prop in env and the body
// settings of the build; shown when visible. The first sphere's number.
int DeformableSpheres(int env, int wo, int n, const CMatrix& M, const CMatrix& R, bool visible);
// The joints of wo's tree between bodies first + body index in env.
void DeformableJoints(int env, CTree* tree, int first);

// Every body of d pushed with acceleration a (force mass x a) at its own
// position, or at point when given; each set moving.
void DeformablePush(const DeformableEntry& d, const CVector& a, const CVector* point);

// The scene script stops: every scene's table and the joint links emptied, q's
// tree marks back to -1.
void ScriptDeformablesStop(QEL* q);

int script_convert_to_deformable(Variable* args);
int script_convert_to_deformable_s(Variable* args);
int script_convert_to_deformable_fixup(Variable* args);
int script_convert_to_deformable_fixup_s(Variable* args);
int script_set_deform_scale(Variable* args);
int script_deform_reallink(Variable* args);
int script_deform_prop(Variable* args);
int script_deform_friction(Variable* args);
int script_deform_coll(Variable* args);
