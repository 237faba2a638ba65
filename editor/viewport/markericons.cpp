// Marker-object icons: a blinking billboard on each added object named as a
// marker, larger while the mouse is at its foot, and the mark under the
// current added object's impostor.
#include "editor/viewport/markericons.h"

#include <math.h>    // Required for: sinf()
#include <string.h>  // Required for: strnlen(), memcmp(), strstr()

#include "editor/state/extra_vframe.h"  // Required for: FRAME_CLIGNO
#include "editor/text/editinput.h"      // Required for: xMouse, yMouse
#include "editor/viewport/passes.h"
#include "editor/viewport/project.h"  // Required for: ProjectView()
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

const int kMarkerSlot = 1016, kCameraSlot = 1017;

struct Icon {
  int slot;
  float base, hover;  // half-sizes in pixels
  float r, g, b, a;
};

void IconStates() {
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  Render.SetParams(6, 1);
  Render.SetParams(1, 1);
  Render.SetParams(1, 17);
}

// Whether the name starts with word and then ends, or (spaced) goes on after a space.
bool NameIs(const char* name, size_t n, const char* word, bool spaced) {
  const size_t w = strlen(word);
  if (n < w || memcmp(name, word, w) != 0) return false;
  return n == w || (spaced && name[w] == ' ');
}

Icon IconOf(MarkerKind kind, const CObject3D* o, bool current, float p) {
  switch (kind) {
    case MARKER_TAG: {
      const int slot = o->AnimString && strstr(o->AnimString, "CAMERA") ? kCameraSlot : kMarkerSlot;
      if (current) return {slot, 40, 50, 1, 0.5f + 0.2f * p, 0, 0.5f};
      return {slot, 40, 50, 1, 0, 0, 0.3f};
    }
    case MARKER_PLAYER:
      return {kMarkerSlot, 52, 62, 0, 0.6f + 0.2f * p, 0, 0.6f};
    case MARKER_CAMERA:
      return {kCameraSlot, 52, 62, 1, 1, 1, 0.9f + 0.1f * p};
    default:
      return {kMarkerSlot, 52, 62, 0, 0.6f + 0.2f * p, 1, 0.6f};
  }
}

void DrawIcon(const Icon& icon, const CVector& at) {
  const ScreenPoint s = ProjectView(at);
  if (!(s.depth > 0)) return;
  IconStates();
  Render.SetTexture(icon.slot);
  const float mx = (float)xMouse, my = (float)yMouse;
  const bool near = s.x - 4 < mx && mx < s.x + 4 && s.y - 8 < my && my < s.y + 1;
  const float h = near ? icon.hover : icon.base;
  Render.QuadZ(s.z, 0, s.x - h, s.y - 2 * h, 2 * h, 2 * h, 0, 0, 1, 1, icon.r, icon.g, icon.b, icon.a);
  Render.SetParams(6, 0);
}

// The impostor placed by the current object; the mark stands at its lowest point.
void ImpostorMark(const CObject3D* o, int count) {
  if (o->Impostor < 0 || o->Impostor >= count) return;
  CObject3D* L = Scene.Added[o->Impostor];
  if (!L) return;
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot);
  M.Translation(o->Coo);
  float low = o->Coo.y;
  if (L->Vertices)
    for (int k = 0; k < L->nVertices; ++k) {
      CVertex& v = L->Vertices[k];
      v.Calc = v.Stok * M;
      if (v.Calc.y < low) low = v.Calc.y;
    }
  const ScreenPoint s = ProjectView(CVector{o->Coo.x, low, o->Coo.z});
  if (!(s.depth > 0)) return;
  IconStates();
  Render.SetTexture(kMarkerSlot);
  Render.QuadZ(s.z, 0, s.x - 27, s.y - 27, 54, 54, 0, 0, 1, 1, 1, 0.1f, 1, 0.6f);
  Render.SetParams(6, 0);
}

}  // namespace

MarkerKind MarkerKindOf(const CObject3D* o) {
  if (!o) return MARKER_NONE;
  // Names come from scene files: read no further than the name's room.
  const size_t n = strnlen(o->Name, sizeof o->Name);
  if (NameIs(o->Name, n, "TAG", false)) return MARKER_TAG;
  if (NameIs(o->Name, n, "PLAYER", false)) return MARKER_PLAYER;
  if (NameIs(o->Name, n, "CAMERA", true)) return MARKER_CAMERA;
  if (NameIs(o->Name, n, "BOT", true)) return MARKER_BOT;
  return MARKER_NONE;
}

void DrawMarkerObjectIcons() {
  const int count = Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded;
  const float p = sinf(FRAME_CLIGNO * 0.1f);
  for (int i = 0; i < count; ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o) continue;
    const bool current = TOGGLE_ADDED && i == Scene.Focus;
    const MarkerKind kind = MarkerKindOf(o);
    if (kind != MARKER_NONE) {
      Scene.AddedVisible[i] = 1;
      DrawIcon(IconOf(kind, o, current, p), o->Coo);
    }
    if (current) ImpostorMark(o, count);
  }
}
