#include "scriptapi/physics/deformclones.h"

#include <vector>

#include "foundation/matrix.h"
#include "foundation/runtime.h"  // Required for: STATIC_METHOD_VALUE
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "physics/physic.h"
#include "scene/qel.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/addedutils.h"  // Required for: ScriptAddedBoxes()
#include "scriptapi/physics/deformables.h"
#include "scriptapi/physics/deformmapping.h"  // Required for: ScriptMapBones()

namespace {

QEL* S() { return ActualScene; }

// Clone record n of the acting scene, or null with the Overbounds message.
Clone* Record(int n, const char* name) {
  if (!S() || n < 0 || n >= SCENE_CLONES) {
    ScriptRefuseOverbounds(name, n, SCENE_CLONES);
    return nullptr;
  }
  return &S()->Clones[n];
}

// The deformable of clone c, or null when it has none.
const DeformableEntry* Of(const Clone& c) {
  const DeformableTable& t = ScriptDeformables(S());
  return c.Deformable >= 0 && c.Deformable < t.count ? &t.entries[c.Deformable] : nullptr;
}

}  // namespace

void CloneMappingTree(int c) {
  QEL* q = S();
  if (!q || c < 0 || c >= SCENE_CLONES) return;
  const DeformableEntry* d = Of(q->Clones[c]);
  if (!d || d->WorldObject < 0 || d->WorldObject >= SCENE_OBJECTS) return;
  const Clone& k = q->Clones[c];
  ScriptMapBones(q, q->WorldTrees[d->WorldObject], k.DeformablePivot, d->EndBody, k.Rotation, k.Pivots,
                 q->clonePivotsLength[c]);
}

int CloneDeformable(int c, int wo, int env, const char* name) {
  QEL* q = S();
  const int n = DeformableBuildCheck(env, wo, name);
  if (n < 0) return -1;
  Clone& k = q->Clones[c];
  if (q->World[wo]->nKeys != 0 || k.PivotsMode) return -1;
  k.PivotsMode = 1;
  k.ShaderIndex = k.ShadowShaderIndex = -1;
  CMatrix M;
  M.Id();
  M.Scaling(k.Scale);
  M.RotationDegre(k.Rotation);
  const CMatrix SR = M;
  M.Translation(k.Position);
  CTree* tree = q->WorldTrees[wo];
  // The pose comes from the tree of the clone's own object.
  if (k.Source >= 0 && k.Source < q->nbWorld && k.Source < SCENE_OBJECTS && q->WorldTrees[k.Source]) {
    q->WorldTrees[k.Source]->InterpolateKeys(k.Key1, k.Key2, k.Interpolation);
    q->WorldTrees[k.Source]->MatrixPalette();
  }
  delete[] k.Pivots;
  k.Pivots = new CMatrix[n > 0 ? n : 1];
  for (int i = 0; i < (n > 0 ? n : 1); ++i) k.Pivots[i].Id();
  q->clonePivotsLength[c] = n > 0 ? n : 1;
  DeformableTable& t = ScriptDeformables(q);
  if (n <= 0) return t.count - 1;
  if (tree->MatrixCount < n) tree->MatrixPalette();
  for (int i = 0; i < n && i < tree->MatrixCount; ++i) k.Pivots[i] = tree->Matrices[i];
  const int first = DeformableSpheres(env, wo, n, M, SR, true);
  k.DeformablePivot = (short)first;
  DeformableEntry& d = t.entries[t.count];
  d.FirstBody = first;
  d.EndBody = first + n;
  // The world object's own deformable keeps the number its mapping reads.
  if (tree->Mapping < 0) t.world[wo] = t.count;
  d.Environment = env;
  d.WorldObject = wo;
  d.Rotation.Init(0, 0, 0);
  d.FirstJoint = q->PhysicEnvironments[env]->nbBaseJoints;
  DeformableJoints(env, tree, first);
  d.EndJoint = q->PhysicEnvironments[env]->nbBaseJoints;
  k.Deformable = (short)t.count;
  ++t.count;
  ScriptAddedBoxes(q, first);
  CloneMappingTree(c);
  return t.count - 1;
}

namespace {

int Build(Variable* args, float spring, bool fixed, const char* name) {
  if (!Record(ArgInt(args, 0), name)) return -1;
  JointsNodeSpring = spring;
  JointsNodeUpFixed = fixed ? 1 : 0;
  return CloneDeformable(ArgInt(args, 0), ArgInt(args, 1), ArgInt(args, 2), name);
}

int Push(Variable* args, bool local, const char* name) {
  Clone* c = Record(ArgInt(args, 0), name);
  if (!c) return -1;
  const float* g = local ? ArgVector(args, 4, name) : nullptr;
  if (local && !g) return -1;
  if (const DeformableEntry* d = Of(*c)) {
    const CVector G = g ? CVector{g[0], g[1], g[2]} : CVector{0, 0, 0};
    DeformablePush(*d, CVector{ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)}, g ? &G : nullptr);
  }
  return 0;
}

}  // namespace

int script_set_wo_clone_deformable(Variable* args) { return Build(args, -1.0f, false, "setCloneDeformable"); }
int script_set_wo_clone_deformable_spring(Variable* args) {
  return Build(args, ArgFloat(args, 3), false, "setCloneDeformableSpring");
}
int script_set_wo_clone_deformable_fixup(Variable* args) {
  return Build(args, -1.0f, true, "setCloneDeformableFixedUp");
}
int script_set_wo_clone_deformable_fixup_spring(Variable* args) {
  return Build(args, ArgFloat(args, 3), true, "setCloneDeformableSpringFixedUp");
}
int script_set_wo_clone_deformable_s(Variable* args) {
  return Build(args, -1.0f, false, "setCloneDeformableSmooth");
}

int script_get_clone_deformable_pivot(Variable* args) {
  Clone* c = Record(ArgInt(args, 0), "getCloneDeformablePivot");
  return c ? c->DeformablePivot + ArgInt(args, 1) : -1;
}

int script_set_matrix_clone_deformable(Variable* args) {
  if (!Record(ArgInt(args, 0), "setCloneDeformableMatrix")) return -1;
  CloneMappingTree(ArgInt(args, 0));
  return 0;
}

int script_set_force_clone_deformable(Variable* args) { return Push(args, false, "setCloneDeformableForce"); }
int script_set_forcelocal_clone_deformable(Variable* args) {
  return Push(args, true, "setCloneDeformableForceLocal");
}
