// Secondary scenes in drawing: the registration list of a scene and the snapshots
// that move a slot's placement and clone set between the slot and its scene object.
#include "scene/secondaryscene.h"

#include <string.h>  // Required for: memset

#include "scene/qel.h"

void SecondaryScene::ClearPlacedMatrices() {
  memcpy(lastWorldSet, placedWorldSet, sizeof lastWorldSet);
  memcpy(lastAddedSet, placedAddedSet, sizeof lastAddedSet);
  memset(placedWorldSet, 0, sizeof placedWorldSet);
  memset(placedAddedSet, 0, sizeof placedAddedSet);
}

// Appended at the end with no check for a slot already listed. A null slot is not
// listed: every walker of the list reads the slot.
void QEL::registerSecondaryScene(SecondaryScene* s) {
  if (!s) return;
  SecondaryScenes.Add(s);
}

// Removes the first entry holding the slot (the slot is not freed); either way the
// list forgets its cached position.
void QEL::deleteSecondaryScene(SecondaryScene* s) {
  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
    if (e->data == s) {
      SecondaryScenes.DelEl(e);
      return;
    }
  }
  SecondaryScenes.CachedIndex = -1;
  SecondaryScenes.CachedElement = nullptr;
}

static int ClampedCount(int n) { return n < 0 ? 0 : n > SCENE_CLONES ? SCENE_CLONES : n; }

void pushDataClones(SecondaryScene* s) {
  if (!s || !s->scene) return;
  QEL* q = s->scene;
  s->savedRotation = q->placementRotation;
  s->savedTranslation = q->placementTranslation;
  s->savedMatrix = q->placementMatrix;
  if (!s->duplicateClones) return;
  if (!s->savedClones) s->savedClones = new Clone*[SCENE_CLONES]();
  int n = ClampedCount(q->nbClones);
  s->savedCloneCount = n;
  for (int i = 0; i < n; ++i) {
    delete s->savedClones[i];
    s->savedClones[i] = nullptr;
    // A whole copy: its pointers stay shared with the scene object's clone.
    if (q->Clones[i].Source >= 0) s->savedClones[i] = new Clone(q->Clones[i]);
  }
}

void popDataClones(SecondaryScene* s) {
  if (!s || !s->scene) return;
  QEL* q = s->scene;
  q->placementRotation = s->savedRotation;
  q->placementTranslation = s->savedTranslation;
  q->placementMatrix = s->savedMatrix;
  if (!s->duplicateClones) return;
  if (!s->savedClones) {
    // The slot starts from the scene object's clone set.
    s->savedClones = new Clone*[SCENE_CLONES]();
    return;
  }
  int previous = ClampedCount(q->nbClones);
  int n = ClampedCount(s->savedCloneCount);
  q->nbClones = n;
  for (int i = 0; i < n; ++i) {
    const Clone* c = s->savedClones[i];
    if (!c)
      q->Clones[i].Source = -1;
    else if (c->Source >= 0)
      q->Clones[i] = *c;
  }
  // Clones the scene object holds beyond the slot's set are not the slot's: left in
  // use they would come back once the count grows again.
  for (int i = n; i < previous; ++i) q->Clones[i].Source = -1;
}
