#include "scriptapi/objects/clonebones.h"

#include <string.h>  // Required for: strcmp()

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/inversecinematic.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/objects/bonechain.h"

namespace {

// The clone of argument 0, or null with the Overbounds message (the clone
// count) for an index outside the table.
Clone* CloneOf(Variable* args, const char* name) {
  QEL* q = ActualScene;
  const int count = q ? (q->nbClones < SCENE_CLONES ? q->nbClones : SCENE_CLONES) : 0;
  const int c = ArgInt(args, 0);
  if (c < 0 || c >= count) {
    ScriptRefuseOverbounds(name, c, count);
    return nullptr;
  }
  return &q->Clones[c];
}

bool SourceOk(const Clone& c) { return c.Source >= 0 && c.Source < ActualScene->nbWorld && c.Source < SCENE_OBJECTS; }

CMatrix Srt(const Clone& c) {
  CMatrix m;
  m.Id();
  m.Scaling(c.Scale);
  m.RotationDegre(c.Rotation);
  m.Translation(c.Position);
  return m;
}

CMatrix Rt(const Clone& c) {
  CMatrix m;
  m.Id();
  m.RotationDegre(c.Rotation);
  m.Translation(c.Position);
  return m;
}

// Poses the tree as the clone is animated; false (not posed) when a key the
// clone holds lies outside the key frames.
bool PoseAsClone(CTree* tree, const Clone& c, const char* name) {
  if (c.TwoAnimations) {
    if (!ScriptBoneKeysOk(c.Key1, c.Key2, name) || !ScriptBoneKeysOk(c.SecondKey1, c.SecondKey2, name)) return false;
    tree->InterpolateKeysTwoAnim(c.Key1, c.Key2, c.FirstInterpolation, c.SecondKey1, c.SecondKey2,
                                 c.SecondInterpolation, c.Interpolation);
    return true;
  }
  if (!ScriptBoneKeysOk(c.Key1, c.Key2, name)) return false;
  tree->InterpolateKeys(c.Key1, c.Key2, c.Interpolation);
  return true;
}

// What a clone query found: the clone, its source's tree, the output records.
struct Query {
  Clone* clone = nullptr;
  CObject3D* source = nullptr;
  CTree* tree = nullptr;
  float* out[2] = {nullptr, nullptr};
};

// The clone, its output records (arguments out0 and out1, of bytes; -1 for
// none), its source (the world table's message when it has none) and its
// tree, posed when pose is set. False when refused or without a tree.
bool Begin(Variable* args, int out0, int out1, int bytes, bool pose, const char* name, Query* q) {
  q->clone = CloneOf(args, name);
  if (!q->clone) return false;
  for (int k = 0; k < 2; k++) {
    const int i = k ? out1 : out0;
    if (i >= 0 && !(q->out[k] = ArgData(args, i, bytes, name))) return false;
  }
  if (!SourceOk(*q->clone)) {
    ScriptRefuse(name, kScriptWorldOverpassed);
    return false;
  }
  q->source = ActualScene->World[q->clone->Source];
  q->tree = ScriptWorldTree(q->clone->Source, name);
  if (!q->tree || !q->source) return false;
  return !pose || PoseAsClone(q->tree, *q->clone, name);
}

// The tree's cached node count, counted and kept when unknown.
int CachedCount(CTree* tree) {
  if (tree->NbEntriesCache < 0) tree->NbEntriesCache = ScriptNodeCount(tree);
  return tree->NbEntriesCache;
}

// The chain forms: the pivot's chain in the tree as posed.
CNode* ChainNode(Query& q, Variable* args) {
  CNode* node = ScriptNodeOf(q.tree, ArgInt(args, 1), ScriptNodeCount(q.tree));
  return node && ScriptChain(q.tree, node) ? node : nullptr;
}

// The palette forms: p := pivot x (palette x SRT), r := angles of palette x RT.
void PaletteOutputs(Query& q, int id, float* p, float* r) {
  CNode* node = ScriptNodeOf(q.tree, id, CachedCount(q.tree));
  if (!node) return;
  q.tree->MatrixPalette();
  CMatrix palette;
  if (!ScriptPalette(q.tree, id, &palette)) return;
  if (p) ScriptPut(p, node->Pivot * (palette * Srt(*q.clone)));
  if (r) ScriptPut(r, ScriptEulerDegrees(palette * Rt(*q.clone)));
}

int Palette(Variable* args, bool pose, bool position, bool rotation, const char* name) {
  Query q;
  const int out1 = position && rotation ? 3 : -1;
  if (!Begin(args, 2, out1, SCRIPT_VECTOR_BYTES, pose, name, &q)) return 0;
  PaletteOutputs(q, ArgInt(args, 1), position ? q.out[0] : nullptr,
                 rotation ? (position ? q.out[1] : q.out[0]) : nullptr);
  return 0;
}

// Vertex nv of the source posed by its first bone (object space, or x SRT).
// A free slot or a source without a tree gives (0, 0, 0) silently; a vertex
// or a key outside the source's is refused and writes nothing.
int Vertex(Variable* args, bool world, const char* name) {
  Clone* c = CloneOf(args, name);
  if (!c) return 0;
  float* p = ArgVector(args, 2, name);
  if (!p) return 0;
  CObject3D* source = SourceOk(*c) ? ActualScene->World[c->Source] : nullptr;
  CTree* tree = source ? ScriptWorldTree(c->Source, name) : nullptr;
  if (!tree) {
    ScriptPut(p, CVector{0, 0, 0});
    return 0;
  }
  const int nv = ArgInt(args, 1);
  if (nv < 0 || nv >= source->nVertices) {
    ScriptRefuseOverbounds(name, nv, source->nVertices);
    return 0;
  }
  if (!PoseAsClone(tree, *c, name)) return 0;
  tree->MatrixPalette();
  const CVector v = ScriptPosedVertex(source, tree, nv);
  ScriptPut(p, world ? v * Srt(*c) : v);
  return 0;
}

}  // namespace

int script_get_local_xyz_bones_clone(Variable* a) {
  Query q;
  if (!Begin(a, 2, -1, SCRIPT_VECTOR_BYTES, true, "getLocalXYZPivotBonesTreeClone", &q)) return 0;
  if (ChainNode(q, a)) ScriptPut(q.out[0], positions[0]);
  return 0;
}

int script_get_xyz_bones_clone(Variable* a) {
  Query q;
  if (!Begin(a, 2, -1, SCRIPT_VECTOR_BYTES, true, "getXYZPivotBonesTreeClone", &q)) return 0;
  if (ChainNode(q, a)) ScriptPut(q.out[0], positions[0] * Srt(*q.clone));
  return 0;
}

int script_get_rxyz_bones_clone(Variable* a) {
  Query q;
  if (!Begin(a, 2, -1, SCRIPT_VECTOR_BYTES, true, "getEulersPivotBonesTreeClone", &q)) return 0;
  if (const CNode* node = ScriptNodeOf(q.tree, ArgInt(a, 1), ScriptNodeCount(q.tree))) ScriptPut(q.out[0], node->Euler);
  return 0;
}

int script_get_orientation_eulers_bones_clone(Variable* a) {
  Query q;
  if (!Begin(a, 2, -1, SCRIPT_VECTOR_BYTES, true, "getOrientationEulersPivotBonesTreeClone", &q)) return 0;
  const int count = ScriptNodeCount(q.tree);
  if (!ScriptNodeOf(q.tree, ArgInt(a, 1), count) || !q.tree->GrowMatrices(count)) return 0;
  CMatrix id;
  id.Id();
  q.tree->CalcMatrix(id, q.tree->Root);
  CMatrix palette;
  if (ScriptPalette(q.tree, ArgInt(a, 1), &palette)) ScriptPut(q.out[0], ScriptEulerDegrees(palette));
  return 0;
}

int script_get_local_orientation_bones_clone(Variable* a) {
  Query q;
  if (!Begin(a, 2, -1, SCRIPT_VECTOR_BYTES, true, "getLocalOrientationPivotBonesTreeClone", &q)) return 0;
  if (ChainNode(q, a)) ScriptPut(q.out[0], ScriptChainDirection());
  return 0;
}

int script_get_orientation_bones_clone(Variable* a) {
  Query q;
  if (!Begin(a, 2, -1, SCRIPT_VECTOR_BYTES, true, "getOrientationPivotBonesTreeClone", &q)) return 0;
  if (ChainNode(q, a)) ScriptPut(q.out[0], ScriptTurn(ScriptChainDirection(), q.clone->WorldMatrix));
  return 0;
}

int script_get_local_matrix_bones_clone(Variable* a) {
  Query q;
  if (!Begin(a, 2, -1, SCRIPT_MATRIX_BYTES, true, "getLocalMatrixPivotBonesTreeClone", &q)) return 0;
  if (ChainNode(q, a)) ScriptMatrixFromCMatrix(q.out[0], Ms[0]);
  return 0;
}

int script_get_matrix_bones_clone(Variable* a) {
  Query q;
  if (!Begin(a, 2, -1, SCRIPT_MATRIX_BYTES, true, "getMatrixPivotBonesTreeClone", &q)) return 0;
  if (ChainNode(q, a)) ScriptMatrixFromCMatrix(q.out[0], Ms[0] * q.clone->WorldMatrix);
  return 0;
}

int script_clone_temporary_pose(Variable* a) {
  Query q;
  Begin(a, -1, -1, 0, true, "setCloneBonesPose", &q);
  return 0;
}

int script_clone_temporary_pose_eulers_set(Variable* a) {
  const char* name = "setCloneBonesNodeEulers";
  Query q;
  if (!Begin(a, 3, 4, SCRIPT_VECTOR_BYTES, false, name, &q)) return 0;
  const float* eul = ArgVector(a, 2, name);
  if (!eul) return 0;
  CNode* node = ScriptNodeOf(q.tree, ArgInt(a, 1), CachedCount(q.tree));
  if (!node) return 0;
  node->Euler.Init(eul[0], eul[1], eul[2]);
  PaletteOutputs(q, ArgInt(a, 1), q.out[0], q.out[1]);
  return 0;
}

int script_clone_orientation_position_bones(Variable* a) {
  return Palette(a, true, true, true, "getCloneTransformationPivotBone");
}
int script_clone_orientation_position_bones2(Variable* a) {
  return Palette(a, false, true, true, "getCloneTransformationPivotBoneN");
}
int script_clone_orientation_eulers_bones(Variable* a) {
  return Palette(a, true, false, true, "getCloneRotationPivotBone");
}
int script_clone_get_xyz_pivot(Variable* a) { return Palette(a, true, true, false, "getClonePositionPivotBone"); }
int script_clone_orientation_eulers_bones2(Variable* a) {
  return Palette(a, false, false, true, "getCloneRotationPivotBoneN");
}
int script_clone_get_xyz_pivot2(Variable* a) { return Palette(a, false, true, false, "getClonePositionPivotBoneN"); }

int script_clone_get_nb_vertices(Variable* a) {
  const Clone* c = CloneOf(a, "getCloneNbVerticesBone");
  if (!c || !SourceOk(*c)) return 0;
  const CObject3D* source = ActualScene->World[c->Source];
  return source ? source->nVertices : 0;
}

int script_clone_get_xyz_vertex0(Variable* a) { return Vertex(a, false, "getClonePositionVertexBoneBase"); }
int script_clone_get_xyz_vertex(Variable* a) { return Vertex(a, true, "getClonePositionVertexBone"); }

int script_clone_get_numbone_by_name(Variable* a) {
  const char* name = "getCloneIndexBoneByName";
  Query q;
  if (!Begin(a, -1, -1, 0, false, name, &q)) return q.clone && SourceOk(*q.clone) ? -1 : 0;
  const char* wanted = ArgText(a, 1);
  const int count = ScriptNodeCount(q.tree);
  for (int id = 0; id < count; id++) {
    const CNode* node = ScriptNodeOf(q.tree, id, count);
    if (node && strcmp(node->Name, wanted) == 0) return id;
  }
  return -1;
}
