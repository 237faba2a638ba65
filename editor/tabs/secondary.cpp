// Secondary scenes in the editor: lending an open tab to a running script and
// giving it back, and sharing the effect slots.
#include "editor/tabs/secondary.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memset(), strcmp()

#include "editor/state/interface.h"  // Required for: NUM_SCN_ONGLETS
#include "editor/tabs/sceneonglet.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"  // Required for: TimeInit()
#include "scene/properties.h"        // Required for: FSM_Execute()
#include "scene/qel.h"               // Required for: Scene, MOVQELSHADERS()
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "scene/secondaryscene.h"
#include "scriptapi/script_lights.h"  // Required for: PUSH_LIGHTS(), POP_LIGHTS()
#include "scriptapi/script_scenes.h"  // Required for: freeSecondaryScene()

int ONGLET_TEMP_SCRIPT = -1;

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

SceneOnglet* Tab(int t) { return t >= 0 && t < SCN_ONGLETS_SLOTS ? SCN_ONGLETS[t] : nullptr; }

// The first open tab whose file is path; -1 none.
int TabOfFile(const char* path) {
  int open = NUMBER_OF_FILESBAR < SCN_ONGLETS_SLOTS ? NUMBER_OF_FILESBAR : SCN_ONGLETS_SLOTS;
  for (int t = 0; t < open; ++t)
    if (SceneOnglet* o = SCN_ONGLETS[t]; o && strcmp(o->QEL_FILENAME, path) == 0) return t;
  return -1;
}

bool Linked(const SceneOnglet* current, int t) {
  for (int k = 0; k < current->nLinks && k < SCN_ONGLET_LINKS; ++k)
    if (current->links[k][0] == t) return true;
  return false;
}

// Shown, drawn in full, no clones.
void AtRest(QEL& q) {
  q.resetClones();
  memset(q.AddedVisible, 1, sizeof q.AddedVisible);
  memset(q.WorldVisible, 1, sizeof q.WorldVisible);
  memset(q.AddedOnlyShadows, 0, sizeof q.AddedOnlyShadows);
  memset(q.WorldOnlyShadows, 0, sizeof q.WorldOnlyShadows);
}

void SavePoses(SceneOnglet* t) {
  QEL& q = t->scene;
  for (int i = 0; i < Count(q.nbWorld); ++i)
    if (const CObject3D* o = q.World[i]) t->savedWorldCoo[i] = o->Coo, t->savedWorldRot[i] = o->Rot;
  for (int j = 0; j < Count(q.nbAdded); ++j)
    if (const CObject3D* o = q.Added[j]) t->savedAddedCoo[j] = o->Coo, t->savedAddedRot[j] = o->Rot;
}

// 0 from SecondarySceneLoadInEditor: the script layer reads the file itself and
// must not hand its program to any tab.
int NotLent() {
  ONGLET_TEMP_SCRIPT = -1;
  return 0;
}

}  // namespace

int SecondarySceneLoadInEditor(int slot, const char* name) {
  ONGLET_TEMP_SCRIPT = -1;
  if (!name || slot < 0 || slot >= SECONDARY_SCENES) return 0;
  char path[sizeof SceneOnglet::QEL_FILENAME];
  const int n = snprintf(path, sizeof path, "%s/%s", str_directory_qel, name);
  if (n < 0 || n >= (int)sizeof path) return 0;  // no tab holds a longer name
  for (char* c = path; *c; ++c)
    if (*c == '\\') *c = '/';
  const int t = TabOfFile(path);
  if (t < 0) return 0;
  SceneOnglet* lent = SCN_ONGLETS[t];
  ONGLET_TEMP_SCRIPT = t;
  if (!lent->scene.SuperRendu) return 666;

  // Nothing is recorded for a slot in use or a full link list: giving such a
  // link back would delete another slot's scene and move the tab to poses it
  // never saved.
  SceneOnglet* current = Tab(NUM_SCN_ONGLETS);
  if (!current || SCENES[slot]) return NotLent();
  if (current->nLinks < 0 || current->nLinks >= SCN_ONGLET_LINKS) return NotLent();

  // A tab lent twice in one play keeps the poses of its first lending.
  if (!Linked(current, t)) SavePoses(lent);
  current->links[current->nLinks][0] = t;
  current->links[current->nLinks][1] = slot;
  current->nLinks++;

  SecondaryScene* s = new SecondaryScene;
  s->index = slot;
  s->lentByTab = 1;
  s->textures = lent->textures;
  s->lightmaps = lent->lightmaps;
  s->lightmapList = lent->lightmapList;
  s->scene = &lent->scene;
  s->anim = lent->anim;
  lent->scene.anim = lent->anim;
  SCENES[slot] = s;

  QEL& q = lent->scene;
  AtRest(q);
  q.BaseAddedCount = q.nbAdded;
  PUSH_LIGHTS(&q);
  q.Boxes(-1);
  POP_LIGHTS();
  for (int j = 0; j < Count(q.nbAdded); ++j)
    if (q.Added[j]) FSM_Execute(&q, j);

  s->program = lent->AnimProg;
  q.LoadedAsSecondary = 1;
  TimeInit();
  return 1;
}

void UpdateScriptPtrSecondarySceneLoadInEditor(Program* program) {
  if (ONGLET_TEMP_SCRIPT < 0) return;
  if (SceneOnglet* t = Tab(ONGLET_TEMP_SCRIPT)) {
    t->AnimProg = program;
    t->AnimProgCheck[0] = program;
  }
  ONGLET_TEMP_SCRIPT = -1;
}

void UpdateSecondarySceneShaders() {
  auto share = [](QEL* q) {
    if (q && q != &Scene) MOVQELSHADERS(q, &Scene);
  };
  for (SecondaryScene* s : SCENES)
    if (s) share(s->scene);
  for (int k = 0; k < SCN_ONGLETS_SLOTS; ++k) {
    SceneOnglet* t = SCN_ONGLETS[k];
    if (!t) continue;
    share(&t->scene);
    // The current tab's table is SCENES itself; its record's copy may name
    // scenes freed since it was saved.
    if (k == NUM_SCN_ONGLETS) continue;
    for (SecondaryScene* s : t->SCENES)
      if (s) share(s->scene);
  }
}

void GiveBackLentTab(int tab, int slot) {
  SceneOnglet* t = Tab(tab);
  if (slot >= 0 && slot < SECONDARY_SCENES) {
    const SecondaryScene* s = SCENES[slot];
    if (s && s->lentByTab && (!t || s->scene == &t->scene)) freeSecondaryScene(slot);
  }
  if (!t) return;
  QEL& q = t->scene;
  AtRest(q);
  for (int i = 0; i < Count(q.nbWorld); ++i)
    if (CObject3D* o = q.World[i]) o->Coo = t->savedWorldCoo[i], o->Rot = t->savedWorldRot[i];
  for (int j = 0; j < Count(q.nbAdded); ++j)
    if (CObject3D* o = q.Added[j]) {
      o->Coo = t->savedAddedCoo[j];
      o->Rot = t->savedAddedRot[j];
      o->M.Id();
      o->M.RotationDegre(o->Rot);
      o->M.Translation(o->Coo);
    }
  q.placementRotation.Init(0, 0, 0);
  q.placementTranslation.Init(0, 0, 0);
  q.placementMatrix.Id();
  q.LoadedAsSecondary = 0;
}
