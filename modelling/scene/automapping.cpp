// Automatic and cut mappings on the editor's scene: the world mappers, the
// butcher's chart slot and the relaxation of the current object.
#include "modelling/scene/automapping.h"

#include <stdlib.h>  // Required for: free()

#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "foundation/matrix.h"       // Required for: Init_WorldUp()
#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "modelling/mapping/automapper.h"
#include "modelling/mapping/butcher.h"
#include "modelling/mapping/doubling.h"  // Required for: DissociateVerticesMappingSelected()
#include "modelling/mapping/relax.h"
#include "render/textureslot.h"  // Required for: LoadTextureIM()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace automapping_detail {

CObject3D* TableObject(bool added, int index) {
  const int n = added ? Scene.nbAdded : Scene.nbWorld;
  if (index < 0 || index >= n || index >= SCENE_OBJECTS) return nullptr;
  return added ? Scene.Added[index] : Scene.World[index];
}

bool SingleMapper(bool added, int index, float scale) {
  CObject3D* o = TableObject(added, index);
  if (!o || !AutomaticMapping(o, scale, AUTOMAP_SELECTED)) return false;
  if (!added)
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = 0;
  return true;
}

int ButcherSlot(CObject3D* obj, int layout) {
  if (!obj || !AllFaceCornersValid(*obj)) return -1;
  const int s = Scene.GetIndexTextureNotUsed();
  if (s < 0) {
    POK_INFO("Can not insert a new texture.");
    return -1;
  }
  IMAGE_DATAS chart = {};
  chart.data = MappingButcherChart(obj, layout, &chart.width, &chart.height);
  if (!chart.data) return -1;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].nT = (short)s;
  LoadTextureIM(s, &chart, 100, 0, 0, 0, 0);
  free(chart.data);
  return s;
}

}  // namespace automapping_detail

int WorldMapper(float scale) {
  Init_WorldUp(0.0f, -1.0f, 0.0f);
  int n = 0;
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i)
    if (Scene.World[i] && AutomaticMapping(Scene.World[i], scale, AUTOMAP_BOTH_SIDES)) ++n;
  Init_WorldUp(0.0f, -1.0f, 0.0f);
  return n;
}

bool WorldMapperSingle(int index, float scale) { return automapping_detail::SingleMapper(false, index, scale); }

bool WorldMapperSingleA(int index, float scale) { return automapping_detail::SingleMapper(true, index, scale); }

int ObjectMapper(float scale) {
  const bool added = TOGGLE_ADDED != 0;
  if (TOGGLE_SELECTION != 1)
    return automapping_detail::SingleMapper(added, Scene.Focus, scale) ? 1 : 0;
  int n = 0;
  const int count = added ? Scene.nbAdded : Scene.nbWorld;
  for (int i = 0; i < count && i < SCENE_OBJECTS; ++i)
    if (WorldObjectSelected[i] && automapping_detail::SingleMapper(added, i, scale)) ++n;
  return n;
}

int MappingButcher(CObject3D* obj) { return automapping_detail::ButcherSlot(obj, BUTCHER_CELLS); }

int MappingButcher6F(CObject3D* obj) { return automapping_detail::ButcherSlot(obj, BUTCHER_SIX); }

int MappingDoradoveCurrent(int shift, int selectedFaces) {
  const bool added = TOGGLE_ADDED != 0;
  if (TOGGLE_SELECTION == 1) {
    int n = 0;
    const int count = added ? Scene.nbAdded : Scene.nbWorld;
    for (int i = 0; i < count && i < SCENE_OBJECTS; ++i)
      if (WorldObjectSelected[i])
        if (CObject3D* o = automapping_detail::TableObject(added, i))
          if (MappingDoradove(o)) ++n;
    return n;
  }
  CObject3D* o = automapping_detail::TableObject(added, Scene.Focus);
  if (!o || !AllFaceCornersValid(*o)) return 0;
  if (shift) DissociateVerticesMappingSelected(o);
  const bool done = selectedFaces ? MappingDoradovePartial(o) : MappingDoradove(o);
  if (!done) return 0;
  o->Modified = 1;
  return 1;
}
