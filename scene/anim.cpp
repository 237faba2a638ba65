// The editor scene's key-frame animation record, the two shared records scene
// loads use, and the release of a record's key arrays.
#include "scene/anim.h"

#include <stdlib.h>  // Required for: free()

anim_class Anim;
anim_class anim_container_by_default;
anim_class anim_container_by_default_void;
CVector GlobalCoo = {0, 0, 0}, GlobalRot = {0, 0, 0};

namespace {

void ForgetKeys(anim_class* a) {
  a->zoomKeys = nullptr;
  a->cameraKeys = a->targetKeys = a->decalKeys = nullptr;
  for (int i = 0; i < ANIM_SLOTS; ++i) {
    a->positionKeys[i] = a->rotationKeys[i] = a->positionAddedKeys[i] = a->rotationAddedKeys[i] = nullptr;
    a->quaternionKeys[i] = nullptr;
    a->morphKeys[i] = a->morphAddedKeys[i] = nullptr;
  }
}

}  // namespace

void AnimReleaseKeys(anim_class* a) {
  if (a->keyBlock) {
    free(a->keyBlock);
    a->keyBlock = nullptr;
    ForgetKeys(a);
    return;
  }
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
