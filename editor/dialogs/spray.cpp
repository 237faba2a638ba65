// The spray painting set-up dialog and the preparation it runs.
#include "editor/dialogs/spray.h"

#include <string.h>  // Required for: memcpy()

#include "editor/dialogs/controller.h"
#include "editor/state/messages.h"  // Required for: POK_NOTHING()
#include "editor/state/modes.h"     // Required for: SPRAY_MANIA
#include "mesh/object/object3d.h"
#include "render/textureslot.h"  // Required for: InitTextureZero()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

int SPRAY_VALUE_calc = 0, SPRAY_VALUE_create = 0, SPRAY_VALUE_adding = 0;

namespace {

// The slot of the selected object in the edited table, null when none.
CObject3D** SelectedSlot() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return i >= 0 && i < Scene.nbAdded && i < SCENE_OBJECTS ? &Scene.Added[i] : nullptr;
  return i >= 0 && i < Scene.nbWorld && i < SCENE_OBJECTS ? &Scene.World[i] : nullptr;
}

// The object welded and its coplanar faces merged, with a painting mapping;
// null (the object kept) when the rebuild makes nothing.
CObject3D* Rebuilt(CObject3D* o) {
  CObject3D* welded = _ConvertLinear(o);
  CObject3D* r = welded ? welded->OptimizeMeshBoolean() : nullptr;
  DeleteObject(welded);
  if (!r) return nullptr;
  if (!r->Faces || r->nFaces <= 0) {
    DeleteObject(r);
    return nullptr;
  }
  CopyObjectValues(r, o);
  memcpy(r->Name, o->Name, sizeof r->Name);
  for (int f = 0; f < r->nFaces; f++) {
    r->Faces[f].tag = 0;
    r->Faces[f].nL = 0;
    r->Faces[f].nLV = 1;
  }
  r->PlanarMappingBoundPainting(-1, -1);
  return r;
}

// A blank opaque texture in the first free slot with its bump map; -1 when
// every slot is in use or the texture cannot be made.
int NewPaintingTexture(int adding) {
  const int slot = Scene.GetIndexTextureNotUsed();
  if (slot < 0 || slot >= SCENE_SLOTS || !InitTextureZero(slot, 1024)) return -1;
  TextureSlot& t = Scene.Textures[slot];
  if (t.Pixels)
    for (long long k = 0, n = (long long)t.Width * t.Height; k < n; k++) t.Pixels[4 * k + 3] = 255;
  if (adding)
    Scene.BlankBumpMap(slot, 1024, 1024);
  else
    Scene.BumpMapVoid(slot);
  return slot;
}

}  // namespace

void SPRAY_INIT(int calc, int create, int adding) {
  CObject3D** at = SelectedSlot();
  if (!at || !*at) return;
  if (calc) {
    if (CObject3D* r = Rebuilt(*at)) {
      DeleteObject(*at);
      *at = r;
    }
  }
  CObject3D* o = *at;
  if (create) {
    const int slot = NewPaintingTexture(adding);
    if (slot < 0) {
      POK_NOTHING();
    } else if (o->Faces) {
      for (int f = 0; f < o->nFaces; f++) o->Faces[f].nT = (short)slot;
    }
  }
  o->Modified = 1;
  SPRAY_MANIA = 1;
}

void AppSpray::awakeFromNib() {
  for (kit::CheckBox* b : {calc, create, adding})
    if (b) b->state = 0;
}

void AppSpray::doCalc() {
  SPRAY_VALUE_calc = SPRAY_VALUE_calc ? 0 : 1;
  if (calc) calc->state = SPRAY_VALUE_calc;
}

void AppSpray::doCreate() {
  SPRAY_VALUE_create = SPRAY_VALUE_create ? 0 : 1;
  if (create) create->state = SPRAY_VALUE_create;
}

void AppSpray::doAdding() {
  SPRAY_VALUE_adding = SPRAY_VALUE_adding ? 0 : 1;
  if (adding) adding->state = SPRAY_VALUE_adding;
}

void AppSpray::doOk() {
  SPRAY_INIT(SPRAY_VALUE_calc, SPRAY_VALUE_create, SPRAY_VALUE_adding);
  dialogs::CloseDialog(window);
}

void AppSpray::doForget() { dialogs::CloseDialog(window); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool SprayOutlet(void* p, const char* o, void* x) {
  AppSpray* c = (AppSpray*)p;
  return Connect(o, "window", &c->window, x) || Connect(o, "calc", &c->calc, x) ||
         Connect(o, "create", &c->create, x) || Connect(o, "adding", &c->adding, x);
}
const NamedAction kSprayActions[] = {
    {"doCalc:", [](void* t, kit::Control*) { ((AppSpray*)t)->doCalc(); }},
    {"doCreate:", [](void* t, kit::Control*) { ((AppSpray*)t)->doCreate(); }},
    {"doAdding:", [](void* t, kit::Control*) { ((AppSpray*)t)->doAdding(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppSpray*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppSpray*)t)->doForget(); }},
};

}  // namespace

void RegisterSprayDialog() {
  dialogs::Register<AppSpray>(
      "AppSpray", SprayOutlet, [](const char* n) { return dialogs::FindAction(kSprayActions, n); },
      [](void* t) { ((AppSpray*)t)->awakeFromNib(); });
}
