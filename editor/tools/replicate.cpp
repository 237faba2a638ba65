// The replicate tool: the slot-1 reference previewed standing on the face of
// the current object under the mouse, its keys, the commit of a click, and the
// four slots drawn as icons in the lower right corner.
#include <math.h>    // Required for: truncf(), sqrtf(), fabsf()
#include <string.h>  // Required for: memcpy()

#include "editor/selection/picking.h"     // Required for: GetFaceObjectMouseObject()
#include "editor/state/banks.h"           // Required for: ReplicateAdded ... ReplicateAdded4
#include "editor/state/extra_create.h"    // Required for: SPOUZE_FORMS
#include "editor/state/extra_modes.h"     // Required for: the replicate globals
#include "editor/state/extra_viewport.h"  // Required for: FACE, Pointer
#include "editor/state/view.h"            // Required for: POS_XDEPYDEP
#include "editor/text/editinput.h"        // Required for: TabKeys, Bouton, xMouse, RENDERX
#include "editor/tools/autopatch.h"
#include "editor/tools/cut.h"
#include "editor/tools/marker.h"  // Required for: DrawSurfaceMarker()
#include "editor/tools/placingtools.h"
#include "editor/tools/poseadded.h"
#include "editor/tools/replicacommit.h"
#include "editor/tools/shrinkwrap.h"  // Required for: FreeSpouzeCache()
#include "editor/viewport/project.h"  // Required for: ProjectView()
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

const int kKeyPageUp = 300, kKeyPageDown = 301;
const int kKeyUp = 256, kKeyDown = 257, kKeyLeft = 258, kKeyRight = 259, kKeySpace = 32;
const int kKeyl = 108, kKeyL = 76, kKey2 = 50, kKey3 = 51, kKey4 = 52, kKeyy = 121, kKeyY = 89;
const int kKeyControl = 332, kKeyd = 100, kKeyw = 119, kKeyW = 87, kKeyx = 120, kKeyX = 88;
const float kRadiusMin = 0.2f, kRadiusMax = 32.0f;
const int kCursorSlot = 1026;
const unsigned int kPreviewFlags = 0xA00087;
const float kInfinity = 1e30f;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

bool Finite(float x) { return x - x == 0.0f; }

void ScaleKeys() {
  float& r = RADIUS_IMPOSTORS_PATCHSILLY;
  INC_RADIUS_IMPOSTORS_PATCHSILLY = COUNT_RADIUS_IMPOSTORS_PATCHSILLY < 6 ? 0.01f : 0.05f;
  if (TabKeys[kKeyPageUp]) {
    r += INC_RADIUS_IMPOSTORS_PATCHSILLY;
    ++COUNT_RADIUS_IMPOSTORS_PATCHSILLY;
  } else if (TabKeys[kKeyPageDown]) {
    r -= INC_RADIUS_IMPOSTORS_PATCHSILLY;
    ++COUNT_RADIUS_IMPOSTORS_PATCHSILLY;
  } else {
    COUNT_RADIUS_IMPOSTORS_PATCHSILLY = 0;
  }
  if (!(r >= kRadiusMin)) r = kRadiusMin;  // a NaN scale too
  if (r > kRadiusMax) r = kRadiusMax;
}

void ArrowKeys() {
  if (LOCK_POINTER_PATCHSILLY) {
    if (ReplicateAdded) {
      const float d = 0.05f * ReplicateAdded->Radius;
      if (TabKeys[kKeyLeft]) DECALAGE_IMPOSTORS_PATCHSILLY_X -= d;
      if (TabKeys[kKeyRight]) DECALAGE_IMPOSTORS_PATCHSILLY_X += d;
      if (TabKeys[kKeyUp]) DECALAGE_IMPOSTORS_PATCHSILLY_Z -= d;
      if (TabKeys[kKeyDown]) DECALAGE_IMPOSTORS_PATCHSILLY_Z += d;
    }
  } else {
    if (TabKeys[kKeyLeft]) ANGLE_IMPOSTORS_PATCH -= 5;
    if (TabKeys[kKeyRight]) ANGLE_IMPOSTORS_PATCH += 5;
    if (TabKeys[kKeyUp]) ANGLE_IMPOSTORS_PATCH2 -= 5;
    if (TabKeys[kKeyDown]) ANGLE_IMPOSTORS_PATCH2 += 5;
  }
  if (TabKeys[kKeySpace]) {
    RADIUS_IMPOSTORS_PATCHSILLY = 1;
    ANGLE_IMPOSTORS_PATCH = ANGLE_IMPOSTORS_PATCH2 = 0;
    TabKeys[kKeySpace] = 0;
  }
}

CObject3D* WorkingCopy(CObject3D* w) { return w->Status != 0 ? w->Inverse2() : w->Duplicate2(); }

// The working copy of the current object: the shrink-wrap cache of a world
// object in shrink-wrap mode, else a copy the frame frees.
CObject3D* Target() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return i >= 0 && i < Count(Scene.nbAdded) && Scene.Added[i] ? Scene.Added[i]->Duplicate2() : nullptr;
  if (i < 0 || i >= Count(Scene.nbWorld) || !Scene.World[i]) return nullptr;
  CObject3D* w = Scene.World[i];
  CObject3D* t = nullptr;
  if (SPOUZE_FORMS) {
    if (!SPOUZE_OBJECT_REWORKED || SPOUZE_SELECTED != i || SPOUZE_OBJECT_REWORKED_nv != w->nVertices ||
        SPOUZE_OBJECT_REWORKED_nf != w->nFaces) {
      FreeSpouzeCache();
      SPOUZE_SELECTED = i;
      SPOUZE_OBJECT_REWORKED_nv = w->nVertices;
      SPOUZE_OBJECT_REWORKED_nf = w->nFaces;
      CObject3D* copy = WorkingCopy(w);
      CObject3D* welded = ConvertLinear(copy, SMALLF, 100);
      if (welded) {
        DeleteObject(copy);
      } else {
        welded = copy;
      }
      welded->SetF012();
      SPOUZE_OBJECT_REWORKED = welded;
    }
    t = SPOUZE_OBJECT_REWORKED;
  } else {
    FreeSpouzeCache();
    t = WorkingCopy(w);
  }
  t->Status = 0;
  return t;
}

void SwapSlot(int key, CObject3D*& slot) {
  if (!TabKeys[key]) return;
  if (slot) {
    CObject3D* a = ReplicateAdded;
    ReplicateAdded = slot;
    slot = a;
  }
  TabKeys[key] = 0;
}

void SlotKeys() {
  LOCK_POINTER_PATCHSILLY = TabKeys[kKeyl] || TabKeys[kKeyL] ? 1 : 0;
  if (!LOCK_POINTER_PATCHSILLY) DECALAGE_IMPOSTORS_PATCHSILLY_X = DECALAGE_IMPOSTORS_PATCHSILLY_Z = 0;
  SwapSlot(kKey2, ReplicateAdded2);
  SwapSlot(kKey3, ReplicateAdded3);
  SwapSlot(kKey4, ReplicateAdded4);
  if (TabKeys[kKeyy] || TabKeys[kKeyY]) {
    TabKeys[kKeyy] = TabKeys[kKeyY] = 0;
    float& a = ANGLE_IMPOSTORS_PATCH;
    a += 90;
    while (a > 360) a -= 360;
    a = (float)(int)(a * 0.011111111f) * 90;
  }
}

void CursorQuad(const ScreenPoint& s, float r, float g, float b, float a) {
  if (Finite(s.x) && Finite(s.y)) Render.Quad(s.x - 64, s.y - 64, 128, 128, 0, 0, 1, 1, r, g, b, a);
}

// Index of the smallest of three by the tool's rule: the first when strictly
// below both others, else the second when strictly below both others, else the third.
int Nearest(const float d[3]) {
  if (d[0] < d[1] && d[0] < d[2]) return 0;
  if (d[1] < d[0] && d[1] < d[2]) return 1;
  return 2;
}

CVector Unit(const CVector& v) {
  const float l = v.Norme();
  return l > 0 ? v * (1.0f / l) : v;
}

struct Blend {
  CVector n;
  int corner = -1;  // the snapped corner's vertex, -1 none
  ScreenPoint cornerAt{0, 0, 0, 0};
  bool crease = false;
  ScreenPoint a{0, 0, 0, 0}, b{0, 0, 0, 0};  // the crease edge's ends
};

// The face normal blended toward the neighbour across the edge nearest the
// mouse and toward the nearest corner's normal.
Blend Neighbourhood(CObject3D* t, int face, const CVector& n0) {
  Blend r;
  r.n = n0;
  const CFace& f = t->Faces[face];
  const int c[3] = {f.v0, f.v1, f.v2};
  const int nb[3] = {f.f01, f.f12, f.f20};
  ScreenPoint s[3];
  for (int k = 0; k < 3; ++k) s[k] = ProjectView(t->Vertices[c[k]].Calc);
  const float mx = (float)xMouse, my = (float)yMouse;
  float d[3];
  CVector other[3];
  for (int k = 0; k < 3; ++k) {
    const ScreenPoint& a = s[k];
    const ScreenPoint& b = s[(k + 1) % 3];
    const bool linked = nb[k] >= 0 && nb[k] < t->nFaces;
    other[k] = linked ? t->Faces[nb[k]].NormCalc : n0;
    const float ex = b.x - a.x, ey = b.y - a.y, len = sqrtf(ex * ex + ey * ey);
    // An edge without a neighbour face is infinitely far.
    d[k] = linked && len > 0 ? fabsf(((mx - a.x) * ey - (my - a.y) * ex) / len) : kInfinity;
    if (!(d[k] == d[k])) d[k] = kInfinity;
  }
  const int e = Nearest(d);
  const CVector& m = other[e];
  r.crease = m.x * n0.x + m.y * n0.y + m.z * n0.z < 0.9f;
  r.a = s[e];
  r.b = s[(e + 1) % 3];
  float k = d[e] < 42 ? 0.5f - d[e] / 84 : 0;
  k = k < 0 ? 0 : k > 1 ? 1 : k;
  r.n = Unit(r.n + (m - r.n) * k);
  float dc[3];
  for (int i = 0; i < 3; ++i) {
    dc[i] = sqrtf((mx - s[i].x) * (mx - s[i].x) + (my - s[i].y) * (my - s[i].y));
    if (!(dc[i] == dc[i])) dc[i] = kInfinity;
  }
  const int q = Nearest(dc);
  if (dc[q] < 21) {
    float h = 1 - dc[q] / 21;
    h = h < 0 ? 0 : h > 1 ? 1 : h;
    r.n = Unit(r.n + (t->Vertices[c[q]].NormCalc - r.n) * h);
    r.corner = c[q];
    r.cornerAt = s[q];
  }
  return r;
}

void DrawCrease(const Blend& b) {
  static const float kShift[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  Render.Line(b.a.x, b.a.y, b.b.x, b.b.y, 0, 0.4f, 1);
  for (int k = 1; k < 5; ++k) {
    Render.Line(b.a.x + kShift[k][0], b.a.y + kShift[k][1], b.b.x, b.b.y, 0, 0.4f, 1);
    Render.Line(b.a.x, b.a.y, b.b.x + kShift[k][0], b.b.y + kShift[k][1], 0, 0.4f, 1);
  }
}

// Shades the shading source, clears the reference's tags and rebuilds the
// preview buffer when the reference changed; gives e.
float PrepareReference(CObject3D* ref) {
  CObject3D* src = ReplicaInstanceSource(ref);
  if (!src) src = ref;
  float e = -100000.0f;
  const CVector& L = Scene.DayLightVector;
  for (int i = 0; i < src->nVertices; ++i) {
    CVertex& v = src->Vertices[i];
    float b = -(v.Norm.x * L.x + v.Norm.y * L.y + v.Norm.z * L.z);
    b = !(b >= 0.3f) ? 0.3f : b > 1 ? 1 : b;
    v.Diffuse.Init(0.5f * b, b, b, 0.5f);
    if (v.Stok.y > e) e = v.Stok.y;
  }
  for (int f = 0; f < ref->nFaces; ++f) ref->Faces[f].tag = 0;
  if (ref->nFaces != NFACESREP || ref->Faces[0].nT != NTREP || ref != replicate_used) {
    ref->Radius = src->CalculateRadius();
    if (vb_poseadded) FreeVB(vb_poseadded);
    NTREP = ref->Faces[0].nT;
    NFACESREP = ref->nFaces;
    replicate_used = ref;
    vb_poseadded = Render.CreateMultiGroupFrom(src, kPreviewFlags);
  }
  return e;
}

void Icons() {
  CObject3D* slots[4] = {ReplicateAdded, ReplicateAdded2, ReplicateAdded3, ReplicateAdded4};
  static const float kRow[4] = {0.22f, 0.165f, 0.11f, 0.055f};
  const float side = 0.05f * (float)RENDERX;
  for (int k = 0; k < 4; ++k) {
    if (!slots[k]) continue;
    ReplicateDrawSecondary(slots[k]);
    Render.SetParams(6, 1);
    Render.SetParams(1, 0);
    Render.SetParams(21, 264);
    Render.SetTexture(-1);
    Render.Quad((float)RENDERX - 0.055f * (float)RENDERX, (float)RENDERY - kRow[k] * (float)RENDERX, side, side, 0, 0,
                1, 1, 1, 1, 1);
    Render.SetParams(6, 0);
    Render.SetParams(1, 1);
    Render.SetParams(21, 265);
  }
}

// Steps 6 to 11 of a frame over the target. False when the frame ends at once.
bool OverTarget(CObject3D* target, bool click) {
  const int face = FACE;
  if (face < 0 || face >= target->nFaces || !FaceCornersValid(*target, target->Faces[face])) return true;
  if (ReplicateAdded) SlotKeys();
  DrawSurfaceMarker(Pointer);
  target->Calculate();
  unsigned short words[4];
  memcpy(words, &target->Vertices[target->Faces[face].v0].Map2, sizeof words);
  Blend blend;
  blend.n = target->Faces[face].NormCalc;
  if (SPOUZE_FORMS && (TabKeys[kKeyw] || TabKeys[kKeyW] || TabKeys[kKeyx] || TabKeys[kKeyX]))
    blend = Neighbourhood(target, face, blend.n);
  CObject3D* ref = ReplicateAdded;
  if (!ref || ref->nFaces < 1 || !ref->Faces) return true;

  ReplicaPlacement p;
  p.reference = ref;
  p.target = target;
  p.index = Scene.Focus;
  p.face = face;
  p.n = blend.n;
  p.R = RADIUS_IMPOSTORS_PATCHSILLY;
  p.P0 = Pointer;
  p.P0.x = truncf(p.P0.x * 10.0f) / 10.0f;
  p.P0.z = truncf(p.P0.z * 10.0f) / 10.0f;
  p.bone = words[0];
  p.e = PrepareReference(ref);

  CMatrix M;
  M.Id();
  M.Scaling(p.R, p.R, p.R);
  M.Translation(DECALAGE_IMPOSTORS_PATCHSILLY_X, 0, DECALAGE_IMPOSTORS_PATCHSILLY_Z);
  M.RotationDegre(ANGLE_IMPOSTORS_PATCH2, ANGLE_IMPOSTORS_PATCH, 0);
  M.Orientation_y(p.P0 + p.n * (p.R * p.e), -p.n);
  Render.SetParams(21, 264);
  Render.SetParams(21, 257);
  Render.SetParams(21, 32);
  Render.SetParams(4, 5);
  Render.SetParams(1, 1);
  Render.SetParams(11, 8);
  if (vb_poseadded) {
    Render.LoadWorldMatrix(M);
    Render.SetVertexBuffer(vb_poseadded);
    Render.DrawVertexBuffer();
  }
  Render.SetParams(11, 0);
  Render.SetParams(21, 265);
  Render.SetParams(1, 0);
  Render.SetParams(4, 5);
  Render.SetTexture(kCursorSlot);
  Render.SetParams(6, 1);
  CursorQuad(ProjectView(Pointer), blend.corner >= 0 ? 0.0f : 1.0f, 1, 0, 0.5f);
  if (blend.corner >= 0 && Finite(blend.cornerAt.x) && Finite(blend.cornerAt.y))
    Render.Quad(blend.cornerAt.x - 12, blend.cornerAt.y - 12, 24, 24, 0, 0, 1, 1, 0, 0.4f, 1);
  else if (blend.crease)
    DrawCrease(blend);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
  Render.LoadWorldMatrixId();

  if (!click) return true;
  if (TabKeys[kKeyControl] && TabKeys[kKeyd]) {
    target->SetF012Near();
    for (int f = 0; f < target->nFaces; ++f) target->Faces[f].tag = 0;
    recTagCoplanarFaces(target, face, face, 1);
    AutoPatchSillyReplicatePointer(ref, target, 1, face, 1.0f);
  } else if (TabKeys[kKeyControl]) {
    ReplicaWrapCommit(p);
    Bouton[0] = 0;
  } else {
    Bouton[0] = 0;
    return ReplicaPlainCommit(p);
  }
  return true;
}

}  // namespace

void DrawSillyReplicate() {
  const bool dragFree = POS_XDEPYDEP == 0;
  ScaleKeys();
  ArrowKeys();
  CObject3D* target = Target();
  if (target) {
    const bool click = Bouton[0] && dragFree;
    if (!Bouton[0]) POS_XDEPYDEP = 0;
    bool goOn = true;
    if (GetFaceObjectMouseObject(Scene.Focus, target, 1) == Scene.Focus) goOn = OverTarget(target, click);
    if (target != SPOUZE_OBJECT_REWORKED) DeleteObject(target);
    if (!goOn) return;
  }
  Icons();
}
