// Baking placements into vertices, moving objects onto their ground, merging
// one object into another, merging small faces away, flattening edges and
// replacing objects by bank objects.
#include "editor/state/banks.h"  // Required for: Bank_Object
#include "editor/textcommands/lines.h"
#include "editor/textcommands/replacement.h"  // Required for: ReplaceByCopy()
#include "editor/textcommands/selectiontransforms.h"  // Required for: MergeSingle(), SCALING_FACTOR
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/transforms.h"  // Required for: ApplyTranslationTree()
#include "modelling/cut/planecuts.h"     // Required for: ApplyToGround(), ApplyToTop()
#include "modelling/objecttags.h"        // Required for: resetobjecttags()
#include "modelling/weld/gridmerge.h"    // Required for: MergeClose()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/oef.h"        // Required for: OEF_Function()

namespace {

CMatrix ObjectMatrix(const CObject3D* o) {
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  M.Translation(o->Coo.x, o->Coo.y, o->Coo.z);
  return M;
}

// OEF n: each target replaced by its edge-flattened form.
int Oef(const LineWords& w, QEL* scene) {
  const float factor = (float)IntOr(w, 1, 0);
  ForEachTarget(scene, [&](CObject3D* o, int i) { ReplaceActive(scene, i, OEF_Function(o, factor)); });
  return 1;
}

int MergeVertices(const LineWords&, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  // Every step takes at least one face away: the bound only guards the loop.
  for (int steps = o->nFaces + 1; steps > 0 && MergeSingle(o, SCALING_FACTOR) >= 0; --steps) {
  }
  o->Modified = 1;
  return 1;
}

int AddToSelected(const LineWords&, QEL* scene) {
  const int s = scene->Focus, p = scene->FocusOld;
  CObject3D* target = ActiveObject(scene, s);
  CObject3D* other = ActiveObject(scene, p);
  if (s == p || !target || !other) return 1;
  CObject3D* d = other->Duplicate2();
  if (!d) return 1;
  // The copy goes into s's own space where p stands in the world.
  const CMatrix T = ObjectMatrix(other) * ObjectMatrix(target).Inverse4x4();
  for (int i = 0; i < d->nVertices; ++i) d->Vertices[i].Stok = d->Vertices[i].Stok * T;
  if (!TOGGLE_ADDED && ((target->Status == 0) != (d->Status == 0))) d->InverseOrientation();
  target->Add(d);
  DeleteObject(d);
  target->Modified = 1;
  return 1;
}

// GROUND and TOP: each target's pivot moved onto its ground (top) side, the
// object staying in place; the bone tree of the current world object stays
// where it was.
int Ground(const LineWords& w, QEL* scene) {
  void (*op)(CObject3D*) = w.Is(0, "GROUND") ? ApplyToGround : ApplyToTop;
  const int acted = ForEachTarget(scene, [&](CObject3D* o, int i) {
    const CVector before = o->Coo;
    op(o);
    CTree* tree = TOGGLE_SELECTION != 1 && !TOGGLE_ADDED && i < scene->nbWorld ? scene->WorldTrees[i] : nullptr;
    if (tree) ApplyTranslationTree(o, tree, before - o->Coo);
    resetobjecttags(o);
  });
  return acted ? 1 : LINE_GOES_ON;
}

void BakeRotation(CObject3D* o) {
  const CVector c = o->Coo;
  o->Coo = CVector{0, 0, 0};
  o->Set();
  o->Coo = c;
}

int Apply(const LineWords& w, QEL* scene) {
  const bool rotationOnly = w.Is(1, "ROTATION");
  ForEachTarget(scene, [&](CObject3D*, int i) {
    CObject3D* o = ActiveObject(scene, i);
    if (rotationOnly || o->nKeys >= 1) {
      BakeRotation(o);
    } else {
      // The object stays where it is drawn; its origin moves to its vertex mean.
      o->Set();
      o->Coo = o->Center();
      o->Centered();
    }
    o->Rot = CVector{0, 0, 0};
    resetobjecttags(o);
    o->Modified = 1;
  });
  return 1;
}

int Replace(const LineWords& w, QEL* scene) {
  const int slot = w[0][7] - '1';  // REPLACE1 ... REPLACE4
  CObject3D* bank = slot >= 0 && slot < BANK_SLOTS ? Bank_Object[slot] : nullptr;
  if (!bank) return 1;
  ForEachTarget(scene, [&](CObject3D* o, int i) { ReplaceByCopy(scene, i, bank, !TOGGLE_ADDED && o->Status != 0); });
  return 1;
}

bool ToCalc(const LineWords& w, const QEL*) { return w.Is(1, "TO") && w.Is(2, "CALC"); }

int SetToCalc(const LineWords&, QEL* scene) {
  if (TOGGLE_SELECTION != 1) {
    if (CObject3D* o = SelectedObject(scene)) MergeClose(o);
    return 1;
  }
  ForEachTarget(scene, [&](CObject3D*, int i) {
    CObject3D* o = ActiveObject(scene, i);
    o->Calculate();
    for (int k = 0; k < o->nVertices; ++k) {
      CVertex& v = o->Vertices[k];
      v.Stok = v.Calc;
      v.Norm = v.NormCalc;
    }
    for (int k = 0; k < o->nFaces; ++k) o->Faces[k].Norm = o->Faces[k].NormCalc;
    o->Coo = o->Rot = CVector{0, 0, 0};
    o->Modified = 1;
  });
  return 1;
}

bool Merge(const LineWords& w, const QEL*) { return w.Is(1, "MERGE"); }

int CloseMerge(const LineWords&, QEL* scene) {
  CObject3D* o = TOGGLE_SELECTION != 1 ? SelectedObject(scene) : nullptr;
  if (o) MergeClose(o);
  return 1;
}

}  // namespace

const CommandRow kBakeRows[] = {
    {"OEF", nullptr, Oef},
    {"MERGEVERTICES", nullptr, MergeVertices},
    {"ADDTOSELECTED", nullptr, AddToSelected},
    {"GROUND", nullptr, Ground},
    {"TOP", nullptr, Ground},
    {"APPLY", nullptr, Apply},
    {"REPLACE1", nullptr, Replace},
    {"REPLACE2", nullptr, Replace},
    {"REPLACE3", nullptr, Replace},
    {"REPLACE4", nullptr, Replace},
    {"SET", ToCalc, SetToCalc},
    {"CLOSE", Merge, CloseMerge},
    {nullptr, nullptr, nullptr},
};
