// Seam and group atlases stored in the editor scene's texture slots, and the
// repeat of a slot's texture over an object's mapping.
#include "modelling/scene/seamatlas.h"

#include <stdlib.h>  // Required for: free()

#include "image/imagedata.h"             // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"
#include "modelling/atlas/texcoo.h"      // Required for: PTTS_remapNoMod()
#include "modelling/hooks.h"             // Required for: ModellingMessage()
#include "modelling/mapping/seamcharts.h"
#include "render/textureslot.h"          // Required for: LoadTextureIM()
#include "scene/qel.h"

namespace seam_atlas {

// The charts fit 16-bit texture numbers and a slot of the scene's loaders is
// free: the slot, else -1 (with the message when there is no slot to take).
int FreeSlotFor(int charts) {
  if (charts > SEAM_CHART_LIMIT) return -1;
  const int slot = SceneSlotsBound(&Scene) ? Scene.GetIndexTextureNotUsed() : -1;
  if (slot < 0) ModellingMessage("Can not insert a new texture.");
  return slot;
}

// Stores the atlas in the slot (freeing it) and moves the mapping into it.
void Store(CObject3D* obj, int slot, unsigned char* atlas, int width, int height) {
  if (!atlas) return;
  IMAGE_DATAS image = {atlas, width, height, 0, 1, 0};
  const int stored = LoadTextureIM(slot, &image, 100, 0, 0, 0, 0);
  free(atlas);
  if (!stored) return;
  for (int i = 0; i < obj->nFaces; ++i)
    if (obj->Faces[i].nT < 0) obj->Faces[i].nT = 0;
  PTTS_remapNoMod(obj, slot);
  obj->Modified = 1;
}

}  // namespace seam_atlas

float MappingCoordsSeams(CObject3D* obj, float thr, bool near) {
  SeamCharts charts;
  const int n = SeamCharting(obj, thr, near, &charts);
  if (n <= 0) return 0.0f;
  const int slot = seam_atlas::FreeSlotFor(n);
  if (slot < 0) return 0.0f;
  int width = 0, height = 0;
  unsigned char* atlas = SeamChartAtlas(obj, charts, &width, &height);
  seam_atlas::Store(obj, slot, atlas, width, height);
  return 0.0f;
}

void MappingCoordsSeamsBase(CObject3D* obj, float thr, bool near) {
  SeamCharts charts;
  if (SeamCharting(obj, thr, near, &charts) > 0) SeamChartsUpright(obj, charts);
}

void UnwarpGroupTexture(CObject3D* obj) {
  SeamCharts groups;
  const int n = GroupCharting(obj, &groups);
  if (n <= 0) return;
  const int slot = seam_atlas::FreeSlotFor(n);
  if (slot < 0) return;
  int width = 0, height = 0;
  unsigned char* atlas = GroupChartAtlas(obj, groups, &width, &height);
  seam_atlas::Store(obj, slot, atlas, width, height);
}

void RewarpGroupTexture(CObject3D* obj, int c) {
  if (!obj) return;
  int width = 0, height = 0;
  if (obj->nFaces > 0 && obj->Faces) {
    const int nt = obj->Faces[0].nT;
    if (nt >= 0 && nt < SCENE_SLOTS && Scene.Textures[nt].Present && Scene.Textures[nt].Pixels)
      width = Scene.Textures[nt].Width, height = Scene.Textures[nt].Height;
  }
  RewarpMapping(obj, c, width, height);
}
