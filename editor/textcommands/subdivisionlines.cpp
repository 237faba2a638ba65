// Face creation and optimize lines. CREATEFACE adds one triangle to the current
// world object as the face-creation clicks do, corners of the previous world
// object taken over into its space; OPTIMIZE merges coplanar faces and close
// vertices as the editor's command does.
#include <string.h>  // Required for: memcpy()

#include "editor/selection/facecreation.h"  // Required for: AddFaceFromPicks()
#include "editor/textcommands/lines.h"
#include "editor/textcommands/selectiontransforms.h"  // Required for: setTagsBeforeApply()
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "modelling/weld/weld.h"   // Required for: Optimize()
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { OPTIMIZE_LINE = 22 };

// The merged form of slot i takes its place with the old object's name.
void PutOptimized(QEL* scene, int i, CObject3D* r) {
  CObject3D* o = ActiveObject(scene, i);
  if (!r || !o) return;
  memcpy(r->Name, o->Name, OBJECT_NAME_SIZE);
  r->Name[OBJECT_NAME_SIZE - 1] = 0;
  ReplaceActive(scene, i, r);
  resetobjecttags(r);
}

// OPTIMIZE, as the editor's command: each flagged object, or the current one;
// in face-selection mode only its tagged faces are merged (nothing without one).
int OptimizeLine(int, const LineWords&, QEL* scene, const TailModifiers&) {
  if (TOGGLE_SELECTION == 1) {
    for (int i = 0; i < ActiveCount(scene); ++i)
      if (WorldObjectSelected[i])
        if (CObject3D* o = ActiveObject(scene, i)) PutOptimized(scene, i, Optimize(o));
    return 1;
  }
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  if (!scene->FacesMode) {
    PutOptimized(scene, scene->Focus, Optimize(o));
    return 1;
  }
  if (setTagsBeforeApply(o) == 0) return 1;
  CObject3D* r = o->DuplicateSelected2(0);
  CObject3D* s = o->DuplicateSelected2(1);
  CObject3D* m = r && s ? Optimize(s) : nullptr;
  DeleteObject(s);
  if (!m) {
    DeleteObject(r);
    return 1;
  }
  r->Add(m);
  DeleteObject(m);
  PutOptimized(scene, scene->Focus, r);
  return 1;
}

CObject3D* WorldAt(QEL* scene, int i) {
  return i >= 0 && i < scene->nbWorld && i < SCENE_OBJECTS ? scene->World[i] : nullptr;
}

// Words 1 to 3 name the corners: k >= 0 is vertex k of the current world object
// A, -k-1 vertex k of the previous one B. Nothing is made without A, with a
// corner missing or outside its object, or with a corner of B and no B.
int CreateFace(const LineWords& w, QEL* scene) {
  CObject3D* A = WorldAt(scene, scene->Focus);
  CObject3D* B = WorldAt(scene, scene->FocusOld);
  if (!A || !AllFaceCornersValid(*A)) return 1;
  int corner[3];
  for (int k = 0; k < 3; ++k) {
    if (!ReadInt(w[k + 1], &corner[k])) return 1;
    if (corner[k] >= 0) {
      if (corner[k] >= A->nVertices) return 1;
      continue;
    }
    const int from = -(corner[k] + 1);
    if (!B || !B->Vertices || from >= B->nVertices) return 1;
  }
  A->Calculate();
  if (B) B->Calculate();
  for (int i = 0; i < A->nVertices; ++i) A->Vertices[i].tag = 0;
  if (B)
    for (int i = 0; i < B->nVertices; ++i) B->Vertices[i].tag = 0;
  // The clicks' own rule: the face turned over on an object of non-zero attribute.
  AddFaceFromPicks(A, B, corner, A->Status != 0);
  return 1;
}

}  // namespace

const CommandRow kSubdivisionRows[] = {
    {"CREATEFACE", nullptr, CreateFace},
    {nullptr, nullptr, nullptr},
};

const TailRow kSubdivisionTailRows[] = {
    {OPTIMIZE_LINE, OptimizeLine},
    {0, nullptr},
};
