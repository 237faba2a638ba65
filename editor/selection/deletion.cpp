// Deletion of world and added objects, lights and vegetals. The deleted entry's
// owned data is released, the last entry of the table moves into its slot with
// its side tables (bone tree, nodes, buffers, placement records, animation
// tracks), and the current and previous indices are brought back in range.
#include "editor/selection/deletion.h"

#include <stdlib.h>  // Required for: free()

#include "editor/state/extra_vprims.h"  // Required for: SELECTED_TEMP_NODE
#include "editor/state/modes.h"  // Required for: SelectedLight, TOGGLE_GREEN, BIDULE_SELECTED
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/anim.h"         // Required for: anim_class, ANIM_SLOTS
#include "scene/editorhooks.h"  // Required for: SendMessage
#include "scene/navmeshnames.h"
#include "scene/qel.h"
#include "scene/sceneio.h"  // Required for: VegetalRecordFloat()
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected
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

template <typename T>
void MoveEntry(T* table, int from, int to, T rest = T()) {
  table[to] = table[from];
  table[from] = rest;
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

// The key-frame track of an object of the scene (start pose and keys 0 to
// nbFrames) follows it to its new slot.
void MoveTrack(QEL* q, bool added, int from, int to) {
  anim_class* a = q->anim;
  if (!a || !a->allocated || a->nbFrames <= 0 || from >= ANIM_SLOTS || to >= ANIM_SLOTS) return;
  CVector* start = added ? a->startPositionAdded : a->startPosition;
  CVector* turn = added ? a->startRotationAdded : a->startRotation;
  CVector** positions = added ? a->positionAddedKeys : a->positionKeys;
  CVector** rotations = added ? a->rotationAddedKeys : a->rotationKeys;
  start[to] = start[from];
  turn[to] = turn[from];
  for (int k = 0; k <= a->nbFrames; ++k) {
    if (positions[to] && positions[from]) positions[to][k] = positions[from][k];
    if (rotations[to] && rotations[from]) rotations[to][k] = rotations[from][k];
  }
}

// World object n goes with what the scene keeps for it beside the table.
void ReleaseWorld(QEL* q, int n) {
  q->SRCleanWO(n);
  ReleaseObject(q->World[n]);
  ReleaseObject(q->WorldParts[n]);
  ReleaseObject(q->WorldPartsB[n]);
  ReleaseObject(q->WorldPhysicEnv[n]);
  ReleaseObject(q->WorldPhysicObjects[n]);
  ReleaseBuffer(q->WorldLightmapVB[n]);
  if (q->WorldNodesCount[n] > 0) SELECTED_TEMP_NODE = -1;
  q->ReleaseWorldBones(n);
}

// The last world object takes slot n with its side tables.
void MoveWorld(QEL* q, int last, int n) {
  MoveEntry(q->World, last, n);
  MoveEntry(q->WorldAttribute, last, n);
  MoveEntry(q->WorldTrees, last, n);
  MoveEntry(q->WorldTreesSaved, last, n);
  MoveEntry(q->WorldVB, last, n);
  MoveEntry(q->WorldEdgesVB, last, n);
  MoveEntry(q->WorldDynamicVB, last, n);
  MoveEntry(q->BonesBuffer, last, n);
  MoveEntry(q->BonesBufferB, last, n);
  MoveEntry(q->WorldEditVB, last, n);
  MoveEntry(q->WorldLightmapVB, last, n);
  MoveEntry(q->WorldParts, last, n);
  MoveEntry(q->WorldPartsB, last, n);
  MoveEntry(q->WorldPhysicEnv, last, n);
  MoveEntry(q->WorldPhysicObjects, last, n);
  MoveEntry(q->WorldVisible, last, n, (unsigned char)1);  // a free slot is shown and animated, as at start
  MoveEntry(q->WorldOnlyShadows, last, n);
  MoveEntry(q->WorldAnimated, last, n, (unsigned char)1);
  MoveEntry(q->WorldLightingMode, last, n);
  MoveEntry(q->WorldTags, last, n);
  for (int k = 0; k < SCENE_NODES; ++k) {
    q->WorldNodes[n][k] = q->WorldNodes[last][k];
    q->WorldNodes[last][k] = nullptr;
  }
  MoveEntry(q->WorldNodesCount, last, n);
  MoveTrack(q, false, last, n);
}

void ReleaseAdded(QEL* q, int n) {
  q->ReleaseAddedBody(n);  // out of its environments before anything of it goes
  q->KillAdded(n);  // a buffer another instance shares is only forgotten
  ReleaseBuffer(q->AddedEditVB[n]);
  ReleaseBuffer(q->AddedDiffuseVB[n]);
  for (AddedPlacement*& p : q->AddedPlacements[n]) {
    delete p;
    p = nullptr;
  }
  q->AddedProps[n] = 0;
}

void MoveAdded(QEL* q, int last, int n) {
  MoveEntry(q->Added, last, n);
  MoveEntry(q->AddedProps, last, n);
  MoveEntry(q->AddedBodies, last, n);
  MoveEntry(q->AddedEnvironments, last, n, -666);
  MoveEntry(q->AddedVB, last, n);
  MoveEntry(q->AddedEdgesVB, last, n);
  MoveEntry(q->AddedEditVB, last, n);
  MoveEntry(q->AddedDiffuseVB, last, n);
  MoveEntry(q->AddedVisible, last, n, (unsigned char)1);
  MoveEntry(q->AddedOnlyShadows, last, n);
  MoveEntry(q->AddedAnimated, last, n, (unsigned char)1);
  MoveEntry(q->AddedTags, last, n);
  for (int k = 0; k < 4; ++k) {
    q->AddedPlacements[n][k] = q->AddedPlacements[last][k];
    q->AddedPlacements[last][k] = nullptr;
  }
  MoveTrack(q, true, last, n);
}

float TrunkOf(const QEL* q, int k) { return q->VegetalData[k] ? VegetalRecordFloat(q->VegetalData[k], 9) : 0; }

void DeleteParams(CVegetal* near, CVegetal* far) {
  CVegetalParams* p = near->params;
  if (far && far->params == p) far->params = nullptr;
  near->params = nullptr;
  delete p;
}

}  // namespace

void RemoveWorldEntry(QEL* q, int n) {
  if (!q || n < 0 || n >= Count(q->nbWorld)) return;
  const int last = Count(q->nbWorld) - 1;
  WorldManageNavMeshWhenDeleted(q, n);
  q->UpdateLinksWorld(n);  // the links of n go, those of the last object follow it
  ReleaseWorld(q, n);
  if (last != n) {
    MoveWorld(q, last, n);
    if (q->World[n]) q->World[n]->Modified = 1;
  } else {
    q->WorldVisible[n] = q->WorldAnimated[n] = 1;
  }
  q->nbWorld = last;
}

void RemoveAddedEntry(QEL* q, int n) {
  if (!q || n < 0 || n >= Count(q->nbAdded)) return;
  const int last = Count(q->nbAdded) - 1;
  AddedManageNavMeshWhenDeleted(q, n);
  q->UpdateLinks(n);
  ReleaseAdded(q, n);
  if (last != n) {
    MoveAdded(q, last, n);
    if (q->Added[n]) q->Added[n]->Modified = 1;
  } else {
    q->AddedVisible[n] = q->AddedAnimated[n] = 1;
  }
  // Instances follow their mesh to its new slot; those of the removed one show their own.
  for (int i = 0; i < last; ++i)
    if (CObject3D* a = q->Added[i]) {
      if (a->Impostor == n)
        a->Impostor = -1;
      else if (a->Impostor == last)
        a->Impostor = n;
    }
  q->nbAdded = last;
}

void RemoveLight(QEL* q, int k) {
  const int count = Render.lightCount < 0 ? 0 : Render.lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : Render.lightCount;
  if (!q || k < 0 || k >= count) return;
  const int last = count - 1;
  Render.lights[k] = Render.lights[last];
  if (k < SCENE_PENUMBRAS && last < SCENE_PENUMBRAS) {
    q->LightCopies[k] = q->LightCopies[last];
    q->LightPenumbra[k] = q->LightPenumbra[last];
    q->LightPenumbraLevel[k] = q->LightPenumbraLevel[last];
    q->lodlight[k] = q->lodlight[last];
  }
  Render.lightCount = last;
  q->nbLights = last;
}

bool RemoveVegetalEntry(QEL* q, int k, CVector* position) {
  const int count = q ? Count(q->nbVegetals) : 0;
  if (k < 0 || k >= count) return false;
  CVegetal* near = q->Vegetals[k].Near;
  CVegetal* far = q->Vegetals[k].Far;
  if (position) *position = near ? near->position : CVector{0, 0, 0};
  if (near) {
    // A clone of it takes over the geometry it shares instead of losing it.
    int heir = -1;
    for (int j = k + 1; near->shared != 1 && j < count && heir < 0; ++j) {
      CVegetal* v = q->Vegetals[j].Near;
      if (v && v->shared == 1 && CVegetal::isClone(v->params, TrunkOf(q, j), near->params, TrunkOf(q, k))) heir = j;
    }
    if (heir >= 0) {
      // The clone pair keeps the geometry it shows, and now owns it.
      CVegetal* heirFar = q->Vegetals[heir].Far;
      q->Vegetals[heir].Near->shared = 0;
      if (far && far != near && heirFar && heirFar->shared == 1) heirFar->shared = 0;
      if (q->Vegetals[heir].Near->params != near->params) DeleteParams(near, far);
    } else {
      DeleteParams(near, far);
      near->clean();
      if (far && far != near) far->clean();
    }
  }
  if (far != near) delete far;
  delete near;
  free(q->VegetalData[k]);
  q->VegetalData[k] = nullptr;
  q->Vegetals[k] = VegetalPair{nullptr, nullptr};
  const int last = count - 1;
  q->nbVegetals = last;
  if (last > 0 && last != k) {
    MoveEntry(q->Vegetals, last, k);
    MoveEntry(q->VegetalData, last, k);
  }
  return true;
}

void DeleteWorldSlot(int n) {
  const int total = Count(Scene.nbWorld);
  if (n < 0 || n >= total) return;
  RemoveWorldEntry(&Scene, n);
  WorldObjectSelected[n] = n == total - 1 ? 0 : WorldObjectSelected[total - 1];
  WorldObjectSelected[total - 1] = 0;
}

void DeleteAddedSlot(int n) {
  const int total = Count(Scene.nbAdded);
  if (n < 0 || n >= total) return;
  RemoveAddedEntry(&Scene, n);
  WorldObjectSelected[n] = n == total - 1 ? 0 : WorldObjectSelected[total - 1];
  WorldObjectSelected[total - 1] = 0;
}

void DeleteWorldSelected() {
  const int n = Scene.Focus;
  if (n < 0 || n >= Count(Scene.nbWorld) || !Scene.World[n]) return;
  const CVector p = Scene.World[n]->Coo;
  const int next = TOGGLE_ADDED == 0 ? Nearest(Scene.World, Scene.nbWorld, p, -1)
                                     : Nearest(Scene.Added, Scene.nbAdded, p, n);
  DeleteWorldSlot(n);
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
  const CVector p = Scene.Added[n]->Coo;
  const int next = TOGGLE_ADDED == 1 ? Nearest(Scene.Added, Scene.nbAdded, p, n)
                                     : Nearest(Scene.World, Scene.nbWorld, p, -1);
  DeleteAddedSlot(n);
  if (Scene.nbAdded == 0) TOGGLE_ADDED = 0;
  Scene.Focus = next >= 0 && next < Scene.nbAdded ? next : 0;
  if (Scene.Focus < Scene.nbAdded && Scene.Added[Scene.Focus]) Scene.Added[Scene.Focus]->Modified = 1;
}

void DeleteAmpoules() { RemoveLight(&Scene, SelectedLight); }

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
  CVector p;
  if (!RemoveVegetalEntry(&Scene, Scene.Focus, &p)) return;
  if (Scene.nbVegetals == 0) {
    TOGGLE_GREEN = 0;
    BIDULE_SELECTED = 0;
    SendMessage(1, 12, kVegetalButton, 1);
  }
  Scene.Focus = VegetalCloser(p);
}
