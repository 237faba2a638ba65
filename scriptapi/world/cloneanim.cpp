#include "scriptapi/world/cloneanim.h"

#include <string.h>  // Required for: memcpy()

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "scene/sceneplacement.h"
#include "scriptapi/builtin.h"
#include "scriptapi/world/clones.h"

namespace {

enum { kWorldTree = 0, kAdded = 2, kAddedMorph = 3 };

// Clamped to 0 ... 1; not a number gives 0.
float Unit(float t) { return t > 1 ? 1.0f : t > 0 ? t : 0.0f; }

// The immediate pose of the shared tree: plain world-object clones only.
int Pose(int c, const char* name) {
  QEL& q = *ActualScene;
  const Clone& k = q.Clones[c];
  if (k.CloneKind != kWorldTree) return 0;
  if (!WorldIndexOk(&q, k.Source, name)) return 0;
  q.CloneAnimWoInterpolateTree(c, k.Source);
  return 0;
}

int SetAnim(Variable* args, const char* name) {
  const int c = ArgInt(args, 0);
  Clone* k = ScriptClone(c, name);
  if (!k) return -1;
  k->Key1 = static_cast<short>(ArgInt(args, 1));
  k->Key2 = static_cast<short>(ArgInt(args, 2));
  k->Interpolation = Unit(ArgFloat(args, 3));
  k->TwoAnimations = 0;
  return Pose(c, name);
}

// The tree of the clone's world object, or null: an added object's clone
// (0, no message), a bad world object (its message, 0) or no tree (0).
CTree* PivotTree(const Clone& k, const char* name) {
  if (k.CloneKind == kAdded || k.CloneKind == kAddedMorph) return nullptr;
  if (!WorldIndexOk(ActualScene, k.Source, name)) return nullptr;
  CTree* tree = ActualScene->WorldTrees[k.Source];
  return tree && tree->Root ? tree : nullptr;
}

CNode* Bone(CTree* tree, int id) {
  CNode* node = nullptr;
  tree->GetNodeById(tree->Root, &node, id);
  return node;
}

// Bone np of the clone's tree set or added to, and the tree's palette copied into the clone.
int EditPivot(Variable* args, CVector CNode::*field, bool add, const char* name) {
  const int c = ArgInt(args, 0);
  Clone* k = ScriptCloneSlot(c, name);
  if (!k) return -1;
  const float* v = ArgVector(args, 2, name);
  if (!v) return -1;
  CTree* tree = PivotTree(*k, name);
  if (!tree) return 0;
  k->PivotsMode = 2;
  int n = 0;
  tree->GetNbEntries(tree->Root, &n);
  CNode* bone = Bone(tree, ArgInt(args, 1));
  if (!bone) return 0;
  const CVector value{v[0], v[1], v[2]};
  bone->*field = add ? bone->*field + value : value;
  tree->MatrixPalette();
  CloneEnsurePalette(k, c, n);
  const int copied = n < tree->MatrixCount ? n : tree->MatrixCount;
  if (tree->Matrices && copied > 0) memcpy(k->Pivots, tree->Matrices, sizeof(CMatrix) * copied);
  return 0;
}

int ReadPivot(Variable* args, CVector CNode::*field, const char* name) {
  Clone* k = ScriptCloneSlot(ArgInt(args, 0), name);
  if (!k) return -1;
  float* v = ArgVector(args, 2, name);
  if (!v) return -1;
  CTree* tree = PivotTree(*k, name);
  if (!tree) return 0;
  if (const CNode* bone = Bone(tree, ArgInt(args, 1))) {
    const CVector& p = bone->*field;
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
  }
  return 0;
}

// The clone being drawn, or null with the Overbounds message.
const Clone* Actual(const char* name) {
  if (!ActualScene) {
    ScriptRefuseOverbounds(name, -1, 0);
    return nullptr;
  }
  return ScriptClone(ActualScene->actualCloneIndex, name);
}

// The clone's position, then the placement.
CMatrix Frame(const Clone& k) {
  CMatrix f;
  f.Id();
  f.Translation(k.Position);
  f.Mul(ScenePlacement(*ActualScene));
  return f;
}

// res = F^-1 . m . F for the clone's frame F.
void IntoFrame(const Clone& k, const CMatrix& m, float* res) {
  const CMatrix f = Frame(k);
  CMatrix r = f.Inverse4x4();
  r.Mul(m);
  r.Mul(f);
  ScriptMatrixFromCMatrix(res, r);
}

// The two matrix arguments, or false (refused).
bool Matrices(Variable* args, const char* name, CMatrix* mul, float** res) {
  const float* m = ArgMatrix(args, 0, name);
  *res = m ? ArgMatrix(args, 1, name) : nullptr;
  if (!*res) return false;
  CMatrixFromScriptMatrix(mul, m);
  return true;
}

}  // namespace

void CloneEnsurePalette(Clone* k, int c, int n) {
  int& length = ActualScene->clonePivotsLength[c];
  if (k->Pivots && length >= n) return;
  const int kept = k->Pivots ? length : 0;
  CMatrix* grown = new CMatrix[n];
  for (int j = 0; j < n; ++j) grown[j].Id();
  if (kept > 0) memcpy(grown, k->Pivots, sizeof(CMatrix) * kept);
  delete[] k->Pivots;
  k->Pivots = grown;
  length = n;
}

int script_set_clone_anim(Variable* args) { return SetAnim(args, "setCloneAnim"); }

int script_set_clone_anim_plus(Variable* args) {
  const char* name = "setCloneAnimPlus";
  const int c = ArgInt(args, 0);
  if (!ScriptClone(c, name)) return -1;
  const float* eul = ArgVector(args, 5, name);
  if (!eul) return -1;
  SetAnim(args, name);
  const Clone& k = ActualScene->Clones[c];
  if (k.CloneKind != kWorldTree || k.Source < 0 || k.Source >= ActualScene->nbWorld || k.Source >= SCENE_OBJECTS)
    return 0;
  CTree* tree = ActualScene->WorldTrees[k.Source];
  if (!tree || !tree->Root) return 0;
  if (CNode* bone = Bone(tree, ArgInt(args, 4))) bone->Euler += CVector{eul[0], eul[1], eul[2]};
  return 0;
}

int script_set_clone_anim_two(Variable* args) {
  const char* name = "setCloneAnimTwo";
  const int c = ArgInt(args, 0);
  Clone* k = ScriptClone(c, name);
  if (!k) return -1;
  k->Key1 = static_cast<short>(ArgInt(args, 1));
  k->Key2 = static_cast<short>(ArgInt(args, 2));
  k->FirstInterpolation = Unit(ArgFloat(args, 3));
  k->SecondKey1 = static_cast<short>(ArgInt(args, 4));
  k->SecondKey2 = static_cast<short>(ArgInt(args, 5));
  k->SecondInterpolation = Unit(ArgFloat(args, 6));
  k->Interpolation = Unit(ArgFloat(args, 7));
  k->TwoAnimations = 1;
  return Pose(c, name);
}

int script_get_clone_anim_get_key1(Variable* args) {
  const Clone* k = ScriptClone(ArgInt(args, 0), "getCloneKey1");
  return k ? k->Key1 : -1;
}

int script_get_clone_anim_get_key2(Variable* args) {
  const Clone* k = ScriptClone(ArgInt(args, 0), "getCloneKey2");
  return k ? k->Key2 : -1;
}

float script_get_clone_anim_get_t(Variable* args) {
  const Clone* k = ScriptClone(ArgInt(args, 0), "getCloneInterpolate");
  return k ? k->Interpolation : -1.0f;
}

int script_set_clone_pivot_eulers(Variable* args) {
  return EditPivot(args, &CNode::Euler, false, "setClonePivotEulers");
}

int script_add_clone_pivot_eulers(Variable* args) {
  return EditPivot(args, &CNode::Euler, true, "addClonePivotEulers");
}

int script_set_clone_pivot_trans(Variable* args) {
  return EditPivot(args, &CNode::Translate, false, "setClonePivotTranslate");
}

int script_add_clone_pivot_trans(Variable* args) {
  return EditPivot(args, &CNode::Translate, true, "addClonePivotTranslate");
}

int script_get_clone_pivot_eulers(Variable* args) { return ReadPivot(args, &CNode::Euler, "getClonePivotEulers"); }

int script_get_clone_pivot_trans(Variable* args) {
  return ReadPivot(args, &CNode::Translate, "getClonePivotTranslate");
}

int script_get_clone_nb_pivot(Variable* args) {
  const Clone* k = ScriptCloneSlot(ArgInt(args, 0), "getCloneNbPivots");
  if (!k) return -1;
  const QEL& q = *ActualScene;
  if (k->CloneKind != kWorldTree || k->Source < 0 || k->Source >= q.nbWorld || k->Source >= SCENE_OBJECTS) return 0;
  CTree* tree = q.WorldTrees[k->Source];
  if (!tree || !tree->Root) return 0;
  int n = 0;
  tree->GetNbEntries(tree->Root, &n);
  return n;
}

int script_alter_world_matrix(Variable* args) {
  const char* name = "alterCloneWorldMatrix";
  const Clone* k = Actual(name);
  if (!k) return -1;
  CMatrix mul;
  float* res = nullptr;
  if (!Matrices(args, name, &mul, &res)) return -1;
  CMatrix w;
  w.Id();
  w.Scaling(k->Scale);
  w.RotationDegre(k->Rotation);
  w.Mul(mul);
  CMatrix t;
  t.Id();
  t.Translation(k->Position);
  w.Mul(t);
  w.Mul(ScenePlacement(*ActualScene));
  ScriptMatrixFromCMatrix(res, w);
  return 0;
}

int script_alter_world_matrix_palette(Variable* args) {
  const char* name = "alterCloneWorldPaletteMatrix";
  const Clone* k = Actual(name);
  if (!k) return -1;
  CMatrix mul;
  float* res = nullptr;
  if (!Matrices(args, name, &mul, &res)) return -1;
  IntoFrame(*k, mul, res);
  return 0;
}

int script_alter_world_matrix_palette2(Variable* args) {
  const char* name = "alterCloneWorldPaletteMatrixInterpole";
  const Clone* k = Actual(name);
  if (!k) return -1;
  CMatrix mul;
  float* res = nullptr;
  if (!Matrices(args, name, &mul, &res)) return -1;
  CQuaternion id, target, q;
  id.Id();
  target.From(mul);
  q.Slerp(&id, &target, ArgFloat(args, 2));
  IntoFrame(*k, q.Transform(), res);
  return 0;
}
