// The object operations: welds, re-centring, splits, copies, snaps, normals and rebuilds.
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/selection/transform.h"  // Required for: InvSelectedWO()
#include "editor/state/editlog.h"        // Required for: ADDSCRIPT()
#include "editor/text/editinput.h"       // Required for: TabKeys
#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "modelling/bones/transforms.h"    // Required for: ApplyTransformTree(), ApplyTranslationTree()
#include "modelling/borders/fitting.h"     // Required for: minDistanceVerticesFaces()
#include "modelling/deform/reorient.h"     // Required for: OrientationHighVertical()
#include "modelling/groups/placement.h"    // Required for: BoundingCenterH(), BoundingCenteredH()
#include "modelling/objecttags.h"          // Required for: resetobjecttags()
#include "modelling/scene/boneeditor.h"    // Required for: BoneEditor, BoneEditorInt()
#include "modelling/scene/bonetransforms.h"  // Required for: ApplyTransformNoding(), ApplyTranslationNoding()
#include "modelling/scene/regroup.h"       // Required for: DetachAllFacesGroupingSelected()
#include "modelling/weld/smallops.h"       // Required for: Rebuild()
#include "modelling/weld/weld.h"           // Required for: ConvertLinear(), ConvertLinearSel()
#include "platform/duzod/bridge.h"         // Required for: SetWaitMouseCursorC(), SetArrowMouseCursorC()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kLeftShift = 329, kLeftCommand = 338;

bool Held(int key) { return TabKeys[key] == 1; }

bool Keyed(const CObject3D* o) { return o->nKeys > 0; }

CTree* TreeAt(int i) { return i >= 0 && i < SCENE_OBJECTS ? Scene.WorldTrees[i] : nullptr; }
int NodesAt(int i) { return i >= 0 && i < SCENE_OBJECTS ? Scene.WorldNodesCount[i] : 0; }

// ---- Normals ----

int InvertNormals(int) {
  SetWaitMouseCursorC();
  CommandTooltip("INVERT ORIENTATION");
  const SceneTable t = ActiveTable();
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < t.size(); ++i)
      if (t.selected(i)) t.at(i)->InverseOrientation(), t.at(i)->Modified = 1;
    return COMMON_END;
  }
  InvSelectedWO();
  return COMMON_END;
}

int SmoothNormals(int) {
  SetWaitMouseCursorC();
  ADDSCRIPT("SMOOTHNORMALS");
  CommandTooltip("SMOOTH NORMALS");
  const SceneTable t = ActiveTable();
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < t.size(); ++i)
      if (t.selected(i)) t.at(i)->CalculateNormals2(-1), t.at(i)->Modified = 1;
  } else if (CObject3D* o = CurrentObject()) {
    o->CalculateNormals2(-1);
    o->Modified = 1;  // the display follows the new normals
  }
  return COMMON_END;
}

// ---- Re-centring ----

enum Centring { MEAN, BOX, BOX_H };

void BakeRotation(CObject3D* o) {
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  o->Apply(M, M);
  o->Rot.Init(0, 0, 0);
}

CVector CentreOf(CObject3D* o, Centring k) {
  return k == MEAN ? o->Center() : k == BOX ? o->BoundingCenter() : BoundingCenterH(o);
}

void CentreOn(CObject3D* o, Centring k) {
  if (k == MEAN)
    o->Centered();
  else if (k == BOX)
    o->BoundingCentered();
  else
    BoundingCenteredH(o);
}

// Every vertex moved by -c and the position by +c: the object stays in place.
void MoveOrigin(CObject3D* o, const CVector& c) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok -= c;
  o->Modified = 1;
  o->Coo += c;
}

// The box of the vertices whose mark is set, from the starting box (100000
// and -100000 per axis).
CVector MarkedBoxCentre(const CObject3D* o, bool work, bool horizontal) {
  CVector lo = {100000, 100000, 100000}, hi = {-100000, -100000, -100000};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    if (!(work ? v.tag2 : v.tag)) continue;
    if (v.Stok.x < lo.x) lo.x = v.Stok.x;
    if (v.Stok.y < lo.y) lo.y = v.Stok.y;
    if (v.Stok.z < lo.z) lo.z = v.Stok.z;
    if (v.Stok.x > hi.x) hi.x = v.Stok.x;
    if (v.Stok.y > hi.y) hi.y = v.Stok.y;
    if (v.Stok.z > hi.z) hi.z = v.Stok.z;
  }
  return CVector{(lo.x + hi.x) / 2, horizontal ? 0.0f : (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
}

int Recentre(int id) {
  const Centring k = id == 40089 ? MEAN : id == 486 ? BOX : BOX_H;
  SetWaitMouseCursorC();
  CommandLine(k == MEAN ? "CENTERED" : k == BOX ? "BOUNDING CENTER" : "BOUNDING CENTER HORIZONTAL");
  const SceneTable t = ActiveTable();
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < t.size(); ++i) {
      if (!t.selected(i)) continue;
      CObject3D* o = t.at(i);
      BakeRotation(o);
      const CVector c = CentreOf(o, k);
      CentreOn(o, k);
      o->Coo += c;
      resetobjecttags(o);
    }
    return COMMON_END;
  }
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  CommandTooltip(k == MEAN ? "CENTER" : "BOUND CENTER");
  const int n = Scene.Focus;
  const CVector p0 = o->Coo;
  if (Scene.VertexTagsMode) {
    BakeRotation(o);
    CVector c = {0, 0, 0};
    if (k == MEAN) {
      int m = 0;
      for (int i = 0; i < o->nVertices; ++i)
        if (o->Vertices[i].tag) c += o->Vertices[i].Stok, ++m;
      if (m) c = c * (1.0f / m);
    } else {
      c = MarkedBoxCentre(o, false, k == BOX_H);
    }
    MoveOrigin(o, c);
    resetobjecttags(o);
    if (k == BOX && TreeAt(n)) ApplyTranslationTree(o, TreeAt(n), p0 - o->Coo);
    return COMMON_END;
  }
  if (Scene.FacesMode && k != MEAN) {
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag2 = 0;
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& face = o->Faces[f];
      if (!face.tag2 || !FaceCornersValid(*o, face)) continue;
      o->Vertices[face.v0].tag2 = o->Vertices[face.v1].tag2 = o->Vertices[face.v2].tag2 = 1;
    }
    BakeRotation(o);
    MoveOrigin(o, MarkedBoxCentre(o, true, k == BOX_H));
    resetobjecttags(o);
    return COMMON_END;
  }
  if (CTree* tree = TreeAt(n)) {
    ApplyTransformTree(o, tree, BoneEditorInt(BoneEditor.keyNum));
    o->Coo += CentreOf(o, k);
    CentreOn(o, k);
    ApplyTranslationTree(o, tree, p0 - o->Coo);
  } else if (NodesAt(n) > 0) {
    ApplyTransformNoding(n);
    o->Coo += CentreOf(o, k);
    CentreOn(o, k);
    ApplyTranslationNoding(n, p0 - o->Coo);
  } else {
    BakeRotation(o);
    const CVector c = CentreOf(o, k);
    CentreOn(o, k);
    o->Coo += c;
  }
  resetobjecttags(o);
  return COMMON_END;
}

int Orientation(int) {
  const SceneTable t = ActiveTable();
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < t.size(); ++i)
      if (t.selected(i)) OrientationHighVertical(t.at(i));
  } else if (CObject3D* o = CurrentObject()) {
    OrientationHighVertical(o);
  }
  return CommandTooltip("RE-ORIENTATION");
}

// ---- Welds ----

// The welded form of slot i takes its place with its tags reset; a weld that
// gives no object (every face collapsed) leaves the object as it was.
void Welded(const SceneTable& t, int i, CObject3D* made) {
  CObject3D* o = t.at(i);
  if (!made || made == o) return;
  resetobjecttags(made);
  t.replace(i, made);
}

// "Linear" of an added object: its level of detail welded with it.
void WeldWithDetail(const SceneTable& t, int i, float mapping) {
  CObject3D* o = t.at(i);
  CObject3D* made = ConvertLinear(o, SMALLF, mapping);
  if (!made) return;
  if (o->child) {
    if (CObject3D* detail = ConvertLinear(o->child, SMALLF, mapping)) {
      DeleteObject(made->child);
      made->child = detail;
    }
  }
  Welded(t, i, made);
}

int Weld(int id) {
  SetWaitMouseCursorC();
  CommandLine(id == 40153 ? "LINEAR" : id == 263 ? "LINEARAPPROX" : "LINEARMESH");
  const SceneTable t = ActiveTable();
  const float fine = 0.1f * SMALLF2;
  if (TOGGLE_SELECTION) {
    CommandTooltip("LINEAR");
    for (int i = 0; i < t.size(); ++i) {
      if (!t.selected(i) || Keyed(t.at(i))) continue;
      if (id == 40153 && t.added)
        WeldWithDetail(t, i, fine);
      else
        Welded(t, i, ConvertLinear(t.at(i), SMALLF, id == 40153 ? 0.001f : id == 263 ? SMALLF2 : 100.0f));
    }
    SetArrowMouseCursorC();
    return COMMON_END;
  }
  const int i = Scene.Focus;
  CObject3D* o = t.at(i);
  if (!o || Keyed(o)) return COMMON_END;
  CommandTooltip(id == 40153 ? "LINEAR" : id == 263 ? "LINEAR APPROX" : "LINEAR MESH");
  const float mapping = id == 40153 ? fine : id == 263 ? SMALLF2 : 100.0f;
  if (Scene.FacesMode) {
    Welded(t, i, ConvertLinearSel(o, SMALLF, mapping));
  } else if (id == 40153) {
    if (t.added)
      WeldWithDetail(t, i, fine);
    else
      Welded(t, i, ConvertLinear(o, SMALLF, fine));
  } else if (id == 263) {
    const float t2 = Held(kLeftCommand) ? 10 * SMALLF2 : SMALLF2;
    const float t1 = Held(kLeftShift) ? 0.99f * minDistanceVerticesFaces(o) : SMALLF;
    Welded(t, i, ConvertLinear(o, t1, t2));
  } else {
    Welded(t, i, ConvertLinear(o, Held(kLeftShift) ? SMALLF3 : SMALLF, 100.0f));
  }
  SetArrowMouseCursorC();
  return COMMON_END;
}

// ---- Extract, detach ----

bool AnyTagged(const CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag2) return true;
  return false;
}

// Every face's group value: 1 for a tagged face, else 0. True when one is tagged.
bool GroupTagged(CObject3D* o) {
  bool any = false;
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    face.tag = face.tag2 != 0 ? 1 : 0;
    any = any || face.tag2 != 0;
  }
  return any;
}

int Extract(int) {
  if (TOGGLE_SELECTION) return COMMON_END;
  const SceneTable t = ActiveTable();
  CObject3D* o = t.at(Scene.Focus);
  if (!o) return COMMON_END;
  CommandTooltip("EXTRACT");
  if (o->nFaces <= 0) return COMMON_END;
  // The source stays as it was: its group values and vertex tags, which the
  // copy overwrites, are put back.
  std::vector<int> groups, tags;
  for (int f = 0; f < o->nFaces; ++f) groups.push_back(o->Faces[f].tag);
  for (int v = 0; v < o->nVertices; ++v) tags.push_back(o->Vertices[v].tag);
  CObject3D* part = GroupTagged(o) && t.room() ? o->DuplicateSelected2(1) : nullptr;
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = groups[f];
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag = tags[v];
  if (!part) return COMMON_END;
  SetFaceMarks(part, 0, 0);
  t.appendCurrent(part);
  ADDSCRIPT("EXTRACT");
  return COMMON_END;
}

int Detach(int) {
  if (TOGGLE_SELECTION) return COMMON_END;
  const SceneTable t = SceneTable{TOGGLE_ADDED == 1};
  CObject3D* o = t.at(Scene.Focus);
  if (!o) return COMMON_END;
  CommandTooltip(t.added ? "DETACH ADDED" : "DETACH");
  if (o->nFaces <= 0 || !AnyTagged(o) || !t.room()) return COMMON_END;
  GroupTagged(o);
  const int a = o->Status;
  CObject3D* rest = o->DuplicateSelected2(0);
  CObject3D* part = o->DuplicateSelected2(1);
  if (!rest || !part) {
    DeleteObject(rest);
    DeleteObject(part);
    return COMMON_END;
  }
  resetobjecttags(rest);
  resetobjecttags(part);
  rest->Status = a;
  part->Status = a;
  t.replace(Scene.Focus, rest);
  t.appendCurrent(part);
  ADDSCRIPT(t.added ? "DETACH ADDED" : "DETACH");
  return COMMON_END;
}

int DetachAllClose(int) {
  if (TOGGLE_SELECTION) return NothingToDo();
  if (CurrentObject()) DetachAllFacesGroupingSelected();
  return COMMON_END;
}

// ---- Add to selected, close ----

int AddToSelected(int) {
  SetWaitMouseCursorC();
  ADDSCRIPT("ADDTOSELECTED");
  if (TOGGLE_ADDED != 0 && TOGGLE_ADDED != 1) return COMMON_END;
  const SceneTable t = ActiveTable();
  const int c = Scene.Focus, p = Scene.FocusOld;
  CObject3D* C = t.at(c);
  CObject3D* P = t.at(p);
  if (c == p || !C || !P) return COMMON_END;
  CObject3D* D = P->Duplicate2();
  if (!D) return COMMON_END;
  const CMatrix M = Placement(P) * Placement(C).Inverse4x4();
  for (int i = 0; i < D->nVertices; ++i) D->Vertices[i].Stok = D->Vertices[i].Stok * M;
  if (!t.added && ((C->Status == 0) != (D->Status == 0))) D->InverseOrientation();
  C->Add(D);
  C->Modified = 1;
  DeleteObject(D);
  Scene.Focus = p;
  Scene.FocusOld = c;
  return COMMON_END;
}

int Close(int) {
  if (TOGGLE_ADDED) return COMMON_END;
  const SceneTable world{false};
  CObject3D* A = world.at(Scene.Focus);
  CObject3D* B = world.at(Scene.FocusOld);
  if (!A || !B) return COMMON_END;
  A->Calculate();
  B->Calculate();
  int last = -1;
  for (int i = 0; i < A->nVertices; ++i)
    if (A->Vertices[i].tag) last = i;
  if (last < 0) return COMMON_END;
  const CVector p = A->Vertices[last].Calc;
  int k = -1;
  float best = 1e7f;
  for (int j = 0; j < B->nVertices; ++j) {
    const float d = (B->Vertices[j].Calc - p).Norme();
    if (d < best) best = d, k = j;
  }
  if (k < 0) return COMMON_END;
  A->Coo += B->Vertices[k].Calc - p;
  A->Modified = 1;
  return COMMON_END;
}

// ---- Rebuild ----

int RebuildObject(int) {
  ADDSCRIPT("REBUILD");
  const SceneTable t = ActiveTable();
  if (!t.at(Scene.Focus)) return COMMON_END;
  CommandTooltip("RE-BUILD");
  t.replace(Scene.Focus, Rebuild(t.at(Scene.Focus)));
  if (CObject3D* o = t.at(Scene.Focus)) SetFaceMarks(o, 0, 0);
  return COMMON_END;
}

int NoBody(int) { return COMMON_END; }

}  // namespace

void RegisterObjectOperationCommands() {
  AddCommand(40126, InvertNormals);
  AddCommand(250, SmoothNormals);
  AddCommand(40089, Recentre);
  AddCommand(486, Recentre);
  AddCommand(16017, Recentre);
  AddCommand(15769, Orientation);
  AddCommand(40153, Weld);
  AddCommand(263, Weld);
  AddCommand(265, Weld);
  AddCommand(351, NoBody);
  AddCommand(687, Extract);
  AddCommand(264, Detach);
  AddCommand(15656, DetachAllClose);
  AddCommand(285, AddToSelected);
  AddCommand(325, Close);
  AddCommand(305, RebuildObject);
}
