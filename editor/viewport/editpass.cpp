// The edit view's object passes as they stand until their drawing lands: the
// bookkeeping clears the help warning; each shown object is drawn past the
// height filter and, for added objects, the impostor filter.
#include "editor/state/extra_viewport.h"  // Required for: TAG_DONTDRAWIMP
#include "editor/state/messages.h"        // Required for: str_context_help_warning
#include "editor/viewport/heightfilter.h"  // Required for: DontDraw(), DontDrawAdd()
#include "editor/viewport/objectdraw.h"
#include "editor/viewport/passes.h"
#include "editor/viewport/viewport.h"  // Required for: GroupShown
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

}  // namespace

void EditViewBookkeeping() { str_context_help_warning[0] = 0; }

void DrawEditWorldObjects() {
  for (int i = 0; i < Count(Scene.nbWorld); ++i) {
    CObject3D* o = Scene.World[i];
    if (!o || DontDraw(o) || !GroupShown(Scene, o->Layer)) continue;
    do_aff_wo(i);
  }
  Render.LoadWorldMatrixId();
}

void DrawEditAddedObjects() {
  for (int i = 0; i < Count(Scene.nbAdded); ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o || DontDrawAdd(o) || !GroupShown(Scene, o->Layer)) continue;
    if (TAG_DONTDRAWIMP == 1 && o->Impostor >= 0) continue;  // the impostor filter
    do_aff_woadded(i);
  }
  Render.LoadWorldMatrixId();
}

void SelectionEffectColours() {}
