// Secondary-scene slots for scripts: duplicate and free.
#include "scriptapi/data/scenes.h"

#include "scene/secondaryscene.h"  // Required for: SCENES, SECONDARY_SCENES
#include "scriptapi/builtin.h"
#include "scriptapi/script_scenes.h"  // Required for: freeSecondaryScene(), SecondarySceneInUse()

namespace {

const char kInvalidParameter[] = "Invalid parameter.";

bool SlotOk(int slot) { return slot >= 0 && slot < SECONDARY_SCENES; }

}  // namespace

int script_snd_scene_dup(Variable* args) {
  static const char kName[] = "secondarySceneDuplicate";
  const int fresh = ArgInt(args, 0), scn = ArgInt(args, 1);
  for (int slot : {fresh, scn})
    if (!SlotOk(slot)) {
      ScriptRefuseOverbounds(kName, slot, SECONDARY_SCENES);
      return -1;
    }
  const SecondaryScene* source = SCENES[scn];
  if (!source) {
    ScriptRefuse(kName, kScriptNotInitialized);
    return -1;
  }
  if (fresh == scn || SCENES[fresh]) {
    ScriptRefuse(kName, kInvalidParameter);
    return -1;
  }
  SecondaryScene* d = new SecondaryScene;
  d->index = fresh;
  d->scene = source->scene;
  d->program = source->program;
  d->textures = source->textures;
  d->lightmaps = source->lightmaps;
  d->lightmapList = source->lightmapList;
  d->anim = source->anim;
  d->sharedTextures = source->sharedTextures;
  d->borrowedObjects = source->borrowedObjects;
  d->lentByTab = source->lentByTab;  // a tab's scene stays the tab's
  d->sourceSlot = scn;
  d->duplicateClones = 1;
  SCENES[scn]->duplicateClones = 1;
  SCENES[fresh] = d;
  return 0;
}

int script_snd_scene_free(Variable* args) {
  const int scn = ArgInt(args, 0);
  if (!SlotOk(scn) || SecondarySceneInUse(scn)) {
    ScriptRefuse("secondarySceneFree", kScriptNotInitialized);
    return -1;
  }
  freeSecondaryScene(scn);
  return 0;
}
