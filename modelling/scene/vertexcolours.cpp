// Vertex-colour grids and dissociated mappings in the scene's texture slots:
// the slot is found first, the texture uploaded, then the object remapped.
#include "modelling/scene/vertexcolours.h"

#include <stdlib.h>  // Required for: free()

#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "image/imagedata.h"         // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"
#include "modelling/transfer/dissociate.h"
#include "modelling/transfer/vertexcolours.h"
#include "render/textureslot.h"  // Required for: LoadTextureIM()
#include "scene/qel.h"

namespace vcolour_slots {

const char kVcNoFreeSlot[] = "Can not insert a new texture.";

// The first free texture slot, or -1 with the message.
int VcFreeSlot() {
  const int slot = SceneSlotsBound(&Scene) ? Scene.GetIndexTextureNotUsed() : -1;
  if (slot < 0) POK_INFO(kVcNoFreeSlot);
  return slot;
}

bool VcObjectUsable(const CObject3D* o) { return o && o->nFaces > 0 && o->Faces && AllFaceCornersValid(*o); }

}  // namespace vcolour_slots

using namespace vcolour_slots;

int GenerateTextureFromVerticesColor(CObject3D* obj) {
  if (!VcObjectUsable(obj) || VerticesColorGridK(obj->nFaces) > VCOLOR_GRID_MAX_SIDE / 32) return -1;
  const int slot = VcFreeSlot();
  if (slot < 0) return -1;
  int side = 0;
  unsigned char* pixels = VerticesColorGridImage(obj, &side);
  if (!pixels) return -1;
  IMAGE_DATAS image = {pixels, side, side, 0, 1, 0};
  const int stored = LoadTextureIM(slot, &image, 100, 0, 0, 0, 0);
  free(pixels);
  if (!stored) return -1;
  VerticesColorGridMapping(obj, slot);
  return slot;
}

int CalculateDissociateMapping(CObject3D* obj, CObject3D* ref, float distance, int mode) {
  if (!VcObjectUsable(obj) || !ref) return -1;
  const int slot = VcFreeSlot();
  if (slot < 0) return -1;
  DissociatedMapping m;
  if (PrepareDissociateMapping(obj, ref, distance, mode, &m) != DISSOCIATE_OK) return -1;
  IMAGE_DATAS image = {m.Atlas, m.Width, m.Height, 0, 1, 0};
  if (!LoadTextureIM(slot, &image, 100, 0, 0, 0, 0)) return -1;
  ApplyDissociateMapping(obj, m, slot);
  return slot;
}
