// Secondary scenes as the scene scripts keep them.
#include "scriptapi/script_scenes.h"

#include <stdio.h>   // Required for: snprintf
#include <string.h>  // Required for: memset

#include <utility>  // Required for: std::swap

#include "foundation/debuglog.h"  // Required for: Log
#include "mesh/object/object3d.h"
#include "render/api.h"      // Required for: Render
#include "render/texture.h"  // Required for: CTextureAPIContainer
#include "scene/anim.h"      // Required for: anim_class
#include "scene/qel.h"       // Required for: Scene, ActualScene
#include "scene/secondaryscene.h"
#include "script/program.h"  // Required for: Program

char* SECONDARIES_RUNTIME_FLAG = nullptr;
int stackSecondaries[SECONDARY_STACK];
int nstackSecondaries = 0;

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// Every entry of the scene's drawing list naming s goes.
void Unregister(QEL* q, SecondaryScene* s) {
  if (!q) return;
  for (;;) {
    bool listed = false;
    for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next)
      if (e->data == s) listed = true;
    if (!listed) return;
    q->deleteSecondaryScene(s);
  }
}

// Whether a record of another slot uses the same scene, program or container.
template <typename Same>
bool HeldElsewhere(const SecondaryScene* s, Same same) {
  for (int k = 0; k < SECONDARY_SCENES; ++k)
    if (SCENES[k] && SCENES[k] != s && same(SCENES[k])) return true;
  return false;
}

bool RendererContainer(const CTextureAPIContainer* c) {
  return c == Render.ownTextures || c == Render.textureContainer || c == Render.ownLightmaps ||
         c == Render.lightmapContainer;
}

void FreeContainer(SecondaryScene* s, CTextureAPIContainer* c) {
  if (!c || RendererContainer(c)) return;
  if (HeldElsewhere(s, [c](const SecondaryScene* o) { return o->textures == c || o->lightmaps == c; })) return;
  c->clean();
  delete c;
}

// The lender's objects a borrowing scene points at are forgotten, so that its
// clean-up frees none of them.
void ForgetBorrowedObjects(QEL* q) {
  CObject3D** worldTables[] = {q->World, q->WorldParts, q->WorldPartsB, q->WorldPhysicEnv, q->WorldPhysicObjects};
  for (CObject3D** t : worldTables) memset(t, 0, SCENE_OBJECTS * sizeof *t);
  memset(q->WorldTrees, 0, sizeof q->WorldTrees);
  memset(q->WorldTreesSaved, 0, sizeof q->WorldTreesSaved);
  memset(q->Added, 0, sizeof q->Added);
  memset(q->AddedPhysicObjects, 0, sizeof q->AddedPhysicObjects);
  q->nbWorld = q->nbAdded = 0;
}

// The first duplicate of slot's record takes over what the record owns: its
// duplicate source becomes -1, the other duplicates name it, and a duplicate that
// only shared the record's object blocks gets them. False when none exists.
bool HandOver(int slot, SecondaryScene* s) {
  SecondaryScene* heir = nullptr;
  for (int k = 0; k < SECONDARY_SCENES; ++k) {
    SecondaryScene* d = SCENES[k];
    if (!d || d == s || d->sourceSlot != slot || d->scene != s->scene) continue;
    if (!heir) {
      heir = d;
      heir->sourceSlot = -1;
      if (heir->sharedObjects) {
        std::swap(heir->worldBlocks, s->worldBlocks);
        std::swap(heir->addedBlocks, s->addedBlocks);
        memset(s->worldBlocks, 0, SCENE_OBJECTS * sizeof *s->worldBlocks);
        memset(s->addedBlocks, 0, SCENE_OBJECTS * sizeof *s->addedBlocks);
        heir->sharedObjects = 0;
      }
    } else {
      d->sourceSlot = heir->index;
    }
  }
  return heir != nullptr;
}

}  // namespace

bool SecondarySceneInUse(int slot) {
  if (slot < 0 || slot >= SECONDARY_SCENES || !SCENES[slot]) return false;
  const SecondaryScene* s = SCENES[slot];
  const int n = nstackSecondaries;
  for (int k = 0; k < n && k < SECONDARY_STACK; ++k)
    if (stackSecondaries[k] == slot) return true;
  if (s->scene && s->scene == ActualScene && s->scene != &Scene) return true;
  return s->program && s->program->compile_state.load() == 0;
}

void ClearSecondaryScenes() {
  for (int k = 0; k < SECONDARY_SCENES; ++k) {
    if (!SCENES[k]) continue;
    if (SecondarySceneInUse(k)) {
      char line[96];
      snprintf(line, sizeof line, "secondary scene %d in use: kept", k);
      Log(line);
      continue;
    }
    freeSecondaryScene(k);
  }
}

void freeSecondaryScene(int slot) {
  if (slot < 0 || slot >= SECONDARY_SCENES || !SCENES[slot]) return;
  SecondaryScene* s = SCENES[slot];
  SCENES[slot] = nullptr;
  Unregister(&Scene, s);
  if (ActualScene != &Scene) Unregister(ActualScene, s);
  if (s->lentByTab) {
    delete s;
    return;
  }
  if (s->sharedObjects) {
    memset(s->worldBlocks, 0, SCENE_OBJECTS * sizeof *s->worldBlocks);
    memset(s->addedBlocks, 0, SCENE_OBJECTS * sizeof *s->addedBlocks);
  }
  if (s->sourceSlot < 0 && HandOver(slot, s)) {
    delete s;
    return;
  }
  QEL* q = s->scene;
  if (s->borrowedObjects && q && q != &Scene &&
      !HeldElsewhere(s, [q](const SecondaryScene* o) { return o->scene == q; }))
    ForgetBorrowedObjects(q);
  if (q && q != &Scene && !HeldElsewhere(s, [q](const SecondaryScene* o) { return o->scene == q; })) {
    if (ActualScene == q) ActualScene = &Scene;
    q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
    q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
    q->Clean();
    delete q;
  }
  Program* p = s->program;
  if (p && !HeldElsewhere(s, [p](const SecondaryScene* o) { return o->program == p; })) delete p;
  CTextureAPIContainer* lightmaps = s->lightmaps != s->textures ? s->lightmaps : nullptr;
  FreeContainer(s, s->textures);
  FreeContainer(s, lightmaps);
  delete s;
}

void LoadInitScene(QEL* q) {
  if (!q) return;
  const int nw = Count(q->nbWorld), na = Count(q->nbAdded);
  anim_class* a = q->anim;
  if (a && a->nbFrames >= 1) {
    for (int i = 0; i < nw; ++i)
      if (CObject3D* o = q->World[i]) a->startPosition[i] = o->Coo, a->startRotation[i] = o->Rot;
    for (int j = 0; j < na; ++j)
      if (CObject3D* o = q->Added[j]) a->startPositionAdded[j] = o->Coo, a->startRotationAdded[j] = o->Rot;
  }
  memset(q->AddedVisible, 1, sizeof q->AddedVisible);
  memset(q->WorldVisible, 1, sizeof q->WorldVisible);
  for (int i = 0; i < nw + na; ++i) {
    CObject3D* o = i < nw ? q->World[i] : q->Added[i - nw];
    if (!o) continue;
    o->M.Id();
    o->M.RotationDegre(o->Rot);
    o->M.Translation(o->Coo);
  }
  q->SetParams(33);
  q->SetParams(31);
  for (int j = 0; j < na; ++j)
    if (q->Added[j]) q->Added[j]->Flags = 0;
}
