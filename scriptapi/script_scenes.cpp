// Secondary scenes as the scene scripts keep them.
#include "scriptapi/script_scenes.h"

#include <math.h>    // Required for: sqrtf
#include <stdio.h>   // Required for: snprintf
#include <stdlib.h>  // Required for: free
#include <string.h>  // Required for: memset
#include <unistd.h>  // Required for: sysconf

#include <system_error>
#include <thread>
#include <utility>  // Required for: std::swap
#include <vector>

#include "foundation/debuglog.h"  // Required for: Log
#include "foundation/globals.h"   // Required for: SHADOW_LENGTH_VALUE
#include "foundation/runtime.h"   // Required for: ActualTextureScene
#include "mesh/object/object3d.h"
#include "render/api.h"      // Required for: Render
#include "render/texture.h"  // Required for: CTextureAPIContainer
#include "scene/anim.h"      // Required for: anim_class
#include "scene/qel.h"       // Required for: Scene, ActualScene
#include "scene/secondaryscene.h"
#include "script/program.h"  // Required for: Program
#include "scriptapi/view.h"   // Required for: executeqelfunc

char* SECONDARIES_RUNTIME_FLAG = nullptr;
int stackSecondaries[SECONDARY_STACK];
int nstackSecondaries = 0;
QEL* BackSwitch = nullptr;
CTextureAPIContainer* RenderDefaultTextureContainer = nullptr;
CTextureAPIContainer* RenderDefaultLightmapContainer = nullptr;
CList<CLightmap>* RenderDefaultLightmaps = nullptr;
long long SecondaryScenesCeiling = 0;

namespace {

struct CompileThread {
  const Program* program;
  std::thread thread;
};
std::vector<CompileThread> compileThreads;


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
  if (!c || RendererContainer(c) || c == RenderDefaultTextureContainer || c == RenderDefaultLightmapContainer) return;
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

void ScriptForgetSharedObject(const QEL* releasing, const CObject3D* obj) {
  if (!obj) return;
  auto forget = [&](QEL* q) {
    if (!q || q == releasing) return;
    CObject3D** tables[] = {q->World, q->WorldParts, q->WorldPartsB, q->WorldPhysicEnv, q->WorldPhysicObjects,
                            q->Added, q->AddedPhysicObjects};
    for (CObject3D** t : tables)
      for (int i = 0; i < SCENE_OBJECTS; ++i)
        if (t[i] == obj) t[i] = nullptr;
  };
  // Only a borrowing slot shares the lender's pointers; the lender is the main
  // scene or another slot's scene, borrowing or not.
  bool borrowers = false;
  for (const SecondaryScene* s : SCENES) borrowers = borrowers || (s && s->borrowedObjects && s->scene);
  if (!borrowers) return;
  forget(&Scene);
  QEL* last = nullptr;
  for (SecondaryScene* s : SCENES)
    if (s && s->scene && s->scene != last) forget(last = s->scene);  // duplicates share one scene
}

void FreeSecondaryLightmapList(CList<CLightmap>* list) {
  if (!list) return;
  for (CElement<CLightmap>* e = list->First; e; e = e->next) {
    free(e->data.backup);
    free(e->data.backupRGBA);
  }
  delete list;
}

void SetUpSecondaryScene(QEL* q) {
  q->ResetWorldObjectsAndTextures();
  q->SetEnviroPrecalc(q->environmentTexture);
  for (int code : {18, 16, 3, 6, 27}) q->SetParams(code);
  q->SetShadowVolumeLength(SHADOW_LENGTH_VALUE);
  q->resetClones();
  memset(q->AddedVisible, 1, sizeof q->AddedVisible);
  memset(q->WorldVisible, 1, sizeof q->WorldVisible);
  memset(q->AddedAnimated, 1, sizeof q->AddedAnimated);
  memset(q->WorldAnimated, 1, sizeof q->WorldAnimated);
  memset(q->AddedOnlyShadows, 0, sizeof q->AddedOnlyShadows);
  memset(q->WorldOnlyShadows, 0, sizeof q->WorldOnlyShadows);
}

void MarkSecondaryError(const QEL* q) {
  static char name[sizeof q->SceneName];
  if (!q || SECONDARIES_RUNTIME_FLAG) return;
  snprintf(name, sizeof name, "%s", q->SceneName);
  SECONDARIES_RUNTIME_FLAG = name;
}

CTextureAPIContainer* DefaultTextureContainer() {
  return RenderDefaultTextureContainer ? RenderDefaultTextureContainer : Render.ownTextures;
}

CTextureAPIContainer* DefaultLightmapContainer() {
  return RenderDefaultLightmapContainer ? RenderDefaultLightmapContainer : Render.ownLightmaps;
}

void SelectDefaultContainers() {
  KeepCurrentLightmapList();
  Render.SetTextureContainer(DefaultTextureContainer());
  Render.SetLightmapContainer(DefaultLightmapContainer());
  Render.lightmaps = RenderDefaultLightmaps;
}

void KeepSecondaryLightmapList(SecondaryScene* s) {
  if (s && s->lightmaps && !s->lentByTab && Render.lightmapContainer == s->lightmaps &&
      s->lightmaps != DefaultLightmapContainer())
    s->lightmapList = Render.lightmaps;
}

void KeepCurrentLightmapList() {
  if (Render.textureContainer == DefaultTextureContainer() && Render.lightmapContainer == DefaultLightmapContainer()) {
    RenderDefaultLightmaps = Render.lightmaps;
    return;
  }
  for (SecondaryScene* s : SCENES) KeepSecondaryLightmapList(s);
}

void SelectSecondaryContainers(SecondaryScene* s) {
  KeepCurrentLightmapList();
  Render.SetTextureContainer(s->textures ? s->textures : DefaultTextureContainer());
  Render.SetLightmapContainer(s->lightmaps ? s->lightmaps : DefaultLightmapContainer());
  Render.lightmaps = s->lightmaps ? s->lightmapList : RenderDefaultLightmaps;
}

bool StartSecondaryCompile(Program* p, std::function<void()> body) {
  JoinSecondaryCompile(p);
  try {
    compileThreads.push_back({p, std::thread(std::move(body))});
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void JoinSecondaryCompile(const Program* p) {
  for (size_t k = 0; k < compileThreads.size(); ++k) {
    if (compileThreads[k].program != p) continue;
    compileThreads[k].thread.join();
    compileThreads.erase(compileThreads.begin() + long(k));
    return;
  }
}

void JoinSecondaryCompiles() {
  for (CompileThread& c : compileThreads) c.thread.join();
  compileThreads.clear();
}

long long SecondaryScenesCeilingBytes() {
  if (SecondaryScenesCeiling > 0) return SecondaryScenesCeiling;
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0 ? (long long)pages * size / 2 : 1LL << 31;
}

long long SecondarySceneRecordBytes() { return (long long)sizeof(QEL) + (long long)sizeof(anim_class); }

long long SecondaryScenesMemory() {
  long long total = 0;
  for (int k = 0; k < SECONDARY_SCENES; ++k) {
    const SecondaryScene* s = SCENES[k];
    if (!s || !s->scriptLoaded || !s->scene) continue;
    bool first = true;  // a scene shared by duplicates counts once
    for (int j = 0; j < k && first; ++j)
      if (SCENES[j] && SCENES[j]->scene == s->scene) first = false;
    if (first) total += SecondarySceneRecordBytes() + s->loadBytes;
  }
  return total;
}

namespace {

void ForgetIn(QEL* q, const Program* p) {
  const auto named = [p](Fonction*& f) {
    if (f && f->program == p) f = nullptr;
  };
  for (Fonction*& f : q->WorldMethods) named(f);
  for (Fonction*& f : q->AddedMethods) named(f);
  for (Clone& c : q->Clones) {
    named(c.Method);
    named(c.ShaderFunction);
    named(c.ShadowShaderFunction);
    named(c.PreShader);
    named(c.PreShaderShadows);
    named(c.GenerateFunction);
  }
}

}  // namespace

void ScriptForgetProgram(const Program* p) {
  if (!p) return;
  ForgetIn(&Scene, p);
  for (SecondaryScene* s : SCENES)
    if (s && s->scene && s->scene != &Scene) ForgetIn(s->scene, p);
  if (executeqelfunc && executeqelfunc->program == p) executeqelfunc = nullptr;
}

bool SecondarySceneInUse(int slot) {
  if (slot < 0 || slot >= SECONDARY_SCENES || !SCENES[slot]) return false;
  const SecondaryScene* s = SCENES[slot];
  const int n = nstackSecondaries;
  for (int k = 0; k < n && k < SECONDARY_STACK; ++k)
    if (stackSecondaries[k] == slot) return true;
  if (s->scene && (s->scene == ActualScene || s->scene == BackSwitch) && s->scene != &Scene) return true;
  return s->program && s->program->compile_state.load(std::memory_order_acquire) == 0;
}

void CleanSecondaryScene(SecondaryScene* s) {
  QEL* q = s ? s->scene : nullptr;
  if (!q || q == &Scene) return;
  q->WaitDeferredTextures();
  CTextureAPIContainer* textures = Render.textureContainer;
  CTextureAPIContainer* lightmaps = Render.lightmapContainer;
  CList<CLightmap>* list = Render.lightmaps;
  const bool slotCurrent = (textures && textures == s->textures && !s->sharedTextures) ||
                           (lightmaps && lightmaps == s->lightmaps && lightmaps != DefaultLightmapContainer());
  C3DAPIBASE* renderer = q->Renderer;
  if (s->sharedTextures)
    q->Renderer = nullptr;  // the default containers keep their slots and light maps
  else
    SelectSecondaryContainers(s);
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  q->Renderer = renderer;
  KeepSecondaryLightmapList(s);
  if (slotCurrent || s->sharedTextures) {
    SelectDefaultContainers();
  } else {
    Render.SetTextureContainer(textures);
    Render.SetLightmapContainer(lightmaps);
    Render.lightmaps = list;
  }
}

void ClearSecondaryScenes() {
  JoinSecondaryCompiles();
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
  if (s->program) JoinSecondaryCompile(s->program);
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
    // A program of its own (a recompile gave it one) goes with the record.
    Program* own = s->program;
    if (own && !HeldElsewhere(s, [own](const SecondaryScene* o) { return o->program == own; })) {
      ScriptForgetProgram(own);
      delete own;
    }
    delete s;
    return;
  }
  QEL* q = s->scene;
  if (s->borrowedObjects && q && q != &Scene &&
      !HeldElsewhere(s, [q](const SecondaryScene* o) { return o->scene == q; }))
    ForgetBorrowedObjects(q);
  if (q && q != &Scene && !HeldElsewhere(s, [q](const SecondaryScene* o) { return o->scene == q; })) {
    if (ActualScene == q) ActualScene = &Scene;
    if (ActualTextureScene == q) ActualTextureScene = &Scene;
    if (BackSwitch == q) BackSwitch = nullptr;
    CleanSecondaryScene(s);
    delete q;
    s->scene = nullptr;
    // The scene's animation record, made with it by the load.
    if (anim_class* a = s->anim; a && !HeldElsewhere(s, [a](const SecondaryScene* o) { return o->anim == a; })) {
      if (a->allocated) AnimReleaseKeys(a);
      delete a;
    }
  }
  Program* p = s->program;
  if (p && !HeldElsewhere(s, [p](const SecondaryScene* o) { return o->program == p; })) {
    ScriptForgetProgram(p);
    delete p;
  }
  CList<CLightmap>* list = s->lightmapList;
  if (list && list != RenderDefaultLightmaps &&
      !HeldElsewhere(s, [list](const SecondaryScene* o) { return o->lightmapList == list; })) {
    if (Render.lightmaps == list) Render.lightmaps = RenderDefaultLightmaps;
    FreeSecondaryLightmapList(list);
  }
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

void PrecalcObjCoef1(CObject3D* o) {
  if (!o || !o->Vertices || !o->Faces) return;
  o->Calculate();
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    const int idx[3] = {face.v0, face.v1, face.v2};
    bool inside = true;
    for (int k : idx) inside = inside && k >= 0 && k < o->nVertices;
    if (!inside) continue;
    const CVertex* v[3] = {&o->Vertices[idx[0]], &o->Vertices[idx[1]], &o->Vertices[idx[2]]};
    face.Center = (v[0]->Calc + v[1]->Calc + v[2]->Calc) * 0.33333334f;
    const CVector mean = (v[0]->Stok + v[1]->Stok + v[2]->Stok) * 0.33333334f;
    float largest = 0;
    for (const CVertex* c : v) {
      const float d = (mean - c->Stok).Norme2();
      if (d > largest) largest = d;
    }
    face.coef = largest < 1.1754944e-38f ? 0.0f : sqrtf(largest);
  }
}
