// The height filter of the view: the rule per object and the pass that clears
// the draw flags of the objects it hides.
#include "editor/viewport/heightfilter.h"

#include "editor/state/extra_files.h"  // Required for: TAG_DONTDRAW, TAG_DONTDRAW_Y, TAG_DONTDRAW_TYP
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"  // Required for: Tag2SetDownDrawArtefact

namespace {

// Positive filter: hidden when wholly above the height; negative: wholly below.
bool Hidden(float low, float high) {
  if (TAG_DONTDRAW == 0) return false;
  if (TAG_DONTDRAW > 0) return low > TAG_DONTDRAW_Y;
  return !(high >= TAG_DONTDRAW_Y);
}

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// Clears the flags of table t (n objects), leaving index `keep` alone.
void ClearTable(CObject3D** t, int n, int keep, bool added) {
  for (int i = 0; i < Count(n); ++i) {
    CObject3D* o = t[i];
    if (!o || i == keep) continue;
    if (added ? DontDrawAdd(o) : DontDraw(o)) o->Drawn = 0;
  }
}

}  // namespace

bool DontDraw(CObject3D* o) { return o && Hidden(o->Bounds[2], o->Bounds[3]); }

bool DontDrawAdd(CObject3D* o) { return o && Hidden(o->Coo.y, o->Coo.y); }

void HeightFilterDrawFlags(QEL* scene) {
  if (!scene || TAG_DONTDRAW == 0) return;
  const int r = TAG_DONTDRAW > 0 ? TAG_DONTDRAW - 1 : ~TAG_DONTDRAW;
  if (TAG_DONTDRAW_TYP != 0 && TAG_DONTDRAW_TYP != 1) return;
  const bool worldRef = TAG_DONTDRAW_TYP == 0;
  ClearTable(scene->World, scene->nbWorld, worldRef ? r : -1, false);
  ClearTable(scene->Added, scene->nbAdded, worldRef ? -1 : r, true);
}

bool Inclusion(CObject3D* a, CObject3D* b) {
  if (!a || !b || a == b) return false;
  for (int k = 0; k < 3; ++k)
    if (!(a->Bounds[2 * k] > b->Bounds[2 * k] - 0.1f && a->Bounds[2 * k + 1] < b->Bounds[2 * k + 1] + 0.1f))
      return false;
  return true;
}

void AllDrawnButFiltered() {
  const int nw = Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld;
  const int na = Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded;
  for (int i = 0; i < nw; ++i)
    if (Scene.World[i]) Scene.World[i]->Drawn = 1;
  for (int i = 0; i < na; ++i)
    if (Scene.Added[i]) Scene.Added[i]->Drawn = 1;
  Tag2SetDownDrawArtefact(&Scene);
}
