// The transforms of the command lines on the selected objects, and the placement
// point of a new primitive.
#include "editor/textcommands/selectiontransforms.h"

#include "editor/state/interface.h"  // Required for: PGEdit
#include "editor/state/modes.h"      // Required for: TOGGLE_TREEEDIT, TOGGLE_AMPOULES
#include "editor/textcommands/lines.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bonetree.h"  // Required for: CTree, CNode
#include "modelling/objecttags.h"  // Required for: TurnTaggedFacesOver()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

CVector Transformed(const CVector& p, const CMatrix& M) {
  const float* m = M.m;
  return CVector{((m[0] * p.x + m[4] * p.y) + m[8] * p.z) + m[12], ((m[1] * p.x + m[5] * p.y) + m[9] * p.z) + m[13],
                 ((m[2] * p.x + m[6] * p.y) + m[10] * p.z) + m[14]};
}

CVector Placement(CObject3D* o) {
  if (!o) return CVector{0, 0, 0};
  o->Calculate();
  CVector lo{10000, 10000, 10000}, hi{-10000, -10000, -10000};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Calc;
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
    if (p.z > hi.z) hi.z = p.z;
  }
  o->Mini = lo;
  o->Maxi = hi;
  const float half = (float)(PGEdit.dy / 2);
  if (PGEdit.application == 1) return CVector{o->Coo.x, hi.y - half, o->Coo.z};
  if (PGEdit.application == 2) return CVector{o->Coo.x, lo.y + half, o->Coo.z};
  return o->Coo;
}

CObject3D* InTable(CObject3D* const* table, int count, int i) {
  return i >= 0 && i < count && i < SCENE_OBJECTS ? table[i] : nullptr;
}

// The scene's world object at the current index, with its bone tree.
CTree* CurrentTree(QEL* scene) {
  const int n = scene->Focus;
  return n >= 0 && n < scene->nbWorld && n < SCENE_OBJECTS ? scene->WorldTrees[n] : nullptr;
}

void Scale(CObject3D* o, float sx, float sy, float sz) {
  CMatrix M, I;
  M.Id();
  M.Scaling(sx, sy, sz);
  I.Id();
  o->Apply(M, I);
  o->Modified = 1;
}

}  // namespace

CVector ProcessGenerateParametersSWorld() {
  return Placement(InTable(Scene.World, Scene.nbWorld, Scene.Focus));
}

CVector ProcessGenerateParametersSAdded() {
  return Placement(InTable(Scene.Added, Scene.nbAdded, Scene.Focus));
}

void script_RotSelectedWO(QEL* scene, int ax, int ay, int az) {
  if (!scene || scene->Focus < 0) return;
  const CVector angles{(float)ax, (float)ay, (float)az};
  if (scene->VertexTagsMode) {
    CObject3D* o = SelectedObject(scene);
    if (!o) return;
    CVector c{0, 0, 0};
    int n = 0;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) c = c + o->Vertices[i].Stok, ++n;
    if (n == 0) return;
    c = c / (float)n;
    CMatrix M;
    M.Id();
    M.Translation(-c);
    M.RotationDegre(angles);
    M.Translation(c);
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) o->Vertices[i].Stok = Transformed(o->Vertices[i].Stok, M);
    o->Modified = 1;
  } else if (TOGGLE_TREEEDIT) {
    if (CTree* tree = CurrentTree(scene)) tree->Rotation = tree->Rotation + angles;
  } else if (CObject3D* o = SelectedObject(scene)) {
    o->Rot = o->Rot + angles;
  }
}

void script_ScaleSelectedWOraw(QEL* scene, float sx, float sy, float sz) {
  if (!scene) return;
  if (TOGGLE_SELECTION == 1) {
    for (int i = 0; i < ActiveCount(scene); ++i)
      if (WorldObjectSelected[i])
        if (CObject3D* o = ActiveObject(scene, i)) Scale(o, sx, sy, sz);
    return;
  }
  if (TOGGLE_TREEEDIT || TOGGLE_AMPOULES) return;
  if (CObject3D* o = SelectedObject(scene)) Scale(o, sx, sy, sz);
}

void script_ScaleSelectedWOa(QEL* scene, float sx, float sy, float sz) {
  CObject3D* o = scene ? SelectedObject(scene) : nullptr;
  if (!o) return;
  const bool world = !TOGGLE_ADDED;
  if (world && CurrentTree(scene)) return;
  Scale(o, sx, sy, sz);
  if (!world || scene->VertexTagsMode) return;
  const int n = scene->Focus;
  int nodes = scene->WorldNodesCount[n];
  if (nodes > SCENE_NODES) nodes = SCENE_NODES;
  for (int k = 0; k < nodes; ++k) {
    CNode* node = scene->WorldNodes[n][k];
    if (!node) continue;
    node->Pivot = CVector{node->Pivot.x * sx, node->Pivot.y * sy, node->Pivot.z * sz};
    for (int key = 0; key < 256; ++key) {
      CVector& t = node->KeyTranslate[key];
      t = CVector{t.x * sx, t.y * sy, t.z * sz};
    }
  }
}

void InvSelectedWOaa(QEL* scene) { TurnTaggedFacesOver(scene ? SelectedObject(scene) : nullptr); }
