// Deletion of world and added objects, lights and vegetals. The deleted entry's
// owned data is released, the last entry of the table moves into its slot with
// its side tables (bone tree, nodes, buffers, placement records, animation
// tracks), and the current and previous indices are brought back in range.
#include "editor/selection/deletion.h"

#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memcpy()

#include "editor/state/modes.h"  // Required for: SelectedLight, TOGGLE_GREEN, BIDULE_SELECTED
#include "mesh/object/object3d.h"
#include "modelling/bonetree.h"
#include "render/api.h"
#include "scene/anim.h"         // Required for: Anim
#include "scene/editorhooks.h"  // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "world/vegetal.h"

namespace {

const float kFar = 10000000.0f;
const int kVegetalButton = 40204;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

void ReleaseBuffer(CVertexBuffer*& vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
  vb = nullptr;
}

void ReleaseObject(CObject3D*& o) {
  DeleteObject(o);
  o = nullptr;
}

void ReleaseTree(CTree*& t) {
  if (!t) return;
  t->Free();
  delete t;
  t = nullptr;
}

template <typename T>
void MoveEntry(T* table, int from, int to) {
  table[to] = table[from];
  table[from] = T();
}

// The nearest object of a table to p, skipping index `skip` (-1 none); -1 when none.
int Nearest(CObject3D* const* table, int count, const CVector& p, int skip) {
  float best = kFar;
  int found = -1;
  for (int i = 0; i < Count(count); ++i) {
    if (i == skip || !table[i]) continue;
    const float d = (table[i]->Coo - p).Norme();
    if (d < best) best = d, found = i;
  }
  return found;
}

bool AnimationKeys() { return Anim.allocated && Anim.nbFrames > 0; }

// The animation track of an object: its start pose and its keys 0 to nbFrames.
void MoveTrack(CVector* startPosition, CVector* startRotation, CVector** positions, CVector** rotations, int from,
               int to) {
  if (!AnimationKeys()) return;
  startPosition[to] = startPosition[from];
  startRotation[to] = startRotation[from];
  for (int k = 0; k <= Anim.nbFrames; ++k) {
    if (positions[to] && positions[from]) positions[to][k] = positions[from][k];
    if (rotations[to] && rotations[from]) rotations[to][k] = rotations[from][k];
  }
}

void ReleaseWorldTree(int n) {
  if (Scene.WorldTreesSaved[n]) {
    ReleaseTree(Scene.WorldTreesSaved[n]);
    Scene.WorldTrees[n] = nullptr;
  } else {
    ReleaseTree(Scene.WorldTrees[n]);
  }
}

void ReleaseNodes(int n) {
  QELFREENODEARRAY(Scene.WorldNodes[n], Scene.WorldNodesCount[n]);
  Scene.WorldNodesCount[n] = 0;
}

void ReleaseAddedBuffers(int n) {
  Scene.CleanAdded(n);  // a buffer another added object shares is only forgotten
  if (Scene.AddedEdgesVB[n] == Scene.AddedVB[n]) Scene.AddedEdgesVB[n] = nullptr;
  ReleaseBuffer(Scene.AddedEdgesVB[n]);
  ReleaseBuffer(Scene.AddedVB[n]);
  ReleaseBuffer(Scene.AddedEditVB[n]);
  ReleaseBuffer(Scene.AddedDiffuseVB[n]);
}

void ReleasePlacements(int n) {
  for (int k = 0; k < 4; ++k) {
    delete Scene.AddedPlacements[n][k];
    Scene.AddedPlacements[n][k] = nullptr;
  }
}

// What world object n holds beside its buffers, tree and nodes.
void ReleaseWorldParts(int n) {
  ReleaseObject(Scene.WorldParts[n]);
  ReleaseObject(Scene.WorldPartsB[n]);
  ReleaseObject(Scene.WorldPhysicEnv[n]);
  ReleaseObject(Scene.WorldPhysicObjects[n]);
  ReleaseBuffer(Scene.WorldLightmapVB[n]);
}

// The last world object takes slot n with its side tables.
void MoveWorld(int last, int n) {
  MoveEntry(Scene.World, last, n);
  Scene.World[n]->Modified = 1;
  MoveEntry(Scene.WorldAttribute, last, n);
  MoveEntry(Scene.WorldTrees, last, n);
  MoveEntry(Scene.WorldTreesSaved, last, n);
  MoveEntry(Scene.WorldVB, last, n);
  MoveEntry(Scene.WorldEdgesVB, last, n);
  MoveEntry(Scene.WorldDynamicVB, last, n);
  MoveEntry(Scene.WorldEditVB, last, n);
  MoveEntry(Scene.WorldLightmapVB, last, n);
  MoveEntry(Scene.WorldParts, last, n);
  MoveEntry(Scene.WorldPartsB, last, n);
  MoveEntry(Scene.WorldPhysicEnv, last, n);
  MoveEntry(Scene.WorldPhysicObjects, last, n);
  MoveEntry(Scene.WorldVisible, last, n);
  MoveEntry(Scene.WorldOnlyShadows, last, n);
  MoveEntry(Scene.WorldAnimated, last, n);
  MoveEntry(Scene.WorldLightingMode, last, n);
  MoveEntry(Scene.WorldTags, last, n);
  memcpy(Scene.WorldNodes[n], Scene.WorldNodes[last], sizeof Scene.WorldNodes[n]);
  for (CNode*& node : Scene.WorldNodes[last]) node = nullptr;
  MoveEntry(Scene.WorldNodesCount, last, n);
  MoveTrack(Anim.startPosition, Anim.startRotation, Anim.positionKeys, Anim.rotationKeys, last, n);
}

void MoveAdded(int last, int n) {
  MoveEntry(Scene.Added, last, n);
  Scene.Added[n]->Modified = 1;
  MoveEntry(Scene.AddedProps, last, n);
  MoveEntry(Scene.AddedVB, last, n);
  MoveEntry(Scene.AddedEdgesVB, last, n);
  MoveEntry(Scene.AddedEditVB, last, n);
  MoveEntry(Scene.AddedDiffuseVB, last, n);
  MoveEntry(Scene.AddedVisible, last, n);
  MoveEntry(Scene.AddedOnlyShadows, last, n);
  MoveEntry(Scene.AddedAnimated, last, n);
  MoveEntry(Scene.AddedTags, last, n);
  for (int k = 0; k < 4; ++k) {
    Scene.AddedPlacements[n][k] = Scene.AddedPlacements[last][k];
    Scene.AddedPlacements[last][k] = nullptr;
  }
  MoveTrack(Anim.startPositionAdded, Anim.startRotationAdded, Anim.positionAddedKeys, Anim.rotationAddedKeys, last, n);
}

float TrunkOf(int k) {
  float trunk = 0;
  if (Scene.VegetalData[k]) memcpy(&trunk, Scene.VegetalData[k] + 36, sizeof trunk);
  return trunk;
}

void DeleteParams(CVegetal* near, CVegetal* far) {
  CVegetalParams* p = near->params;
  if (far && far->params == p) far->params = nullptr;
  near->params = nullptr;
  delete p;
}

}  // namespace

void DeleteWorldSelected() {
  const int n = Scene.Focus;
  if (n < 0 || n >= Count(Scene.nbWorld) || !Scene.World[n]) return;
  CObject3D* o = Scene.World[n];
  Scene.UpdateLinksWorld(n);
  const CVector p = o->Coo;
  const int next = TOGGLE_ADDED == 0 ? Nearest(Scene.World, Scene.nbWorld, p, -1)
                                     : Nearest(Scene.Added, Scene.nbAdded, p, n);
  Scene.SRCleanWO(n);
  ReleaseObject(Scene.World[n]);
  ReleaseWorldParts(n);
  ReleaseNodes(n);
  ReleaseWorldTree(n);

  const int last = Count(Scene.nbWorld) - 1;
  Scene.nbWorld = last;
  if (last > 0 && last != n) MoveWorld(last, n);

  Scene.Focus = next;
  CObject3D* const* table = TOGGLE_ADDED == 0 ? Scene.World : Scene.Added;
  const int count = TOGGLE_ADDED == 0 ? Scene.nbWorld : Scene.nbAdded;
  if (next >= 0 && next < Count(count) && table[next]) table[next]->Modified = 1;
  if (Scene.Focus >= Scene.nbWorld) Scene.Focus = Scene.nbWorld - 1;
  if (Scene.FocusOld >= Scene.nbWorld) Scene.FocusOld = Scene.nbWorld - 1;
}

void DeleteAddedSelected() {
  const int n = Scene.Focus;
  if (n < 0 || n >= Count(Scene.nbAdded) || !Scene.Added[n]) return;
  CObject3D* o = Scene.Added[n];
  Scene.UpdateLinks(n);
  const CVector p = o->Coo;
  const int next = TOGGLE_ADDED == 1 ? Nearest(Scene.Added, Scene.nbAdded, p, n)
                                     : Nearest(Scene.World, Scene.nbWorld, p, -1);
  ReleaseAddedBuffers(n);
  ReleasePlacements(n);
  ReleaseObject(Scene.Added[n]);
  Scene.AddedProps[n] = 0;

  const int last = Count(Scene.nbAdded) - 1;
  Scene.nbAdded = last;
  if (last == 0) TOGGLE_ADDED = 0;
  else if (last != n) MoveAdded(last, n);
  // Instances follow their source to its new slot; those of the deleted object show nothing.
  for (int i = 0; i < last; ++i) {
    CObject3D* a = Scene.Added[i];
    if (!a) continue;
    if (a->Impostor == n) a->Impostor = -1;
    else if (a->Impostor == last) a->Impostor = n;
  }

  Scene.Focus = next >= 0 && next < Scene.nbAdded ? next : 0;
  if (Scene.Focus < Scene.nbAdded && Scene.Added[Scene.Focus]) Scene.Added[Scene.Focus]->Modified = 1;
}

void DeleteAmpoules() {
  const int count = Render.lightCount < 0 ? 0 : Render.lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : Render.lightCount;
  const int k = SelectedLight;
  if (k < 0 || k >= count) return;
  const int last = count - 1;
  Render.lights[k] = Render.lights[last];
  if (k < SCENE_PENUMBRAS && last < SCENE_PENUMBRAS) {
    Scene.LightCopies[k] = Scene.LightCopies[last];
    Scene.LightPenumbra[k] = Scene.LightPenumbra[last];
    Scene.lodlight[k] = Scene.lodlight[last];
  }
  Render.lightCount = last;
  Scene.nbLights = last;
}

int VegetalCloser(CVector p) {
  float best = kFar;
  int found = 0;
  for (int i = 0; i < Count(Scene.nbVegetals); ++i) {
    const CVegetal* v = Scene.Vegetals[i].Near;
    if (!v) continue;
    const float d = (v->position - p).Norme();
    if (d < best) best = d, found = i;
  }
  return found;
}

void DeleteVegetal() {
  const int k = Scene.Focus;
  if (k < 0 || k >= Count(Scene.nbVegetals)) return;
  CVegetal* near = Scene.Vegetals[k].Near;
  CVegetal* far = Scene.Vegetals[k].Far;
  const CVector p = near ? near->position : CVector{0, 0, 0};
  if (near) {
    if (near->shared == 1) {
      DeleteParams(near, far);
      near->clean();
      if (far) far->clean();
    } else {
      CVegetal* heir = nullptr;
      for (int j = k + 1; j < Count(Scene.nbVegetals) && !heir; ++j) {
        CVegetal* v = Scene.Vegetals[j].Near;
        if (v && v->shared == 1 && CVegetal::isClone(v->params, TrunkOf(j), near->params, TrunkOf(k))) heir = v;
      }
      if (heir) {
        heir->shared = 0;  // the clone keeps the geometry it shows, and now owns it
      } else {
        DeleteParams(near, far);
        near->clean();
        if (far) far->clean();
      }
    }
  }
  if (far != near) delete far;
  delete near;
  free(Scene.VegetalData[k]);
  Scene.VegetalData[k] = nullptr;
  Scene.Vegetals[k] = VegetalPair{nullptr, nullptr};

  const int last = Count(Scene.nbVegetals) - 1;
  Scene.nbVegetals = last;
  if (last > 0 && last != k) {
    MoveEntry(Scene.Vegetals, last, k);
    MoveEntry(Scene.VegetalData, last, k);
  }
  if (last == 0) {
    TOGGLE_GREEN = 0;
    BIDULE_SELECTED = 0;
    SendMessage(1, 12, kVegetalButton, 1);
  }
  Scene.Focus = VegetalCloser(p);
}
