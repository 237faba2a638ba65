#include "scriptapi/objects/bones.h"

#include <string.h>  // Required for: strcmp()

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/inversecinematic.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/objects/bonechain.h"

namespace {

// What a query found: the object, its tree (posed when keys were given), and
// the record it writes into.
struct Query {
  CObject3D* object = nullptr;
  CTree* tree = nullptr;
  float* out = nullptr;
};

// The object wo (argument 0) and its tree; the output record (argument out,
// of bytes) checked; posed between the keys at argument keys (k1, k2, t) when
// keys >= 0. False when refused or without a tree.
bool Begin(Variable* args, int keys, int out, int bytes, const char* name, Query* q) {
  const int wo = ArgInt(args, 0);
  q->object = ScriptWorldObject(wo, name);
  if (!q->object) return false;
  if (out >= 0 && !(q->out = ArgData(args, out, bytes, name))) return false;
  if (keys >= 0 && !ScriptBoneKeysOk(ArgInt(args, keys), ArgInt(args, keys + 1), name)) return false;
  q->tree = ScriptWorldTree(wo, name);
  if (!q->tree) return false;
  if (keys >= 0) q->tree->InterpolateKeys(ArgInt(args, keys), ArgInt(args, keys + 1), ArgFloat(args, keys + 2));
  return true;
}

// The pivot's posed position (world space when world is set).
int PivotPosition(Variable* args, int keys, bool world, const char* name) {
  Query q;
  const int out = keys >= 0 ? 5 : 2;
  if (!Begin(args, keys, out, SCRIPT_VECTOR_BYTES, name, &q)) return 0;
  CNode* node = ScriptNodeOf(q.tree, ArgInt(args, 1), ScriptNodeCount(q.tree));
  if (!node || !ScriptChain(q.tree, node)) return 0;
  ScriptPut(q.out, world ? positions[0] * q.object->M : positions[0]);
  return 0;
}

int OwnEuler(Variable* args, int keys, const char* name) {
  Query q;
  const int out = keys >= 0 ? 5 : 2;
  if (!Begin(args, keys, out, SCRIPT_VECTOR_BYTES, name, &q)) return 0;
  const CNode* node = ScriptNodeOf(q.tree, ArgInt(args, 1), ScriptNodeCount(q.tree));
  if (node) ScriptPut(q.out, node->Euler);
  return 0;
}

// The largest posed y (height) or x x + z z (reach) of the object's vertices.
float Posed(Variable* args, bool reach, const char* name) {
  Query q;
  if (!Begin(args, 1, -1, 0, name, &q)) return 0.0f;
  q.tree->MatrixPalette();
  float best = reach ? 0.0f : -10000.0f;
  for (int i = 0; i < q.object->nVertices; i++) {
    const CVector p = ScriptPosedVertex(q.object, q.tree, i);
    const float v = reach ? p.x * p.x + p.z * p.z : p.y;
    if (v > best) best = v;
  }
  return best;
}

}  // namespace

int script_get_local_xyz_bones(Variable* a) { return PivotPosition(a, -1, false, "getLocalXYZPivotBonesTree"); }
int script_get_xyz_bones(Variable* a) { return PivotPosition(a, -1, true, "getXYZPivotBonesTree"); }
int script_get_local_apply_xyz_bones(Variable* a) {
  return PivotPosition(a, 2, false, "getLocalApplyXYZPivotBonesTree");
}
int script_get_xyz_bones_tree(Variable* a) { return PivotPosition(a, 2, true, "getPositionPivotBonesObjTree"); }

int script_get_rxyz_bones(Variable* a) { return OwnEuler(a, -1, "getEulersPivotBonesTree"); }
int script_get_local_rxyz_bones(Variable* a) { return OwnEuler(a, -1, "getLocalEulersPivotBonesTree"); }
int script_get_local_apply_rxyz_bones(Variable* a) { return OwnEuler(a, 2, "getLocalApplyEulersPivotBonesTree"); }

int script_get_local_orientation_eulers_bones(Variable* a) {
  Query q;
  if (!Begin(a, 2, 5, SCRIPT_VECTOR_BYTES, "getRotationEulersPivotBonesObjTree", &q)) return 0;
  const int count = ScriptNodeCount(q.tree);
  CMatrix id;
  id.Id();
  if (!q.tree->GrowMatrices(count)) return 0;
  q.tree->CalcMatrix(id, q.tree->Root);
  CMatrix palette;
  if (!ScriptNodeOf(q.tree, ArgInt(a, 1), count) || !ScriptPalette(q.tree, ArgInt(a, 1), &palette)) return 0;
  ScriptPut(q.out, ScriptEulerDegrees(palette * q.object->M));
  return 0;
}

int script_get_local_orientation_bones(Variable* a) {
  Query q;
  if (!Begin(a, 2, 5, SCRIPT_VECTOR_BYTES, "getLocalOrientationPivotBonesTree", &q)) return 0;
  CNode* node = ScriptNodeOf(q.tree, ArgInt(a, 1), ScriptNodeCount(q.tree));
  if (!node || !ScriptChain(q.tree, node)) return 0;
  ScriptPut(q.out, ScriptTurn(ScriptChainDirection(), q.object->M));
  return 0;
}

int script_get_local_matrix_bones(Variable* a) {
  Query q;
  if (!Begin(a, 2, 5, SCRIPT_MATRIX_BYTES, "getLocalMatrixPivotBonesTree", &q)) return 0;
  CNode* node = ScriptNodeOf(q.tree, ArgInt(a, 1), ScriptNodeCount(q.tree));
  if (!node || !ScriptChain(q.tree, node)) return 0;
  ScriptMatrixFromCMatrix(q.out, Ms[0] * q.object->M);
  return 0;
}

float script_get_local_distance_to_ground_bones(Variable* a) {
  return Posed(a, false, "getDistanceToGroundBonesTree");
}
float script_get_local_radius_bones(Variable* a) { return Posed(a, true, "getHorizontalRadiusBonesTree"); }

int script_world_get_numbone_by_name(Variable* a) {
  const char* name = "getWOTreeIndexBoneByName";
  if (!ScriptWorldObject(ArgInt(a, 0), name)) return 0;
  CTree* tree = ScriptWorldTree(ArgInt(a, 0), name);
  if (!tree) return -1;
  const char* wanted = ArgText(a, 1);
  const int count = ScriptNodeCount(tree);
  for (int id = 0; id < count; id++) {
    const CNode* node = ScriptNodeOf(tree, id, count);
    if (node && strcmp(node->Name, wanted) == 0) return id;
  }
  return -1;
}
