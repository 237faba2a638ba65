// Placement and pivot lines: the current object (SELECTED), direct placement
// (MOVETO, EULERS), pivots moved without moving the geometry in the world
// (BOUNDING CENTER, CENTERED, CENTERSIMILI, BOUNDCENTERSIMILI,
// RECENTERVERTICES...), the snap of one object onto another (CLOSECLOSE) and
// the repair of non-numbers (CENTER).
#include <stdio.h>  // Required for: snprintf()

#include "editor/textcommands/lines.h"
#include "editor/textcommands/selectiontransforms.h"  // Required for: TaggedMean()
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/groups/placement.h"  // Required for: BoundingCenterH(), BoundingCenteredH()
#include "modelling/objecttags.h"        // Required for: resetobjecttags()
#include "modelling/weld/weld.h"   // Required for: CleanNaN()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int Selected(const LineWords& w, QEL* scene) {
  if (!w.Is(0, "SELECTED")) return LINE_GOES_ON;
  int n = 0;
  if (!ReadInt(w[1], &n)) {
    scene->FocusOld = scene->Focus;
    return 1;
  }
  // An object of the active table, or -1 for none.
  const int count = ActiveCount(scene);
  if (n < -1 || n >= count) {
    char why[96];
    snprintf(why, sizeof why, "there is no object %d (the table holds %d)", n, count);
    return RefuseLine(w, why);
  }
  scene->FocusOld = scene->Focus;
  scene->Focus = n;
  return 1;
}

// MOVETO x y z, EULERS x y z; a word that is no number keeps that coordinate.
int Place(const LineWords& w, QEL* scene) {
  CObject3D* o = TOGGLE_SELECTION == 0 ? SelectedObject(scene) : nullptr;
  if (!o) return 1;
  CVector& v = w.Is(0, "MOVETO") ? o->Coo : o->Rot;
  ReadFloat(w[1], &v.x);
  ReadFloat(w[2], &v.y);
  ReadFloat(w[3], &v.z);
  o->Modified = 1;
  return 1;
}

void BakeRotation(CObject3D* o) {
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot);
  o->Apply(M, M);
  o->Rot = CVector{0, 0, 0};
}

// The rotation baked into the vertices, then the pivot at the centre of the box
// (its horizontal centre at the origin's height with BOUNDING CENTER HORIZONTAL,
// as the editor's commands log them).
void BoundingCenter(CObject3D* o, bool horizontal) {
  BakeRotation(o);
  const CVector c = horizontal ? BoundingCenterH(o) : o->BoundingCenter();
  if (horizontal)
    BoundingCenteredH(o);
  else
    o->BoundingCentered();
  o->Coo = o->Coo + c;
  resetobjecttags(o);
  o->Modified = 1;
}

bool CenterWord(const LineWords& w, const QEL*) { return w.Is(1, "CENTER"); }

int BoundingLine(const LineWords& w, QEL* scene) {
  const bool horizontal = w.Is(2, "HORIZONTAL");
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < ActiveCount(scene); ++i)
      if (WorldObjectSelected[i])
        if (CObject3D* o = ActiveObject(scene, i)) BoundingCenter(o, horizontal);
  } else if (CObject3D* o = SelectedObject(scene)) {
    BoundingCenter(o, horizontal);
  }
  return 1;
}

// CENTER: the vertex data of every changed object repaired of non-numbers.
int CenterLine(const LineWords&, QEL* scene) {
  for (int k = 0; k < 2; ++k) {
    CObject3D** table = k ? scene->Added : scene->World;
    const int n = k ? scene->nbAdded : scene->nbWorld;
    for (int i = 0; i < n && i < SCENE_OBJECTS; ++i)
      if (table[i] && table[i]->Modified) CleanNaN(table[i]);
  }
  return 1;
}

// The pivot on the mean of the vertices (of the tagged ones in vertex mode),
// the rotation baked first: the object stays where it is in the world.
void MeanCenter(QEL* scene, CObject3D* o) {
  BakeRotation(o);
  if (scene->VertexTagsMode && TOGGLE_SELECTION != 1) {
    int tagged = 0;
    const CVector c = TaggedMean(o, &tagged);
    for (int k = 0; k < o->nVertices; ++k) o->Vertices[k].Stok -= c;
    o->Coo += c;
  } else {
    const CVector c = o->Center();
    o->Centered();
    o->Coo += c;
  }
  resetobjecttags(o);
  o->Modified = 1;
}

// CENTERED, as the editor's "center" command: the default targets' pivots on
// the mean of their vertices.
int CenteredLine(const LineWords&, QEL* scene) {
  ForEachTarget(scene, [scene](CObject3D* o, int) { MeanCenter(scene, o); });
  return 1;
}

// Every flagged object of the active table gets the pivot c: its vertices are
// its world positions less c, its rotation zero; the world geometry stays.
void CommonPivot(QEL* scene, const CVector& c) {
  for (int i = 0; i < ActiveCount(scene); ++i) {
    CObject3D* o = WorldObjectSelected[i] ? ActiveObject(scene, i) : nullptr;
    if (!o) continue;
    for (int k = 0; k < o->nVertices; ++k) {
      CVertex& v = o->Vertices[k];
      v.Stok = v.Calc - c;
      v.Norm = v.NormCalc;
    }
    for (int f = 0; o->Faces && f < o->nFaces; ++f) o->Faces[f].Norm = o->Faces[f].NormCalc;
    o->Coo = c;
    o->Rot = CVector{0, 0, 0};
    o->Modified = 1;
  }
}

int SimiliLine(const LineWords& w, QEL* scene) {
  const bool box = w.Is(0, "BOUNDCENTERSIMILI");
  CVector sum{0, 0, 0}, lo{100000, 100000, 100000}, hi{-100000, -100000, -100000};
  int count = 0;
  for (int i = 0; i < ActiveCount(scene); ++i) {
    CObject3D* o = WorldObjectSelected[i] ? ActiveObject(scene, i) : nullptr;
    if (!o) continue;
    o->Calculate();
    for (int k = 0; k < o->nVertices; ++k, ++count) {
      const CVector& p = o->Vertices[k].Calc;
      sum = sum + p;
      GrowBox(&lo, &hi, p);
    }
  }
  if (count > 0) CommonPivot(scene, box ? (lo + hi) / 2.0f : sum / (float)count);
  return 1;
}

bool SingleSelection(const LineWords&, const QEL*) { return TOGGLE_SELECTION == 0; }

// The tagged vertices' mean becomes the object's origin; the CLOSE form moves
// the pivot with it (through the object's rotation), so the object stays in place.
int RecenterLine(const LineWords& w, QEL* scene) {
  CObject3D* o = scene->VertexTagsMode ? SelectedObject(scene) : nullptr;
  if (!o) return LINE_GOES_ON;
  int n = 0;
  const CVector c = TaggedMean(o, &n);
  if (n == 0) return LINE_GOES_ON;
  for (int k = 0; k < o->nVertices; ++k) o->Vertices[k].Stok = o->Vertices[k].Stok - c;
  if (w.Is(0, "RECENTERVERTICESCLOSE")) {
    CMatrix R;
    R.Id();
    R.RotationDegre(o->Rot);
    o->Coo = o->Coo + c * R;
  }
  o->Modified = 1;
  return 1;
}

CObject3D* WorldAt(QEL* scene, int i) {
  return i >= 0 && i < scene->nbWorld && i < SCENE_OBJECTS ? scene->World[i] : nullptr;
}

// The current world object moves so that its last tagged vertex meets the
// nearest vertex of the previous one.
int CloseCloseLine(const LineWords&, QEL* scene) {
  if (TOGGLE_ADDED) return 1;
  CObject3D* a = WorldAt(scene, scene->Focus);
  CObject3D* b = WorldAt(scene, scene->FocusOld);
  if (!a || !b) return 1;
  a->Calculate();
  b->Calculate();
  int last = -1;
  for (int k = 0; k < a->nVertices; ++k)
    if (a->Vertices[k].tag) last = k;
  if (last < 0) return 1;  // no reference point
  const CVector p = a->Vertices[last].Calc;
  float best = 10000000.0f;
  int found = -1;
  for (int k = 0; k < b->nVertices; ++k) {
    const float d = (b->Vertices[k].Calc - p).Norme();
    if (d < best) best = d, found = k;
  }
  if (found < 0) return 1;
  a->Coo = a->Coo + (b->Vertices[found].Calc - p);
  a->Modified = 1;
  return 1;
}

}  // namespace

const CommandRow kPlacementRows[] = {
    {"SELECTED", nullptr, Selected},
    {"MOVETO", nullptr, Place},
    {"EULERS", nullptr, Place},
    {"BOUNDING", CenterWord, BoundingLine},
    {"CENTER", nullptr, CenterLine},
    {"CENTERED", nullptr, CenteredLine},
    {"CENTERSIMILI", nullptr, SimiliLine},
    {"BOUNDCENTERSIMILI", nullptr, SimiliLine},
    {"RECENTERVERTICES", SingleSelection, RecenterLine},
    {"RECENTERVERTICESCLOSE", SingleSelection, RecenterLine},
    {"CLOSECLOSE", nullptr, CloseCloseLine},
    {nullptr, nullptr, nullptr},
};
