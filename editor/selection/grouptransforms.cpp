// Group turns, scalings about the local origin and the radial scale. Scalings that change vertices mark the
// object changed; a world object with a bone tree is scaled with its bones.
#include "editor/selection/grouptransforms.h"

#include <math.h>  // Required for: sqrtf()

#include "editor/selection/transform.h"   // Required for: RotSelectedWOs2(), ScaleObjectBy()
#include "editor/state/extra_undo.h"      // Required for: CALC_METABALLS
#include "editor/state/modes.h"           // Required for: TOGGLE_TREEEDIT, TOGGLE_AMPOULES
#include "editor/text/editinput.h"        // Required for: TabKeys
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/treemirror.h"  // Required for: ApplyScalingTree() with the bones' choice
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kReturn = 13, kLeftShift = 329;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

bool Added() { return TOGGLE_ADDED != 0; }

CObject3D* const* Table() { return Added() ? Scene.Added : Scene.World; }
int TableCount() { return Count(Added() ? Scene.nbAdded : Scene.nbWorld); }

CObject3D* Current() {
  const int n = Scene.Focus;
  return n >= 0 && n < TableCount() ? Table()[n] : nullptr;
}

// The bone tree of world object n, null when it has none.
CTree* TreeOf(int n) { return n >= 0 && n < Count(Scene.nbWorld) ? Scene.WorldTrees[n] : nullptr; }

bool Metaball(const CObject3D* o) { return o->Status == 666 || o->Status == 667; }

void MetaballCheck(const CObject3D* o) {
  if (Metaball(o)) CALC_METABALLS = 1;
}

CVector Times(const CVector& p, const CVector& s) { return CVector{p.x * s.x, p.y * s.y, p.z * s.z}; }

void ScaleNode(CNode* node, const CVector& s) {
  node->Pivot = Times(node->Pivot, s);
  for (int k = 0; k < NODE_KEYS; ++k) node->KeyTranslate[k] = Times(node->KeyTranslate[k], s);
}

// The bone nodes of world object n: pivots and key positions.
void ScaleNodes(int n, const CVector& s) {
  if (n < 0 || n >= Count(Scene.nbWorld)) return;
  int count = Scene.WorldNodesCount[n];
  if (count < 0) count = 0;
  if (count > (int)SCENE_NODES) count = SCENE_NODES;
  for (int k = 0; k < count; ++k)
    if (CNode* node = Scene.WorldNodes[n][k]) ScaleNode(node, s);
}

// Scales o by s, turns its faces over and recomputes its normals.
void Mirror(CObject3D* o, const CVector& s) {
  o->Modified = 1;
  ScaleObjectBy(o, s);
  o->InverseOrientation();
  o->CalculateNormals(-1);
}

}  // namespace

void ApplyScalingTree(CObject3D* o, CTree* tree, const CVector& s) {
  ApplyScalingTree(o, tree, s, TabKeys[kLeftShift] != 1);
}

void RotSelectedWOs(float x, float y, float z) {
  const bool added = Added();
  CObject3D* const* table = Table();
  const int count = TableCount();
  auto candidate = [&](int i) { return table[i] && WorldObjectSelected[i] && (added || !TreeOf(i)); };
  if (TabKeys[kReturn] != 1) {
    if (!added)
      for (int i = 0; i < count; ++i)
        if (candidate(i)) MetaballCheck(table[i]);
    RotSelectedWOs2(x, y, z);
    return;
  }
  // Return held: the turn goes into the vertices, about the same centre.
  CVector mn = {10000000.0f, 10000000.0f, 10000000.0f}, mx = {-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < count; ++i) {
    if (!candidate(i)) continue;
    CObject3D* o = table[i];
    if (!added) MetaballCheck(o);
    o->Calculate();
    for (int v = 0; v < o->nVertices; ++v) GrowBox(&mn, &mx, o->Vertices[v].Calc);
  }
  const CVector c = (mn + mx) * 0.5f;
  CMatrix M;
  M.Id();
  M.Translation(-c);
  M.RotationDegre(x, y, z);
  M.Translation(c);
  for (int i = 0; i < count; ++i) {
    if (!candidate(i)) continue;
    CObject3D* o = table[i];
    o->Modified = 1;
    o->Rot.Init(0, 0, 0);
    const CVector p = o->Coo * M;
    o->Coo = p;
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok = o->Vertices[v].Calc * M - p;
    o->CalculateNormals(-1);
  }
}

void ScaleSelectedWOa(float x, float y, float z) {
  const CVector s = {x, y, z};
  CObject3D* o = Current();
  if (!o) return;
  const bool added = Added();
  if (!added)
    if (CTree* tree = TreeOf(Scene.Focus)) {
      ApplyScalingTree(o, tree, s);
      return;
    }
  if (Scene.VertexTagsMode) {
    o->Radius = o->CalculateRadius();
    CVector c = {0, 0, 0};
    int tagged = 0;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) c += o->Vertices[i].Stok, ++tagged;
    if (tagged == 0) return;
    c *= 1.0f / (float)tagged;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) o->Vertices[i].Stok = Times(o->Vertices[i].Stok - c, s) + c;
    o->Modified = 1;
    return;
  }
  o->Modified = 1;
  ScaleObjectBy(o, s);
  if (o->child) {
    ScaleObjectBy(o->child, s);
    o->child->Modified = 1;
  }
  if (!added) {
    if (TabKeys[kLeftShift] != 1) ScaleNodes(Scene.Focus, s);
    MetaballCheck(o);
  }
}

void ScaleSelectedWOraw(float x, float y, float z) {
  const CVector s = {x, y, z};
  const bool added = Added();
  if (TOGGLE_SELECTION) {
    CObject3D* const* table = Table();
    for (int i = 0; i < TableCount(); ++i) {
      CObject3D* o = table[i];
      if (!o || !WorldObjectSelected[i]) continue;
      o->Modified = 1;
      ScaleObjectBy(o, s);
      o->CalculateNormals(-1);
      o->InverseOrientation();
    }
    return;
  }
  if (TOGGLE_TREEEDIT || TOGGLE_AMPOULES == 1) return;
  CObject3D* o = Current();
  if (!o) return;
  if (!added)
    if (CTree* tree = TreeOf(Scene.Focus)) {
      ApplyScalingTree(o, tree, s);
      return;
    }
  Mirror(o, s);
  if (!added && !Scene.VertexTagsMode) ScaleNodes(Scene.Focus, s);
}

void RadialScaleSelectedWO(float, float, float) {
  CObject3D* o = Current();
  if (!o) return;
  o->Modified = 1;
  for (int i = 0; i < o->nVertices; ++i) {
    CVector& p = o->Vertices[i].Stok;
    p.y += sqrtf(p.x * p.x + p.z * p.z);
  }
}

