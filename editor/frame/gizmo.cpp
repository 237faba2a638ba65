// The quick-edit gizmo: its gate, the three handles of the move, scale and
// rotate gizmos drawn and hovered at the camera target, the undo snapshot at
// the start of a drag and the drag steps on the current object, the multiple
// selection or the selected vertices; and the rotation rings and target
// arrows drawn beside it.
#include "editor/frame/gizmo.h"

#include <math.h>  // Required for: fabsf()

#include "editor/core/undo/undo.h"  // Required for: backup_undo, backup_undo_nolog, FinishUndoLines
#include "editor/selection/transform.h"
#include "editor/selection/vertexmoves.h"
#include "editor/state/extra_viewport.h"  // Required for: CircleOrientation, CircleOrientationSign
#include "editor/state/interface.h"       // Required for: TABCOMMAND
#include "editor/state/modes.h"
#include "editor/state/queues.h"  // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"    // Required for: Decalage
#include "editor/text/editinput.h"   // Required for: TabKeys, Bouton, xMouse, yMouse
#include "editor/text/shaderhost.h"  // Required for: edscript
#include "editor/textcommands/textcommands.h"  // Required for: script_ScaleVertices
#include "editor/viewport/gizmo.h"
#include "editor/viewport/arrows.h"  // Required for: DrawArrow2, DrawArrow2aa
#include "foundation/globals.h"       // Required for: Target, SCENEMODULE
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/scene/texturetools.h"  // Required for: UpdateAddedSuperRendu
#include "render/api.h"                  // Required for: Render
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

int axMouseQE = 0, ayMouseQE = 0;

namespace {

enum {
  kSpace = 32,
  kLeftShift = 329,
  kLeftOption = 335,
  kLeftCommand = 338,
};

// Undo snapshots at the start of a drag. A free drag has no keyword line: the
// move and rotate records are taken without one, as the scale record has none.
enum { kMoveRecord = 40045, kScaleRecord = 616616, kRotateRecord = 40062 };

enum Kind { MOVE, SCALE, ROTATE };

const CVector kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const CVector kRingNormals[3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
const float kColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

int TableCount(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }
int ActiveCount() { return TableCount(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld); }
CObject3D** ActiveTable() { return TOGGLE_ADDED ? Scene.Added : Scene.World; }
CObject3D* Current() {
  const int i = Scene.Focus;
  return i >= 0 && i < ActiveCount() ? ActiveTable()[i] : nullptr;
}
bool CurrentIsWorld() { return !TOGGLE_ADDED; }
bool CurrentHasTree() {
  const int i = Scene.Focus;
  return CurrentIsWorld() && i >= 0 && i < TableCount(Scene.nbWorld) && Scene.WorldTrees[i];
}

bool LetterHeld(char lower) { return TabKeys[(int)lower] || TabKeys[lower - 'a' + 'A']; }

bool Gated() {
  return Scene.Focus < 0 || Scene.FacesMode || Scene.FaceCreationMode || SCULPT_MANIA || GEOMETRY_BLENDING ||
         GEOMETRY_TAPING || TOGGLE_SELECTSHAPE || TOGGLE_SELECTPATHS || SPRAY_MANIA || BRUSH_MANIA ||
         MAPPEREDIT_MANIA || SCENEMODULE || edscript || TABCOMMAND || TabKeys[kLeftShift] || TabKeys[kLeftCommand];
}

CMatrix RotationOf(const CObject3D* o) {
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  return m;
}

// The emphasis and dimming divisor of handle n (0 to 2).
void Emphasis(Kind kind, int n, bool hovered, float* emphasis, float* divisor) {
  const int h = ACTIVATE_TRANSFORM;
  *emphasis = 1, *divisor = 1;
  if (kind == SCALE && (h == 4 || (h == 0 && TabKeys[kSpace]))) return;
  if (h == 0) {
    if (!hovered) *divisor = 1.4f;
    return;
  }
  if (h == n + 1) return;
  *emphasis = 0.5f, *divisor = 2;
}

// Draws the three handles; in an idle call each is tested just before it is
// drawn and the last one hit is returned (0 none).
int DrawHandles(Kind kind, const CVector& centre, bool test) {
  int found = 0;
  for (int n = 0; n < 3; ++n) {
    bool hit = false;
    if (test) {
      hit = kind == ROTATE ? TestDrawCircle3D(centre, kRingNormals[n]) : TestDrawSegment3D(centre, kAxes[n]);
      if (hit) found = n + 1;
    }
    float e, d;
    Emphasis(kind, n, hit, &e, &d);
    const float* c = kColours[n];
    if (kind == ROTATE)
      DrawCircle3D(centre, kRingNormals[n], c[0], c[1], c[2], e, d);
    else
      DrawSegment3D(centre, kAxes[n], c[0], c[1], c[2], e, d);
  }
  return found;
}

// The raw motion of this step, in pixels.
int Motion(Kind kind) {
  if (CircleOrientation == 1) return kind == ROTATE ? yMouse - ayMouseQE : ayMouseQE - yMouse;
  if (CircleOrientation == 0) return kind == ROTATE ? xMouse - axMouseQE : (xMouse - axMouseQE) * CircleOrientationSign;
  return 0;
}

int SizeFactorOf(float radius) {
  const int k = (int)(0.02f * radius);
  return k > 1 ? k : 1;
}

// Steps scale with the object: 1 below radius 100, 10 at radius 500.
int SizeFactor() {
  if (!TOGGLE_SELECTION) {
    CObject3D* o = Current();
    if (!o) return 1;
    o->Radius = o->CalculateRadius();
    return SizeFactorOf(o->Radius);
  }
  int k = 1;
  for (int i = 0; i < ActiveCount(); ++i) {
    CObject3D* o = ActiveTable()[i];
    if (!WorldObjectSelected[i] || !o) continue;
    const int ki = SizeFactorOf(o->CalculateRadius());
    if (ki > k) k = ki;
  }
  return k;
}

// Runs f on each selected object of the active table as the current one.
template <typename F>
void EachSelected(F f) {
  const int kept = Scene.Focus;
  for (int i = 0; i < ActiveCount(); ++i) {
    if (!WorldObjectSelected[i]) continue;
    Scene.Focus = i;
    f(i);
  }
  Scene.Focus = kept;
}

void MoveStep(int h, float m) {
  CVector a = kAxes[h - 1];
  if (Scene.VertexTagsMode) {
    CObject3D* o = Current();
    if (!o) return;
    const bool option = TabKeys[kLeftOption] != 0;
    if (option) {
      if (h == 1) a.Base(NORMALEXTRUDE, 0);
      if (h == 2) a = NORMALEXTRUDE;
      if (h == 3) a.Base(NORMALEXTRUDE, 1);
      a.Normalise();
    }
    CVector v = a * m;
    if (option) {
      MoveVerticesN(o, v);
    } else {
      // Into the object's own frame: the inverse of its rotation is its transpose.
      v = v * RotationOf(o).Transpose();
      MoveVertices(o, v);
    }
    return;
  }
  const CVector v = a * m;
  if (TOGGLE_SELECTION)
    EachSelected([&](int) { MoveSelectedWO(v.x, v.y, v.z); });
  else
    MoveSelectedWO(v.x, v.y, v.z);
}

void UniformScale(float s) {
  CObject3D* o = Current();
  if (!o || CurrentHasTree()) return;
  const float q = 1 + 0.25f * s;
  CMatrix m, r;
  m.Id();
  m.Scaling(q, q, q);
  r.Id();
  o->Apply(m, r);
  if (o->child) o->child->Apply(m, r);
  o->Modified = 1;
}

void ScaleStep(int h, float s) {
  const bool axis = h >= 1 && h <= 3;
  const CVector a = axis ? kAxes[h - 1] : CVector{0, 0, 0};
  const bool frozen = CurrentIsWorld() && Scene.SuperRendu;
  if (Scene.VertexTagsMode) {
    CObject3D* o = Current();
    if (axis && o && !frozen) script_ScaleVertices(o, a, s);
  } else if (TOGGLE_SELECTION) {
    if (axis && !frozen) {
      CVector C = {0, 0, 0}, E = {0, 0, 0};
      int n = 0;
      for (int i = 0; i < ActiveCount(); ++i) {
        CObject3D* o = ActiveTable()[i];
        if (!WorldObjectSelected[i] || !o) continue;
        C += o->Coo;
        ++n;
        for (int k = 0; o->Vertices && k < o->nVertices; ++k) {
          const CVector& p = o->Vertices[k].Stok;
          if (fabsf(p.x) > E.x) E.x = fabsf(p.x);
          if (fabsf(p.y) > E.y) E.y = fabsf(p.y);
          if (fabsf(p.z) > E.z) E.z = fabsf(p.z);
        }
      }
      if (n > 0) {
        C = C * (1.0f / (float)n);
        EachSelected([&](int) { ScaleSelectedWOmultiXYZ(a.x * s, a.y * s, a.z * s, E.x, E.y, E.z, C); });
      }
    }
  } else if (!TOGGLE_AMPOULES) {
    if (h == 4) {
      UniformScale(s);
    } else if (CObject3D* o = Current()) {
      const bool impostor = !CurrentIsWorld() && o->Impostor != -1;
      if (!frozen && !impostor) ScaleSelectedWO(a.x * s, a.y * s, a.z * s);
    }
  }
  UpdateAddedSuperRendu();
}

void RotateSelectedVertices(const CVector& a, float degrees) {
  CObject3D* o = Current();
  if (!o || !o->Vertices) return;
  o->Modified = 1;
  CVector c = {0, 0, 0};
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag) c += o->Vertices[i].Stok, ++n;
  if (n == 0) return;
  c = c * (1.0f / (float)n);
  CMatrix M;
  M.Id();
  M.Translation(-c.x, -c.y, -c.z);
  M.RotationAngleVecteurDegre(a, degrees);
  M.Translation(c.x, c.y, c.z);
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag) o->Vertices[i].Stok = o->Vertices[i].Stok * M;
}

void RotateStep(int h, int d) {
  const CVector a = kAxes[h - 1];
  const float f = (float)d * 0.25f;
  const int steps = (int)(20.0f * f);
  const CVector v = a * ((float)steps * 0.05f);
  if (Scene.VertexTagsMode) {
    const int u = -steps;
    RotateSelectedVertices(a, (float)u * (TabKeys[kSpace] ? 0.5f : 0.05f));
  } else if (!TOGGLE_SELECTION) {
    RotSelectedWO(v.x, v.y, v.z);
  } else if (TabKeys[kLeftOption]) {
    EachSelected([&](int) { RotSelectedWO(v.x, v.y, v.z); });
  } else {
    RotSelectedWOs2(v.x, v.y, v.z);
  }
}

void DragStep(Kind kind) {
  const int h = ACTIVATE_TRANSFORM;
  const bool axis = h >= 1 && h <= 3;
  if (!axis && !(kind == SCALE && h == 4)) return;
  const int d = Motion(kind);
  if (kind == ROTATE) {
    RotateStep(h, d);
    return;
  }
  // Steps of 0.05: a one-pixel motion counts for nothing.
  const float s = -(float)(int)(20.0f * (float)d / 32.0f) * 0.05f;
  const float m = s * (float)SizeFactor();
  if (kind == MOVE)
    MoveStep(h, m);
  else
    ScaleStep(h, m);
}

void EndDrag(Kind kind) {
  if (kind == SCALE) {
    ACTIVATE_TRANSFORM = ACTIVATE_TRANSFORM > 3 ? -1 : 0;
    return;
  }
  ACTIVATE_TRANSFORM = 0;
  FLAG_NEWOBJECT = 888;
}

void StartDrag(Kind kind, int handle) {
  ACTIVATE_TRANSFORM = handle;
  if (kind == MOVE) backup_undo_nolog(kMoveRecord, 0);
  if (kind == SCALE) backup_undo(kScaleRecord, 0);
  if (kind == ROTATE) backup_undo_nolog(kRotateRecord, 0);
  FinishUndoLines();
}

void StoreMouse() {
  axMouseQE = xMouse;
  ayMouseQE = yMouse;
}

}  // namespace

void ProcessQuickEdit() {
  PROCESS_QUICK_EDIT = 0;
  if (Gated()) return;
  Kind kind;
  if (LetterHeld('t'))
    kind = MOVE;
  else if (LetterHeld('s'))
    kind = SCALE;
  else if (LetterHeld('r'))
    kind = ROTATE;
  else {
    StoreMouse();
    return;
  }
  PROCESS_QUICK_EDIT = 1;
  const CVector centre = Target;
  CMatrix world;
  world.Id();
  CObject3D* o = Current();
  if (kind != MOVE && !TOGGLE_SELECTION && o) world = RotationOf(o);
  Render.LoadWorldMatrix(world);

  const bool idle = ACTIVATE_TRANSFORM == 0;
  const bool uniform = kind == SCALE && TabKeys[kSpace] && !TOGGLE_SELECTION && !Scene.VertexTagsMode;
  int handle = DrawHandles(kind, centre, idle && !uniform);
  if (idle && uniform) {
    handle = 4;
    CircleOrientation = 1;
    CircleOrientationSign = 1;
  }

  if (idle) {
    if (handle && Bouton[0]) StartDrag(kind, handle);
  } else if (!Bouton[0]) {
    EndDrag(kind);
  } else {
    DragStep(kind);
  }
  StoreMouse();
}

void DrawRotation() {
  CObject3D* o = Current();
  if (!o) return;
  const CMatrix R = RotationOf(o);
  CVector centre = o->Coo;
  const int i = Scene.Focus;
  if (CurrentHasTree() && SELECTED_PIVOT >= 0) {
    CTree* t = Scene.WorldTrees[i];
    CNode* bone = nullptr;
    if (t->Root) t->GetNodeById(t->Root, &bone, SELECTED_PIVOT);
    if (bone && t->Matrices && bone->Id >= 0 && bone->Id < t->MatrixCount)
      centre = o->Coo + (bone->Pivot * t->Matrices[bone->Id]) * R;
  }
  Render.LoadWorldMatrixId();
  for (int n = 0; n < 3; ++n) {
    const float* c = kColours[n];
    DrawCircle3D(centre, kRingNormals[n] * R, c[0], c[1], c[2], 1, 1);
  }
}

void DrawDecalage() {
  if (!(Decalage.Norme() > 1)) return;
  CObject3D* o = Current();
  if (!o) return;
  const CVector p = o->Coo + Decalage;
  const int slots[3] = {1090, 1091, 1092};
  for (int n = 0; n < 3; ++n) DrawArrow2aa(p, p + kAxes[n] * 0.2f, 1, slots[n]);
  for (int n = 0; n < 3; ++n) DrawArrow2(p, p - kAxes[n] * 0.2f, 0.5f, slots[n]);
}
