// The replica icons drawn into the first secondary surface, and the posing of
// added objects: the per-frame preview under the mouse and the click that
// stores a copy of replicate slot 1.
#include "editor/tools/poseadded.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "editor/state/banks.h"        // Required for: ReplicateAdded ... ReplicateAdded4
#include "editor/state/extra_create.h"  // Required for: POZADDED_SINGLE
#include "editor/state/extra_input.h"   // Required for: POZADDED_SELECTMODE
#include "editor/state/extra_modes.h"   // Required for: POZADDED_SINGLE_START, ROTATION_POZADDED, vb_poseadded
#include "editor/state/extra_vframe.h"  // Required for: angle
#include "editor/state/extra_viewport.h"  // Required for: Pointer
#include "editor/state/hooks_undo.h"    // Required for: BackupUndoThroughHook
#include "editor/state/messages.h"      // Required for: TooltipMessage, EditorInfos
#include "editor/state/modes.h"         // Required for: SELECTION
#include "editor/state/queues.h"        // Required for: FLAG_NEWOBJECT
#include "editor/text/editinput.h"      // Required for: TabKeys, Bouton, RENDERX, RENDERY
#include "editor/tools/marker.h"  // Required for: ObjectPlacement()
#include "editor/tools/placingtools.h"
#include "editor/tools/tools.h"
#include "editor/viewport/hoverpick.h"  // Required for: GetObjectMouseCloserPOZ
#include "foundation/globals.h"         // Required for: MVIEW
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"  // Required for: FX_BUMPWO_D_AMB
#include "scene/qel.h"

int POZADDED_FULL_SHOWN = 0;

namespace {

enum { KEY_SHIFT = 329 };

int Clamp(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D** const kSlots[4] = {&ReplicateAdded, &ReplicateAdded2, &ReplicateAdded3, &ReplicateAdded4};

void ReleaseBuffer(CVertexBuffer*& vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
  vb = nullptr;
}

// The largest local y of the object's vertices, `from` without vertices.
float TopY(const CObject3D* o, float from) {
  float e = from;
  for (int i = 0; o->Vertices && i < o->nVertices; ++i)
    if (o->Vertices[i].Stok.y > e) e = o->Vertices[i].Stok.y;
  return e;
}

// The added object the reference's instance source names; null (own geometry)
// for a negative index, one outside the table or an empty entry.
CObject3D* InstanceSource(const CObject3D* ref) {
  const int s = ref->Impostor;
  if (s < 0 || s >= Clamp(Scene.nbAdded)) return nullptr;
  return Scene.Added[s];
}

float RadiusOf(CObject3D* o) { return o->Radius >= 0 ? o->Radius : o->CalculateRadius(); }

bool Down(int lower, int upper) { return TabKeys[lower] == 1 || TabKeys[upper] == 1; }

struct Extents {
  float x0 = 100000, x1 = -100000, z0 = 100000, z1 = -100000;
};

// The object's x and z extents under the quarter turn.
Extents Turned(const CObject3D* o) {
  CMatrix R;
  R.Id();
  R.RotationDegre(0, (float)ROTATION_POZADDED, 0);
  Extents e;
  for (int i = 0; o->Vertices && i < o->nVertices; ++i) {
    const CVector p = o->Vertices[i].Stok * R;
    if (p.x < e.x0) e.x0 = p.x;
    if (p.x > e.x1) e.x1 = p.x;
    if (p.z < e.z0) e.z0 = p.z;
    if (p.z > e.z1) e.z1 = p.z;
  }
  return e;
}

// One axis of the snap: the reference spanning a0..a1 about x against a
// neighbour spanning b0..b1.
float Push(float x, float b0, float b1, float a0, float a1) {
  if (b0 > x) return b0 - a1;
  if (b1 < x) return b1 - a0;
  const float inside = x + a0 < b0 ? b0 - a0 : x;
  return b1 < inside + a1 ? b1 - a1 : inside;
}

// The point is lowered onto the neighbours a vertical probe of reach 4 r
// crosses, and pushed against their boxes along x and z while those keys are held.
void SnapToNeighbours(CVector& p, const Extents& a, float r) {
  CVector lo{p.x, p.y - 4 * r, p.z};
  CVector hi{p.x, p.y + 4 * r, p.z};
  const bool snapX = Down(120, 88), snapZ = Down(122, 90);
  for (int j = 0; j < Clamp(Scene.nbAdded); ++j) {
    CObject3D* o = Scene.Added[j];
    if (!o || !o->Vertices || o->nVertices <= 0) continue;
    const float dx = lo.x - o->Coo.x, dz = lo.z - o->Coo.z;
    if (!(sqrtf(dx * dx + dz * dz) < 2 * RadiusOf(o))) continue;
    o->Calculate();
    for (int f = 0; o->Faces && f < o->nFaces; ++f) {
      if (!FaceCornersValid(*o, o->Faces[f])) continue;
      if (o->IntersectFace(lo, hi, &o->Faces[f]) && o->HitPoint.y < p.y) p.y = o->HitPoint.y;
    }
    float bx0 = 100000, bx1 = -100000, bz0 = 100000, bz1 = -100000;
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& w = o->Vertices[i].Calc;
      if (w.x < bx0) bx0 = w.x;
      if (w.x > bx1) bx1 = w.x;
      if (w.z < bz0) bz0 = w.z;
      if (w.z > bz1) bz1 = w.z;
    }
    if (snapX) p.x = Push(p.x, bx0, bx1, a.x0, a.x1);
    if (snapZ) p.z = Push(p.z, bz0, bz1, a.z0, a.z1);
  }
}

// The surface point under the mouse (world and added objects in sub-mode 0,
// world objects otherwise) into Pointer; false on a miss.
bool Pick() {
  const int hit = POZADDED_SELECTMODE == 0 ? GetObjectMouseCloserPOZ() : GetObjectMouseCloserPOZNOADD();
  return hit >= 0;
}

// Truncation toward zero of x and z to multiples of 0.1.
void Truncate(CVector& p) {
  p.x = truncf(10 * p.x) * 0.1f;
  p.z = truncf(10 * p.z) * 0.1f;
}

void SlotKeys() {
  for (int k = 0; k < 3; ++k) {
    if (TabKeys[50 + k] != 1) continue;
    TabKeys[50 + k] = 0;
    CObject3D*& other = *kSlots[k + 1];
    if (!other) continue;
    CObject3D* first = ReplicateAdded;
    ReplicateAdded = other;
    other = first;
  }
}

void QuarterTurn() {
  if (!Down(121, 89)) return;
  TabKeys[121] = TabKeys[89] = 0;
  ROTATION_POZADDED = ROTATION_POZADDED < 270 ? ROTATION_POZADDED + 90 : 0;
}

// Shading by the daylight, the preview buffer, the snap and the draw of the
// reference standing at Pointer.
void Preview(CObject3D* ref) {
  Truncate(Pointer);
  const CVector& light = Scene.DayLightVector;
  for (int i = 0; i < ref->nVertices; ++i) {
    float b = -ref->Vertices[i].Norm.dot(light);
    if (b < 0.3f) b = 0.3f;
    if (b > 1) b = 1;
    ref->Vertices[i].Diffuse.Init(0.5f * b, b, b, 0.5f);
  }
  const float e = TopY(ref, -100000);
  for (int f = 0; f < ref->nFaces; ++f) ref->Faces[f].tag = 0;

  if (ref->nFaces != NFACESREP || ref->Faces[0].nT != NTREP || ref != replicate_used || !vb_poseadded) {
    ref->Radius = ref->CalculateRadius();
    ReleaseBuffer(vb_poseadded);
    NTREP = ref->Faces[0].nT;
    NFACESREP = ref->nFaces;
    replicate_used = ref;
    vb_poseadded = Render.CreateMultiGroupFrom(ref, 0xA00087);
  }

  if (POZADDED_SELECTMODE == 0 && Clamp(Scene.nbAdded) > 0) SnapToNeighbours(Pointer, Turned(ref), RadiusOf(ref));
  Pointer.y -= e;

  if (!vb_poseadded) return;
  CMatrix M;
  M.Id();
  M.RotationDegre(0, (float)ROTATION_POZADDED, 0);
  M.Translation(Pointer);
  Render.LoadWorldMatrix(M);
  Render.SetParams(4, 5);
  Render.SetParams(1, 1);
  Render.SetParams(11, 8);
  Render.SetParams(21, 264);
  Render.SetParams(21, 257);
  Render.SetParams(21, 32);
  Render.SetVertexBuffer(vb_poseadded);
  Render.DrawVertexBuffer();
  Render.SetParams(21, 265);
  Render.SetParams(11, 0);
}

void Icons() {
  static const float kRows[4] = {0.22f, 0.165f, 0.11f, 0.055f};
  const float W = (float)RENDERX;
  for (int i = 0; i < 4; ++i) {
    CObject3D* o = *kSlots[i];
    if (!o) continue;
    ReplicateDrawSecondary(o);
    Render.SetParams(6, 1);
    Render.SetParams(1, 0);
    Render.SetParams(21, 264);
    Render.SetTexture(-1);
    Render.Quad((float)RENDERX - 0.055f * W, (float)RENDERY - kRows[i] * W, 0.05f * W, 0.05f * W, 0, 0, 1, 1, 1, 1,
                1);
    Render.SetParams(6, 0);
    Render.SetParams(1, 1);
    Render.SetParams(21, 265);
  }
}

// Renders into the first secondary surface with the given buffer; the radius
// is the object's as stored.
void DrawIntoSecondary(CObject3D* obj, CVertexBuffer* vb) {
  const CMatrix viewProjection = Render.proj;
  CVector light{1, -1, 0};
  light.Normalise();
  Render.SetParams(9, 50038);
  Render.SetParams(8, 37);
  Render.SetViewport(0, 0, Render.GetWidth(), Render.GetHeight());
  Render.ClearVideoAndZBuffer();
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);

  CVertexBuffer* fx = Scene.SceneEffects[FX_BUMPWO_D_AMB];
  if (fx && vb) {
    float x0 = 1000, x1 = -1000, y0 = 1000, y1 = -1000, z0 = 1000, z1 = -1000;
    for (int i = 0; obj->Vertices && i < obj->nVertices; ++i) {
      const CVector& p = obj->Vertices[i].Stok;
      if (p.x < x0) x0 = p.x;
      if (p.x > x1) x1 = p.x;
      if (p.y < y0) y0 = p.y;
      if (p.y > y1) y1 = p.y;
      if (p.z < z0) z0 = p.z;
      if (p.z > z1) z1 = p.z;
    }
    const float dx = x1 - x0, dz = z1 - z0;
    float span = sqrtf(dx * dx + dz * dz);
    if (span < 2) span = 2;
    const float k = (y1 - y0) / 2;
    const float m = y1 - k;
    const CVector eye{0, m - 0.5f, (0.8333333f * obj->Radius + k + span) / 2};
    CMatrix view;
    view.View(eye, CVector{0, m, 0} - eye, 0);

    CMatrix id;
    id.Id();
    fx->setMatrix("REFLEC", id);
    Render.SetProjection();
    Render.LoadViewMatrix(view);
    fx->setMatrixViewProj("VIEWPROJ");
    Render.SetEffect(fx);
    CMatrix world;
    world.Id();
    world.RotationDegre(0, angle, 0);
    fx->setMatrix("WORLD", world);
    fx->setVector("LightDir", light);
    fx->setVector("Color", CVector{1, 1, 1});
    fx->setVector("Ambient", CVector{0.5f, 0.5f, 0.5f});

    Render.SetParams(21, 264);
    Render.SetParams(21, 16);
    Render.SetParams(21, 257);
    Render.SetParams(6, 1);
    Render.SetParams(1, 1);
    Render.SetVertexBuffer(vb);
    Render.DrawVertexBuffer();
    Render.SetParams(21, 265);
    Render.SetEffect(nullptr);
    Render.SetEffectContext(nullptr);
  }
  Render.SetParams(9, 13);

  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  // The view's own projection may differ from the default one (a field of view, a zoom).
  Render.LoadProjMatrix(viewProjection);
  Render.LoadViewMatrix(MVIEW);
}

// The copy's place: at Pointer, turned by the quarter turn; with Shift its top
// (from the vertices of `top`) stands at Pointer.
void Place(CObject3D* o, const CObject3D* top, bool shift) {
  o->Coo = Pointer;
  if (shift) o->Coo.y = Pointer.y - TopY(top, -10000);
  o->Rot = CVector{0, (float)ROTATION_POZADDED, 0};
}

// A copy of the reference merged into the gathering object, expressed in its frame.
void Gather(CObject3D* ref, bool shift) {
  const int g = POZADDED_SINGLE_START;
  BackupUndoThroughHook(-666666, g);
  CObject3D* into = Scene.Added[g];
  CObject3D* c = ref->Duplicate2();
  if (!c) return;
  Place(c, c, shift);
  const CMatrix T = ObjectPlacement(c) * ObjectPlacement(into).Inverse4x4();
  CMatrix turn = T;
  turn.m[12] = turn.m[13] = turn.m[14] = 0;
  for (int i = 0; c->Vertices && i < c->nVertices; ++i) {
    c->Vertices[i].Stok = c->Vertices[i].Stok * T;
    c->Vertices[i].Norm = c->Vertices[i].Norm * turn;
  }
  for (int f = 0; c->Faces && f < c->nFaces; ++f) c->Faces[f].Norm = c->Faces[f].Norm * turn;
  into->Add(c);
  into->Modified = 1;
  DeleteObject(c);
}

// A copy of the reference appended as a new "SINGLE" object, which becomes the gathering object.
void Single(CObject3D* ref, bool shift) {
  BackupUndoThroughHook(-555, 0);
  const int n = Clamp(Scene.nbAdded);
  POZADDED_SINGLE_START = n;
  CObject3D* c = ref->Duplicate2();
  if (!c) return;
  snprintf(c->Name, sizeof c->Name, "%s", "SINGLE");
  DropKeys(c);
  ResetWO(c);
  c->Impostor = -1;
  Place(c, c, shift);
  Scene.Added[n] = c;
  Scene.nbAdded = n + 1;
}

// A 0.5 cube standing for the impostor source s, naming it in its properties.
void ImpostorCube(int s, bool shift) {
  const CObject3D* source = Scene.Added[s];
  CObject3D* c = new CObject3D;
  c->Cube(0.5f, 0.5f, 0.5f);
  for (int f = 0; f < c->nFaces; ++f) c->Faces[f].nT = 1023;
  ResetWO(c);
  Place(c, source, shift);
  char line[OBJECT_NAME_SIZE + 32];
  snprintf(line, sizeof line, "IMPOSTORNAME \"%.*s\"", OBJECT_NAME_SIZE - 1, source->Name);
  free(c->AnimString);
  c->AnimString = strdup(line);
  const int n = Clamp(Scene.nbAdded);
  Scene.Added[n] = c;
  Scene.nbAdded = n + 1;
}

}  // namespace

bool AddedRoomForPose() {
  if (Clamp(Scene.nbAdded) < SCENE_OBJECTS) return true;
  if (!POZADDED_FULL_SHOWN) EditorInfos("Number of -Additionnals- is overpassed.");
  POZADDED_FULL_SHOWN = 1;
  return false;
}

void ReplicateDrawSecondary(CObject3D* obj) {
  if (!obj) return;
  obj->Radius = obj->CalculateRadius();
  // Without the effect nothing is drawn: no buffer is made.
  CVertexBuffer* vb = Scene.SceneEffects[FX_BUMPWO_D_AMB] ? Render.CreateMultiGroupFrom(obj, 0x8D) : nullptr;
  DrawIntoSecondary(obj, vb);
  ReleaseBuffer(vb);
}

void QuickDrawSecondary(CObject3D* obj, CVertexBuffer* preview) {
  if (!obj) return;
  DrawIntoSecondary(obj, preview);
}

void PoseAddedDraw() {
  if (Clamp(Scene.nbWorld) <= 0 || !ReplicateAdded) return;
  SlotKeys();
  QuarterTurn();
  CObject3D* ref = ReplicateAdded;
  if (Pick() && ref->nFaces > 0 && ref->Faces && AllFaceCornersValid(*ref)) Preview(ref);
  Icons();
}

void PoseAdded() {
  if (Clamp(Scene.nbWorld) <= 0) return;
  CObject3D* ref = ReplicateAdded;
  if (!ref || !Pick()) return;
  CObject3D* source = InstanceSource(ref);
  bool gather = false;
  if (!source) {
    const int g = POZADDED_SINGLE_START;
    if (g >= 0 && (g >= Clamp(Scene.nbAdded) || !Scene.Added[g])) POZADDED_SINGLE_START = -666;
    gather = POZADDED_SINGLE_START >= 0 && POZADDED_SINGLE;
  }
  if (!gather && !AddedRoomForPose()) return;

  TooltipMessage("POSE ADDED");
  Bouton[0] = 0;
  SELECTION = 0;
  BackupUndoThroughHook(-555, 0);

  Truncate(Pointer);
  if (POZADDED_SELECTMODE == 0 && Clamp(Scene.nbAdded) > 0)
    SnapToNeighbours(Pointer, Turned(source ? source : ref), RadiusOf(ref));
  const bool shift = TabKeys[KEY_SHIFT] != 0;
  if (source)
    ImpostorCube(ref->Impostor, shift);
  else if (gather)
    Gather(ref, shift);
  else
    Single(ref, shift);
  FLAG_NEWOBJECT = 999;
}
