// The face operations on tagged faces, and junctions.
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/core/undo/undo.h"          // Required for: backup_undo()
#include "editor/dialogs/bridges.h"         // Required for: TEXModifierC(), endappreflect, DialogWaitPass()
#include "editor/dialogs/commandbridges.h"  // Required for: ReflectC()
#include "editor/dialogs/texparams.h"       // Required for: WATER
#include "editor/dialogs/texturetable.h"    // Required for: TAG_ALL, TAG_GROUND, TAG_WHOLE_SCENE
#include "editor/selection/extrusion.h"     // Required for: Extrude()
#include "editor/state/banks.h"             // Required for: Bank_Object, ReplicateAdded
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/state/interface.h"         // Required for: RENDER_SELECTED_TEXTURE
#include "editor/state/modes.h"             // Required for: SELECT_VERTICES_COUNT_UNLOAD
#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/object/object3d.h"
#include "modelling/borders/loopbridge.h"  // Required for: CalulatejonctionReplace()
#include "modelling/borders/openedges.h"   // Required for: FlattenEdgesSelect()
#include "modelling/mapping/doubling.h"    // Required for: DoubleSelectedFaces()
#include "modelling/scene/alphatess.h"     // Required for: AlphaTess(), AlphaTess2()
#include "modelling/scene/elements.h"      // Required for: ExtrudeEdges()
#include "modelling/weld/smallops.h"       // Required for: CloseTagTagged()
#include "modelling/weld/weld.h"           // Required for: ConvertLinearSel()
#include "platform/duzod/bridge.h"         // Required for: SetWaitMouseCursorC()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

const char kFacesMessage[] = "You must select faces before applying such an operations.";
const char kSelectFaces[] = "You must select Faces to replace.";
const char kSelectFacesCapital[] = "You must Select Faces to replace.";
const char kTooMuch[] = "Too much faces selected.";

bool AnyTagged(const CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag2) return true;
  return false;
}

bool AllTagged(const CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f)
    if (!o->Faces[f].tag2) return false;
  return true;
}

// Every face's group value := its tag.
void MarkTagged(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = o->Faces[f].tag2;
}

void CopyPlacement(CObject3D* to, const CObject3D* from) {
  to->Coo = from->Coo;
  to->Rot = from->Rot;
  to->Status = from->Status;
}

// ---- Faces deleted, duplicated, tessellated ----

int DeleteFaces(int) {
  const SceneTable t = ActiveTable();
  CObject3D* o = t.at(Scene.Focus);
  if (!o) return COMMON_END;
  if (!AnyTagged(o)) return InformationMessage(kFacesMessage);
  CommandTooltip("DELETE FACE(S)");
  MarkTagged(o);
  if (AllTagged(o)) return InformationMessage(kTooMuch);
  CObject3D* d = o->DuplicateSelected2(0);
  if (!d) d = o->Duplicate2();
  if (!d) return COMMON_END;
  CopyPlacement(d, o);
  SetFaceMarks(d, 0, 0);
  d->CalculateNormals(-1);
  t.replace(Scene.Focus, d);
  return COMMON_END;
}

int DuplicateFaces(int) {
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  if (!AnyTagged(o)) return InformationMessage(kFacesMessage);
  CommandTooltip("DUPLICATE FACES");
  MarkTagged(o);
  CObject3D* d = o->DuplicateSelected2(1);
  if (!d) d = o->Duplicate2();
  if (!d) return COMMON_END;
  CopyPlacement(d, o);
  SetFaceMarks(o, 0, 0);
  SetFaceMarks(d, 1, 0);
  o->Add(d);
  o->Modified = 1;
  DeleteObject(d);
  return COMMON_END;
}

int TesselateFaces(int) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) return COMMON_END;
  const SceneTable t = ActiveTable();
  CObject3D* o = t.at(Scene.Focus);
  if (!o) return COMMON_END;
  if (!AnyTagged(o)) return InformationMessage(kFacesMessage);
  CommandTooltip("TESSELATE FACES");
  MarkTagged(o);
  CObject3D* n = o->TesselateSelected2(1);
  if (!n) return COMMON_END;
  CopyPlacement(n, o);
  SetFaceMarks(n, 0, 0);
  t.replace(Scene.Focus, n);
  return COMMON_END;
}

int AlphaTessFaces(int id) {
  const SceneTable t = ActiveTable();
  CObject3D* o = t.at(Scene.Focus);
  if (!o) return COMMON_END;
  CommandTooltip("ALPHA TESS FACE(S)");
  MarkTagged(o);
  CObject3D* n = id == 57000 ? AlphaTess(o) : AlphaTess2(o);
  if (!n) return COMMON_END;
  CopyPlacement(n, o);
  n->Status2 = o->Status2;
  SetFaceMarks(n, 0, 0);
  t.replace(Scene.Focus, n);
  return COMMON_END;
}

// ---- Extrusion ----

int ExtrudeFaces(int) {
  const SceneTable t = ActiveTable();
  if (Scene.VertexTagsMode) {
    backup_undo(-666, 0);
    CObject3D* o = t.at(Scene.Focus);
    if (o) SelectionToOperation(o);
    if (ExtrudeEdges() && t.at(Scene.Focus)) SelectionFromOperation(t.at(Scene.Focus));
    return CommandTooltip("EXTRUDE VERTICES");
  }
  CObject3D* o = t.at(Scene.Focus);
  if (!o) return COMMON_END;
  if (!AnyTagged(o)) return InformationMessage(kFacesMessage);
  backup_undo(-666, 0);
  CObject3D* n = Extrude(o);
  if (!n) return COMMON_END;
  t.replace(Scene.Focus, n);
  ADDSCRIPT("EXTRUSION");
  SwitchToVertices();
  SELECT_VERTICES_COUNT_UNLOAD = 0;
  return CommandTooltip("EXTRUDE FACES");
}

// ---- Junctions ----

// The face group values and vertex tags of an object, which cutting it
// overwrites; put back when it stays.
class KeptMarks {
 public:
  explicit KeptMarks(CObject3D* o) : o_(o) {
    for (int f = 0; f < o->nFaces; ++f) groups_.push_back(o->Faces[f].tag);
    for (int v = 0; v < o->nVertices; ++v) tags_.push_back(o->Vertices[v].tag);
  }
  void Restore() const {
    for (int f = 0; f < o_->nFaces && f < (int)groups_.size(); ++f) o_->Faces[f].tag = groups_[f];
    for (int v = 0; v < o_->nVertices && v < (int)tags_.size(); ++v) o_->Vertices[v].tag = tags_[v];
  }

 private:
  CObject3D* o_;
  std::vector<int> groups_, tags_;
};

// The cut faces F of the current object T (with tagged faces marked) and the
// rest R, both new; false, with the refusal shown and T as it was, when
// either is empty.
bool Cut(CObject3D* T, const KeptMarks& kept, CObject3D** F, CObject3D** R) {
  MarkTagged(T);
  *F = T->DuplicateSelected2(1);
  *R = *F ? T->DuplicateSelected2(0) : nullptr;
  if (*F && *R) return true;
  DeleteObject(*F);
  kept.Restore();
  InformationMessage(*F ? kTooMuch : kSelectFacesCapital);
  return false;
}

// The normalised sum of F's world face normals; F turned over where the hole
// is to be seen from the other side. The sign s in *s.
CVector CutNormal(CObject3D* F, const CObject3D* R, bool added, float* s) {
  F->Calculate();
  CVector n = {0, 0, 0};
  for (int f = 0; f < F->nFaces; ++f) n += F->Faces[f].NormCalc;
  n.Normalise();
  if (added || R->Status == 0) {
    F->InverseOrientation();
    *s = 1;
  } else {
    *s = -1;
  }
  return n;
}

// The mean over F's faces of their corners' world centre.
CVector CutCentre(const CObject3D* F) {
  CVector c = {0, 0, 0};
  int n = 0;
  for (int f = 0; f < F->nFaces; ++f) {
    const CFace& face = F->Faces[f];
    if (!FaceCornersValid(*F, face)) continue;
    c += (F->Vertices[face.v0].Calc + F->Vertices[face.v1].Calc + F->Vertices[face.v2].Calc) * (1.0f / 3);
    ++n;
  }
  return n ? c * (1.0f / n) : c;
}

void Release(CObject3D* a, CObject3D* b = nullptr, CObject3D* c = nullptr) {
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(c);
}

CObject3D* JunctionSource(int id) {
  return id == 16417 ? ReplicateAdded : Bank_Object[id - 16413];
}

// The tagged faces of the current object give way to a copy of a bank or
// replicate object, joined to the hole's border. The result is built whole
// before the scene changes: a failure leaves the object as it was.
int JunctionWithObject(int id) {
  if (TOGGLE_SELECTION) return NothingToDo();
  if (!Scene.FacesMode) return InformationMessage(kSelectFaces);
  CObject3D* source = JunctionSource(id);
  if (!source) return InformationMessage("Object to Add undefined.");
  const SceneTable t = ActiveTable();
  CObject3D* T = t.at(Scene.Focus);
  if (!T) return COMMON_END;
  const KeptMarks kept(T);
  CObject3D *F = nullptr, *R = nullptr;
  if (!Cut(T, kept, &F, &R)) return COMMON_END;
  CObject3D* S = t.room() ? source->Duplicate2() : nullptr;
  if (!S) {
    Release(F, R);
    kept.Restore();
    return COMMON_END;
  }
  float s = 1;
  const CVector N = CutNormal(F, R, t.added, &s);
  const CVector c = CutCentre(F);
  FlattenEdgesSelect(F, 1, 0);
  FlattenEdgesSelect(S, 1, 0);
  int m = 0;
  CVector b = {0, 0, 0};
  for (int i = 0; i < S->nVertices; ++i)
    if (S->Vertices[i].tag2) b += S->Vertices[i].Stok, ++m;
  if (m == 0) {
    Release(F, R, S);
    kept.Restore();
    return COMMON_END;
  }
  const CVector d = N * -s;
  CMatrix M;
  M.Id();
  M.Orientation_y(CVector{0, 0, 0}, d);
  M.EulersDegrees(&S->Rot.x, &S->Rot.y, &S->Rot.z);
  const CVector q = (b * (1.2f / m)) * M;
  S->Coo = c - q;
  S->Calculate();
  CObject3D* J = CalulatejonctionReplace(F, S, d);
  if (!J) {
    Release(F, R, S);
    kept.Restore();
    return InformationMessage("No object can be added.");
  }
  CloseTagTagged(J, S);
  for (int i = 0; i < S->nVertices; ++i) S->Vertices[i].tag = S->Vertices[i].tag2 = 1;
  for (int f = 0; f < S->nFaces; ++f) S->Faces[f].tag2 = 0;
  for (int f = 0; f < J->nFaces; ++f) J->Faces[f].tag2 = 1;
  const CMatrix M2 = Placement(J) * Placement(S).Inverse4x4();
  for (int i = 0; i < J->nVertices; ++i) J->Vertices[i].Stok = J->Vertices[i].Stok * M2;
  if ((J->Status == 0) != (S->Status == 0)) {
    J->InverseOrientation();
    J->Status = S->Status;
  }
  S->Add(J);
  SelectionFromOperation(S);
  Release(F, J);
  t.replace(Scene.Focus, R);
  t.append(S);
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = t.size() - 1;
  SwitchToVertices();
  return CommandTooltip("JUNCTION TO OBJECT");
}

// The tagged faces of the current object give way to the faces that join the
// hole's border to the previous object's; they come as an object of their own.
int JunctionWithPrevious(int) {
  if (TOGGLE_SELECTION) return NothingToDo();
  if (!Scene.FacesMode) return InformationMessage(kSelectFaces);
  const SceneTable t = ActiveTable();
  CObject3D* P = t.at(Scene.FocusOld);
  CObject3D* T = t.at(Scene.Focus);
  if (!P || !T || P == T) return COMMON_END;
  const KeptMarks kept(T);
  CObject3D *F = nullptr, *R = nullptr;
  if (!Cut(T, kept, &F, &R)) return COMMON_END;
  if (!t.room()) {
    Release(F, R);
    kept.Restore();
    return COMMON_END;
  }
  float s = 1;
  const CVector N = CutNormal(F, R, t.added, &s);
  FlattenEdgesSelect(F, 1, 0);
  FlattenEdgesSelect(P, 1, 0);
  P->Calculate();
  CObject3D* J = CalulatejonctionReplace(F, P, N * -s);
  Release(F);
  if (!J) {
    Release(R);
    kept.Restore();
    return InformationMessage("No object can be added.");
  }
  t.replace(Scene.Focus, R);
  t.append(J);
  return CommandTooltip("JUNCTION TO OBJECT");
}

// ---- Groups, doubling ----

int DissociateGroup(int) {
  if (TOGGLE_SELECTION) return COMMON_END;
  CObject3D* o = SceneTable{TOGGLE_ADDED == 1}.at(Scene.Focus);
  if (!o) return COMMON_END;
  if (o->nKeys > 0) return InformationMessage("Cannot apply to morph object.");
  CommandTooltip("SMOOTHING GROUP");
  if (o->nFaces <= 0 || !AnyTagged(o)) return InformationMessage("You must select a group of Faces.");
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = o->Faces[f].tag2 != 0 ? 1 : 0;
  o->SmoothingGroupFaces();
  o->Modified = 1;
  return COMMON_END;
}

int MergeGroup(int) {
  if (!Scene.FacesMode) return NothingToDo();
  const SceneTable t = ActiveTable();
  CObject3D* o = t.at(Scene.Focus);
  if (!o || o->nKeys > 0) return COMMON_END;
  CommandTooltip("MERGE GROUP");
  t.replace(Scene.Focus, ConvertLinearSel(o, SMALLF, 100.0f));
  return COMMON_END;
}

int DoubleFaces(int) {
  const SceneTable t = ActiveTable();
  if (t.size() == 0 || TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = t.at(Scene.Focus);
  if (!o) return COMMON_END;
  CObject3D* n = DoubleSelectedFaces(o);
  if (!n) return COMMON_END;
  SelectionFromOperation(n);
  t.replace(Scene.Focus, n);
  ADDSCRIPT("DOUBLE");
  return COMMON_END;
}

// ---- Face properties ----

int TextureToFaces(int id) {
  TAG_ALL = 0;
  TAG_WHOLE_SCENE = 0;
  TAG_GROUND = id == 40183 ? 1 : 0;
  RENDER_SELECTED_TEXTURE = -1;
  if (id == 40183 || CurrentObject()) TEXModifierC(1);
  return COMMON_END;
}

int SetReflection(int) {
  if (TOGGLE_ADDED) return InformationMessage("You cannot apply this operation with added objects.");
  if (!SceneTable{false}.at(Scene.Focus)) return COMMON_END;
  WATER = 0;
  endappreflect = 0;
  const int calls = DialogCallCount();
  ReflectC();
  // A window the bridge showed answers at a later pass; a least form already has.
  const DialogCall* call = DialogCallCount() > calls ? DialogCallAt(DialogCallsKept() - 1) : nullptr;
  if (call && call->shown)
    while (!endappreflect)
      if (!DialogWaitPass()) endappreflect = 1;
  return COMMON_END;
}

int SetTransparency(int) {
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag2 == 1) o->Faces[f].ref = 1;
  o->Modified = 1;
  return COMMON_END;
}

}  // namespace

void RegisterFaceOperationCommands() {
  AddCommand(40152, DeleteFaces);
  AddCommand(608, ExtrudeFaces);
  AddCommand(15695, DuplicateFaces);
  AddCommand(57009, TesselateFaces);
  AddCommands(16413, 16417, JunctionWithObject);
  AddCommand(16418, JunctionWithPrevious);
  AddCommands(57000, 57001, AlphaTessFaces);
  AddCommand(57204, DissociateGroup);
  AddCommand(16357, MergeGroup);
  AddCommand(15000, DoubleFaces);
  AddCommand(40117, TextureToFaces);
  AddCommand(40183, TextureToFaces);
  AddCommand(40155, SetReflection);
  AddCommand(230, SetTransparency);
}
