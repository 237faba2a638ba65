// The editor scene's key-frame animation record, the two shared records scene
// loads use, and the release of a record's key arrays.
#include "editor/state/anim.h"

anim_class Anim;
anim_class anim_container_by_default;
anim_class anim_container_by_default_void;

void AnimReleaseKeys(anim_class* a) {
  delete[] a->zoomKeys;
  delete[] a->cameraKeys;
  delete[] a->targetKeys;
  delete[] a->decalKeys;
  a->zoomKeys = nullptr;
  a->cameraKeys = a->targetKeys = a->decalKeys = nullptr;
  for (int i = 0; i < ANIM_SLOTS; ++i) {
    delete[] a->positionKeys[i];
    delete[] a->rotationKeys[i];
    delete[] a->positionAddedKeys[i];
    delete[] a->rotationAddedKeys[i];
    delete[] a->quaternionKeys[i];
    delete[] a->morphKeys[i];
    delete[] a->morphAddedKeys[i];
    a->positionKeys[i] = a->rotationKeys[i] = a->positionAddedKeys[i] = a->rotationAddedKeys[i] = nullptr;
    a->quaternionKeys[i] = nullptr;
    a->morphKeys[i] = a->morphAddedKeys[i] = nullptr;
  }
}
