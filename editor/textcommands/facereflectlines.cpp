// Face texture and reflection lines: reflecting faces, the mirror and water
// planes of world objects with their texture's reflection copy, and the texture
// slot of the tagged or downward faces.
#include "editor/core/interface/dialogedits.h"  // Required for: ReflectionPlaneRoom()
#include "editor/textcommands/lines.h"
#include "editor/textcommands/texturereload.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const float kDownward = -0.5f;

short Slot16(int nt) { return (short)(unsigned short)(nt & 0xFFFF); }

bool FaceInside(const CObject3D* o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o->nVertices && f.v1 >= 0 && f.v1 < o->nVertices && f.v2 >= 0 && f.v2 < o->nVertices;
}

// An object whose arrays are in memory (a sleeping object has none).
bool Meshed(const CObject3D* o) { return o && o->Faces && o->Vertices; }
int FaceCount(const CObject3D* o) { return o && o->Faces ? o->nFaces : 0; }

CObject3D* World(QEL* scene, int i) {
  if (i < 0 || i >= scene->nbWorld || i >= SCENE_OBJECTS) return nullptr;
  return scene->World[i];
}

// The plane through the computed first corner of face f, along its computed normal.
void PlaneOf(const CObject3D* o, const CFace& f, float* plane) {
  const CVector& n = f.NormCalc;
  const CVector& p = o->Vertices[f.v0].Calc;
  plane[0] = n.x, plane[1] = n.y, plane[2] = n.z;
  plane[3] = -(n.x * p.x + n.y * p.y + n.z * p.z);
}

void OnlyPlane(CObject3D* o, const float* plane) {
  for (int k = 0; k < 4; ++k) o->Params[k] = plane[k];
  o->nPlanes = 1;
  for (int f = 0; f < FaceCount(o); ++f) o->Faces[f].ref = 1;
  o->Modified = 1;
}

// The slot's stored opacity, mode and colour rebuild its reflection copy.
void ReloadSlot(QEL* scene, int nt, int opacity) {
  TextureSlot& t = scene->Textures[nt];
  t.Opacity = (unsigned char)(opacity < 0 ? 0 : opacity > 100 ? 100 : opacity);
  if (scene->Renderer) scene->Renderer->FreeTexture(nt);
  GetTextureScene(scene, nt, t.Opacity, t.GlowMode, t.GlowColour & 15, (t.GlowColour >> 4) & 15,
                  (t.GlowColour >> 8) & 15);
}

// The slot and opacity of the two plane lines; false when either is missing
// or the slot lies outside the scene's slots.
bool SlotAndOpacity(const LineWords& w, int* nt, int* opacity) {
  return ReadInt(w[2], nt) && ReadInt(w[3], opacity) && *nt >= 0 && *nt < SCENE_SLOTS;
}

int SetTexRef(const LineWords& w, QEL* scene) {
  int nt = 0;
  ReadInt(w[2], &nt);
  const short slot = Slot16(nt);
  auto mark = [slot](CObject3D* o) {
    if (!o) return;
    o->Modified = 1;
    for (int f = 0; f < FaceCount(o); ++f)
      if (o->Faces[f].nT == slot) o->Faces[f].ref = 1;
  };
  for (int i = 0; i < scene->nbWorld && i < SCENE_OBJECTS; ++i) mark(scene->World[i]);
  for (int i = 0; i < scene->nbAdded && i < SCENE_OBJECTS; ++i) mark(scene->Added[i]);
  return 1;
}

int SetWaterReflect(const LineWords& w, QEL* scene) {
  int nt = 0, opacity = 0;
  CObject3D* o = World(scene, scene->Focus);
  if (!SlotAndOpacity(w, &nt, &opacity) || !Meshed(o)) return 1;
  int last = -1;
  for (int f = 0; f < o->nFaces; ++f)
    if (FaceInside(o, o->Faces[f])) last = f;
  if (last < 0) return 1;
  ReloadSlot(scene, nt, opacity);
  o->Calculate();
  float plane[4];
  PlaneOf(o, o->Faces[last], plane);
  OnlyPlane(o, plane);
  for (int i = 0; i < scene->nbWorld && i < SCENE_OBJECTS; ++i)
    if (TOGGLE_SELECTION != 1 || WorldObjectSelected[i])
      if (CObject3D* other = scene->World[i]) OnlyPlane(other, plane);
  return 1;
}

int SetReflect(const LineWords& w, QEL* scene) {
  int nt = 0, opacity = 0;
  CObject3D* o = World(scene, scene->Focus);
  if (!SlotAndOpacity(w, &nt, &opacity) || !Meshed(o)) return 1;
  int last = -1;
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag2 == 1 && FaceInside(o, o->Faces[f])) last = f;
  if (last < 0 || o->nPlanes < 0 || o->nPlanes >= ReflectionPlaneRoom()) return 1;
  ReloadSlot(scene, nt, opacity);
  o->Calculate();
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag2 == 1) o->Faces[f].ref = 1;
  PlaneOf(o, o->Faces[last], &o->Params[4 * o->nPlanes]);
  o->nPlanes++;
  o->Modified = 1;
  return 1;
}

int SetRef(const LineWords&, QEL* scene) {
  if (CObject3D* o = SelectedObject(scene)) {
    for (int f = 0; f < FaceCount(o); ++f)
      if (o->Faces[f].tag2 == 1) o->Faces[f].ref = 1;
    o->Modified = 1;
  }
  return 1;
}

int FaceTexture(const LineWords& w, QEL* scene) {
  int nt = 0;
  CObject3D* o = TOGGLE_SELECTION == 1 ? nullptr : SelectedObject(scene);
  if (!o || !ReadInt(w[2], &nt)) return 1;
  for (int f = 0; f < FaceCount(o); ++f)
    if (o->Faces[f].tag2 != 0) o->Faces[f].nT = Slot16(nt);
  return 1;
}

// The faces looking downwards (local normal y below -0.5) get the slot.
void GroundFaces(CObject3D* o, short slot, bool environment) {
  if (!Meshed(o)) return;
  o->Calculate();
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].Norm.y < kDownward) (environment ? o->Faces[f].nT2 : o->Faces[f].nT) = slot;
}

int FaceTextureGround(const LineWords& w, QEL* scene) {
  int nt = 0;
  if (!ReadInt(w[3], &nt)) return 1;
  const short slot = Slot16(nt);
  if (TOGGLE_SELECTION != 1) {
    if (CObject3D* o = SelectedObject(scene)) GroundFaces(o, slot, false);
    return 1;
  }
  // With multiple selection the value goes to the second slot.
  for (int i = 0; i < ActiveCount(scene); ++i)
    if (WorldObjectSelected[i])
      if (CObject3D* o = ActiveObject(scene, i)) {
        o->Modified = 1;
        GroundFaces(o, slot, true);
      }
  return 1;
}

int FacesLine(const LineWords& w, QEL* scene) {
  if (w.Is(1, "SETTEXREF")) return SetTexRef(w, scene);
  if (w.Is(1, "SETWATERREFLECT")) return SetWaterReflect(w, scene);
  if (w.Is(1, "SETREFLECT")) return SetReflect(w, scene);
  if (w.Is(1, "SETREF")) return SetRef(w, scene);
  if (w.Is(1, "TEXTURE")) return w.Is(2, "GROUND") ? FaceTextureGround(w, scene) : FaceTexture(w, scene);
  return LINE_GOES_ON;
}

bool FacesForm(const LineWords& w, const QEL*) {
  return w.Is(1, "SETTEXREF") || w.Is(1, "SETWATERREFLECT") || w.Is(1, "SETREFLECT") || w.Is(1, "SETREF") ||
         w.Is(1, "TEXTURE");
}

}  // namespace

const CommandRow kFaceReflectRows[] = {
    {"FACES", FacesForm, FacesLine},
    {nullptr, nullptr, nullptr},
};
