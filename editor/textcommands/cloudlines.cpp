// The cloud-map object line: a plasma byte map, optionally mirrored into a tile
// and remapped to a band, turned into a world object of quads whose height is
// the byte.
#include <stdlib.h>  // Required for: calloc(), free()

#include "editor/dialogs/texparams.h"     // Required for: genereclouds(), MakeCloudsMap(), CloudBand(), BuildCloudsObject()
#include "editor/state/extra_creation.h"  // Required for: obj_generated
#include "editor/textcommands/lines.h"
#include "editor/textcommands/selectiontransforms.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags
#include "scene/qel.h"

// The line's generator is the clouds dialog's.
void sc_genereclouds(unsigned char* map, int stride, int x0, int y0, int x1, int y1) {
  genereclouds(map, stride, x0, y0, x1, y1);
}

namespace {

int Clouds(const LineWords& w, QEL* scene) {
  const int W = IntOr(w, 2, 64), H = IntOr(w, 3, 64);
  const int lo = IntOr(w, 4, 70), hi = IntOr(w, 5, 130);
  const int seed = IntOr(w, 7, 666), repeat = IntOr(w, 8, 0), frame = IntOr(w, 9, 1);
  // The map is allocated from the line's sides.
  if (W < CLOUDS_SIDE_MIN || W > CLOUDS_SIDE_MAX || H < CLOUDS_SIDE_MIN || H > CLOUDS_SIDE_MAX) return 0;
  if (!WorldRoom(scene)) return 0;
  unsigned char* map = (unsigned char*)calloc((size_t)W * (size_t)H, 1);
  if (!map) return 0;

  MakeCloudsMap(map, W, H, seed, repeat);
  CObject3D* o = obj_generated = new CObject3D;
  if (frame)
    for (int k = 0; k < W * H; ++k) map[k] = CloudBand(map[k], lo, hi);
  const bool made = BuildCloudsObject(o, map, W, H);
  free(map);
  if (!made) {
    DeleteObject(o);
    obj_generated = nullptr;
    return 0;
  }
  o->Layer = scene->CurrentGroup;

  const CVector at = ProcessGenerateParametersSWorld();
  const int slot = scene->nbWorld;
  scene->World[slot] = o;
  obj_generated = nullptr;
  o->Rot = CVector{0, 0, 0};
  o->Coo = at;
  o->Status = 0;
  resetobjecttags(o);
  o->Layer = scene->CurrentGroup;
  o->Modified = 1;
  scene->FocusOld = scene->Focus;
  scene->Focus = slot;
  scene->nbWorld = slot + 1;
  return 1;
}

}  // namespace

const CommandRow kCloudRows[] = {
    {"CLOUDS", nullptr, Clouds},
    {nullptr, nullptr, nullptr},
};
