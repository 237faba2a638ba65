#include "scriptapi/world/animkeys.h"

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_render.h"
#include "scriptapi/world/worldhooks.h"

namespace {

enum { kKeyStart = -100, kKeyEnd = -101, kKeyMid = -102 };

QEL* Acting() { return ActualScene ? ActualScene : &Scene; }

// Key k of record a, the special keys resolved; false, with the Overbounds
// message (against the key count, 0 without key arrays), outside 0 to
// nbFrames (and within the table of hold marks).
bool KeyOk(const anim_class* a, int* k, const char* name) {
  const bool keyed = a && a->allocated && a->nbFrames >= 0;
  const int last = keyed ? (a->nbFrames < ANIM_SLOTS - 1 ? a->nbFrames : ANIM_SLOTS - 1) : -1;
  if (keyed) {
    if (*k == kKeyStart) *k = 0;
    if (*k == kKeyEnd) *k = last;
    if (*k == kKeyMid) *k = last / 2;
    if (*k >= 0 && *k <= last) return true;
  }
  ScriptRefuseOverbounds(name, *k, last + 1);
  return false;
}

void Put(float* v, const CVector& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

CVector At(const Variable* args, int i) {
  return CVector{ArgFloat(args, i), ArgFloat(args, i + 1), ArgFloat(args, i + 2)};
}

// The key entry of object n's table on Anim, or null (refused): the object
// against the acting scene's table, then the key, then the array itself.
template <class T>
T* ObjectKey(T** table, bool world, int n, int* k, const char* name) {
  if (!(world ? WorldIndexOk(Acting(), n, name) : AddedIndexOk(Acting(), n, name))) return nullptr;
  if (!KeyOk(&Anim, k, name)) return nullptr;
  if (!table[n]) {
    ScriptRefuseOverbounds(name, *k, 0);
    return nullptr;
  }
  return &table[n][*k];
}

int SetObject(Variable* args, CVector** table, bool world, const char* name) {
  int k = ArgInt(args, 0);
  CVector* key = ObjectKey(table, world, ArgInt(args, 1), &k, name);
  if (!key) return 0;
  Anim.tags[k] = 1;
  *key = At(args, 2);
  return 0;
}

int SetNumber(Variable* args, float** table, bool world, const char* name) {
  int k = ArgInt(args, 0);
  float* key = ObjectKey(table, world, ArgInt(args, 1), &k, name);
  if (!key) return 0;
  Anim.tags[k] = 1;
  *key = (float)ArgInt(args, 2);
  return 0;
}

int GetObject(Variable* args, CVector** table, bool world, const char* name) {
  int k = ArgInt(args, 0);
  const CVector* key = ObjectKey(table, world, ArgInt(args, 1), &k, name);
  if (!key) return 0;
  float* v = ArgVector(args, 2, name);
  if (!v) return 0;
  Put(v, *key);
  return 0;
}

// Camera or target at key: marked, the camera offset at the key cleared.
int SetView(Variable* args, CVector* table, const char* name) {
  int k = ArgInt(args, 0);
  if (!KeyOk(&Anim, &k, name)) return 0;
  if (!table || !Anim.decalKeys) {
    ScriptRefuseOverbounds(name, k, 0);
    return 0;
  }
  Anim.tags[k] = 1;
  table[k] = At(args, 1);
  Anim.decalKeys[k] = CVector{0, 0, 0};
  return 0;
}

int GetView(Variable* args, const CVector* table, const char* name) {
  int k = ArgInt(args, 0);
  if (!KeyOk(&Anim, &k, name)) return 0;
  if (!table) {
    ScriptRefuseOverbounds(name, k, 0);
    return 0;
  }
  float* v = ArgVector(args, 1, name);
  if (v) Put(v, table[k]);
  return 0;
}

// The acting scene's stored key of object n (args: n, key, res), or null
// (refused): the object, then the key, then the array itself.
template <class T>
const T* StoredKey(Variable* args, T* (anim_class::*table)[ANIM_SLOTS], bool world, const char* name) {
  QEL* q = Acting();
  const int n = ArgInt(args, 0);
  if (!(world ? WorldIndexOk(q, n, name) : AddedIndexOk(q, n, name))) return nullptr;
  int k = ArgInt(args, 1);
  if (!KeyOk(q->anim, &k, name)) return nullptr;
  const T* keys = (q->anim->*table)[n];
  if (!keys) {
    ScriptRefuseOverbounds(name, k, 0);
    return nullptr;
  }
  return &keys[k];
}

int StoredValue(Variable* args, CVector* (anim_class::*table)[ANIM_SLOTS], bool world, const char* name) {
  const CVector* key = StoredKey(args, table, world, name);
  if (!key) return 0;
  float* res = ArgVector(args, 2, name);
  if (res) Put(res, *key);
  return 0;
}

// The current matrix of object n: its translation, or its Euler angles.
int CurrentMatrix(Variable* args, bool world, bool position, const char* name) {
  const int n = ArgInt(args, 0);
  const CObject3D* o = world ? ScriptWorldObject(n, name) : ScriptAddedObject(n, name);
  if (!o) return 0;
  float* res = ArgVector(args, 2, name);
  if (!res) return 0;
  if (position) {
    Put(res, o->M.Translation());
  } else {
    o->M.EulersDegrees(&res[0], &res[1], &res[2]);
  }
  return 0;
}

// Both keys of the acting scene's record resolved, or false (refused).
bool KeyPair(Variable* args, int first, int* k1, int* k2, const char* name) {
  const anim_class* a = Acting()->anim;
  *k1 = ArgInt(args, first);
  *k2 = ArgInt(args, first + 1);
  return KeyOk(a, k1, name) && KeyOk(a, k2, name);
}

// Object n of the acting scene between its keys k1 and k2 at t (args: n, k1,
// k2, t) by the play's interpolation; unset, nothing moves.
int PlaceObject(Variable* args, bool world, void (*place)(QEL*, anim_class*, int, int, int, float),
                const char* name) {
  const int n = ArgInt(args, 0);
  QEL* q = Acting();
  int k1 = 0, k2 = 0;
  if (!(world ? WorldIndexOk(q, n, name) : AddedIndexOk(q, n, name)) || !KeyPair(args, 1, &k1, &k2, name)) return 0;
  if (place) place(q, q->anim, n, k1, k2, ArgFloat(args, 3));
  return 0;
}

// World object wo's bone tree, or null: the object refused (0) or no tree (-1).
CTree* TreeOf(int wo, const char* name, int* result) {
  *result = 0;
  if (!ScriptWorldObject(wo, name)) return nullptr;
  CTree* t = Acting()->WorldTrees[wo];
  if (t && t->Root) return t;
  ScriptRefuse(name, kScriptNotBonesTree);
  *result = -1;
  return nullptr;
}

bool BoneKey(int k, const char* name) {
  if (k >= 0 && k < NODE_KEYS) return true;
  ScriptRefuseOverbounds(name, k, NODE_KEYS);
  return false;
}

CNode* Bone(CTree* t, int id) {
  CNode* node = nullptr;
  t->GetNodeById(t->Root, &node, id);
  return node;
}

enum Edit { kSet, kAdd, kGet };

// Bone np of world object N's tree: its field set, added to or read.
int EditBone(Variable* args, CVector CNode::*field, Edit edit, const char* name) {
  int result = 0;
  CTree* t = TreeOf(ArgInt(args, 0), name, &result);
  if (!t) return result;
  float* v = ArgVector(args, 2, name);
  if (!v) return -1;
  CNode* bone = Bone(t, ArgInt(args, 1));
  if (!bone) return 0;
  const CVector value{v[0], v[1], v[2]};
  if (edit == kGet)
    Put(v, bone->*field);
  else
    bone->*field = edit == kAdd ? bone->*field + value : value;
  return 0;
}

}  // namespace

int script_get_nbframes(Variable*) { return Anim.nbFrames; }

int script_set_keys(Variable* args) { return SetNumber(args, Anim.morphKeys, true, "setAnimBonesKey"); }

int script_set_keysadd(Variable* args) { return SetNumber(args, Anim.morphAddedKeys, false, "setAnimMorphKey"); }

int script_set_positions(Variable* args) { return SetObject(args, Anim.positionKeys, true, "setAnimPositions"); }

int script_set_rotations(Variable* args) { return SetObject(args, Anim.rotationKeys, true, "setAnimRotations"); }

int script_set_positionsadd(Variable* args) {
  return SetObject(args, Anim.positionAddedKeys, false, "setAnimPositionsAdded");
}

int script_set_rotationsadd(Variable* args) {
  return SetObject(args, Anim.rotationAddedKeys, false, "setAnimRotationsAdded");
}

int script_set_camera(Variable* args) { return SetView(args, Anim.cameraKeys, "setAnimCamera"); }

int script_set_target(Variable* args) { return SetView(args, Anim.targetKeys, "setAnimTarget"); }

int script_set_zoom(Variable* args) {
  const char* name = "setAnimZoom";
  int k = ArgInt(args, 0);
  if (!KeyOk(&Anim, &k, name)) return 0;
  if (!Anim.zoomKeys || !Anim.decalKeys) {
    ScriptRefuseOverbounds(name, k, 0);
    return 0;
  }
  Anim.tags[k] = 1;
  Anim.zoomKeys[k] = ArgFloat(args, 1);
  Anim.decalKeys[k] = CVector{0, 0, 0};
  return 0;
}

int script_get_positions(Variable* args) { return GetObject(args, Anim.positionKeys, true, "getAnimPositions"); }

int script_get_rotations(Variable* args) { return GetObject(args, Anim.rotationKeys, true, "getAnimRotations"); }

int script_get_positionsadd(Variable* args) {
  return GetObject(args, Anim.positionAddedKeys, false, "getAnimPositionsAdded");
}

int script_get_rotationsadd(Variable* args) {
  return GetObject(args, Anim.rotationAddedKeys, false, "getAnimRotationsAdded");
}

int script_get_anim_camera(Variable* args) { return GetView(args, Anim.cameraKeys, "getAnimCamera"); }

int script_get_anim_target(Variable* args) { return GetView(args, Anim.targetKeys, "getAnimTarget"); }

int script_values_pos_anim_wo(Variable* args) {
  return StoredValue(args, &anim_class::positionKeys, true, "positionAnimWorldObject");
}

int script_values_rot_anim_wo(Variable* args) {
  return StoredValue(args, &anim_class::rotationKeys, true, "rotationAnimWorldObject");
}

int script_values_pos_anim_add(Variable* args) {
  return StoredValue(args, &anim_class::positionAddedKeys, false, "positionAnimWorldObjectAdded");
}

int script_values_rot_anim_add(Variable* args) {
  return StoredValue(args, &anim_class::rotationAddedKeys, false, "rotationAnimWorldObjectAdded");
}

int script_values_ori_anim_add(Variable* args) {
  const char* name = "orientationAnimWorldObjectAdded";
  const CVector* r = StoredKey(args, &anim_class::rotationAddedKeys, false, name);
  const CQuaternion* q = r ? StoredKey(args, &anim_class::quaternionKeys, false, name) : nullptr;
  if (!q) return 0;
  float* res = ArgVector(args, 2, name);
  if (!res) return 0;
  CMatrix m;
  m.Id();
  m.RotationDegre(*r);
  m.Mul(QuaternionMatrix(*q));
  m.EulersDegrees(&res[0], &res[1], &res[2]);
  return 0;
}

int script_values_pos_M_anim_wo(Variable* args) {
  return CurrentMatrix(args, true, true, "positionMatrixAnimWorldObject");
}

int script_values_pos_M_anim_add(Variable* args) {
  return CurrentMatrix(args, false, true, "positionMatrixAnimWorldObjectAdded");
}

int script_values_or_M_anim_wo(Variable* args) {
  return CurrentMatrix(args, true, false, "orientationMatrixAnimWorldObject");
}

int script_values_or_M_anim_add(Variable* args) {
  return CurrentMatrix(args, false, false, "orientationMatrixAnimWorldObjectAdded");
}

int script_interpol_anim_cam(Variable* args) {
  int k1 = 0, k2 = 0;
  if (!KeyPair(args, 0, &k1, &k2, "interpolationAnimCamera")) return 0;
  QEL* q = Acting();
  if (SCRIPT_WORLD_HOOKS.InterpolateCamera) SCRIPT_WORLD_HOOKS.InterpolateCamera(q, q->anim, k1, k2, ArgFloat(args, 2));
  return 0;
}

int script_interpol_anim_wo(Variable* args) {
  return PlaceObject(args, true, SCRIPT_WORLD_HOOKS.InterpolateWorld, "interpolationAnimWorldObject");
}

int script_interpol_anim_add(Variable* args) {
  return PlaceObject(args, false, SCRIPT_WORLD_HOOKS.InterpolateAdded, "interpolationAnimWorldObjectAdded");
}

int script_animblobal_coo(Variable* args) {
  GlobalCoo = At(args, 0);
  return 0;
}

int script_animblobal_rot(Variable* args) {
  GlobalRot = At(args, 0);
  return 0;
}

int script_activate_anim(Variable* args) {
  Acting()->animDisabled = ArgInt(args, 0) == 0 ? 1 : 0;
  return 0;
}

int script_set_world_bones(Variable* args) {
  const char* name = "setWorldBones";
  int result = 0;
  CTree* t = TreeOf(ArgInt(args, 0), name, &result);
  if (!t) return result;
  const int k1 = ArgInt(args, 1), k2 = ArgInt(args, 2);
  if (!BoneKey(k1, name) || !BoneKey(k2, name)) return -1;
  t->InterpolateKeys(k1, k2, ArgFloat(args, 3));
  return 0;
}

int script_set_world_bones_two(Variable* args) {
  const char* name = "setWorldBonesTwo";
  int result = 0;
  CTree* t = TreeOf(ArgInt(args, 0), name, &result);
  if (!t) return result;
  const int a1 = ArgInt(args, 1), a2 = ArgInt(args, 2), b1 = ArgInt(args, 4), b2 = ArgInt(args, 5);
  for (int k : {a1, a2, b1, b2})
    if (!BoneKey(k, name)) return -1;
  t->InterpolateKeysTwoAnim(a1, a2, ArgFloat(args, 3), b1, b2, ArgFloat(args, 6), ArgFloat(args, 7));
  return 0;
}

int script_set_alteration_bones(Variable* args) {
  int result = 0;
  CTree* t = TreeOf(ArgInt(args, 0), "setAlterationBones", &result);
  if (!t) return result;
  const int node = ArgInt(args, 1);
  int count = 0;
  t->GetNbEntries(t->Root, &count);
  if (node < 0 || node >= count) return 0;
  CNode* bone = Bone(t, node);
  if (!bone) return 0;
  bone->AlterationAmplitude = At(args, 2);
  const int modulo = ArgInt(args, 5);
  bone->AlterationPeriod = modulo > 0 ? modulo : 1;
  return 0;
}

int script_set_world_bones_pivot_eulers(Variable* args) {
  return EditBone(args, &CNode::Euler, kSet, "setWorldBonesEulers");
}

int script_add_world_bones_pivot_eulers(Variable* args) {
  return EditBone(args, &CNode::Euler, kAdd, "addWorldBonesEulers");
}

int script_get_world_bones_pivot_eulers(Variable* args) {
  return EditBone(args, &CNode::Euler, kGet, "getWorldBonesEulers");
}

int script_set_world_bones_pivot_trans(Variable* args) {
  return EditBone(args, &CNode::Translate, kSet, "setWorldBonesTranslate");
}

int script_add_world_bones_pivot_trans(Variable* args) {
  return EditBone(args, &CNode::Translate, kAdd, "addWorldBonesTranslate");
}

int script_get_world_bones_pivot_trans(Variable* args) {
  return EditBone(args, &CNode::Translate, kGet, "getWorldBonesTranslate");
}

int script_set_added_morph(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ScriptAddedObject(n, "setAddedMorph")) return 0;
  DoMorphAdded(Acting(), n, ArgInt(args, 1), ArgInt(args, 2), ArgFloat(args, 3));
  if (Acting() == &Scene && SCRIPT_WORLD_HOOKS.ScriptMorphed) SCRIPT_WORLD_HOOKS.ScriptMorphed(n);
  return 0;
}
