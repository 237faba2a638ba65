// The scene's junction entries.
#include "modelling/scene/junction.h"

#include <stddef.h>

#include <vector>

#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "mesh/object/object3d.h"
#include "modelling/borders/openedges.h"  // Required for: ConvertLinearTag2(), UnselectNonEdges()
#include "modelling/junction/commands.h"
#include "modelling/junction/loops.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

// A welded copy keeping the vertex selection, only open-border vertices left
// selected; every face selection of the source cleared, its vertex selection
// kept (the weld writes its own marks there).
CObject3D* WeldedCopy(CObject3D* src) {
  std::vector<int> selection((size_t)(src->nVertices > 0 ? src->nVertices : 0));
  for (size_t i = 0; i < selection.size(); ++i) selection[i] = src->Vertices[i].tag2;
  CObject3D* c = ConvertLinearTag2(src);
  for (size_t i = 0; i < selection.size(); ++i) src->Vertices[i].tag2 = selection[i];
  for (int i = 0; i < src->nFaces; ++i) src->Faces[i].tag2 = 0;
  if (!c) return nullptr;
  c->SetF012Near();
  UnselectNonEdges(c);
  return c;
}

}  // namespace

CObject3D* JunctionEdgesClose(int first, int second) {
  const int count = TOGGLE_ADDED == 1 ? Scene.nbAdded : Scene.nbWorld;
  if (first < 0 || second < 0 || first == second || first >= count || second >= count || count > SCENE_OBJECTS)
    return nullptr;
  CObject3D** table = TOGGLE_ADDED == 1 ? Scene.Added : Scene.World;
  CObject3D* a = table[first];
  CObject3D* b = table[second];
  if (!a || !b) return nullptr;
  CObject3D* ca = WeldedCopy(a);
  CObject3D* cb = WeldedCopy(b);
  CObject3D* r = nullptr;
  if (ca && cb) {
    r = JUNK.Do(ca, cb, Scene.CurrentType);
    if (!r) r = JUNK.Do(cb, ca, Scene.CurrentType);
  }
  DeleteObject(ca);
  DeleteObject(cb);
  return r;
}

int JunctionEdgesClosing(int vertexSelection, int first, int second) {
  CObject3D* r = nullptr;
  if (TOGGLE_SELECTION == 1) {
    int picked[3] = {-1, -1, -1}, n = 0;
    const int count = Scene.nbWorld < SCENE_OBJECTS ? Scene.nbWorld : SCENE_OBJECTS;
    for (int i = 0; i < count && i < 8192; ++i)
      if (WorldObjectSelected[i] && Scene.World[i]) {
        if (n < 3) picked[n] = i;
        ++n;
      }
    if (n > 3) {
      POK_INFO("Can not apply the junction fucntion with more than 3 selected objects.");
      return 0;
    }
    if (n < 2) return 0;
    if (n == 2) {
      r = JunctionEdgesClose2(Scene.World[picked[0]], Scene.World[picked[1]], Scene.CurrentType);
      if (!r) POK_INFO("Can not apply the junction edges function.");
    } else {
      r = JunctionEdgesClose3(Scene.World[picked[0]], Scene.World[picked[1]], Scene.World[picked[2]],
                              Scene.CurrentType);
    }
  } else {
    if (!vertexSelection) {
      POK_INFO("You must have vertex selection activated.");
      return 0;
    }
    if (first == second || first < 0 || second < 0) {
      POK_INFO("You must have vertex selected between two different objects.");
      return 0;
    }
    r = JunctionEdgesClose(first, second);
    if (!r) POK_INFO("Can not apply the junction edges function.");
  }
  if (!r) return 0;
  int& count = TOGGLE_ADDED == 1 ? Scene.nbAdded : Scene.nbWorld;
  if (count < 0 || count >= SCENE_OBJECTS) {
    DeleteObject(r);
    return 0;
  }
  r->Coo = r->Coo + r->BoundingCentered();
  (TOGGLE_ADDED == 1 ? Scene.Added : Scene.World)[count++] = r;
  return 1;
}
