// The editor scene's key-frame record: key arrays sized by the frame count, the
// start pose, keys recorded from and read back into the scene, and the resets.
#include "editor/tabs/animkeys.h"

#include <stdlib.h>  // Required for: free()
#include <string.h>

#include "editor/state/modes.h"   // Required for: TAG_ANIM_EXECUTESCRIPT, TAG_ANIM_CAMERA, KEYFRAMER_KEYNUM
#include "editor/state/queues.h"  // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"    // Required for: Decalage
#include "editor/tabs/camerasetup.h"  // Required for: SetCamera
#include "foundation/globals.h"  // Required for: ANIM, Camera, Target
#include "modelling/bones/bonetree.h"  // Required for: CTree::ReadKey
#include "scene/anim.h"
#include "scene/qel.h"

int ANIM_PLAY_FIRST = 0;
int anbwo = 0, anbwoadd = 0;

namespace {

int Count(int n) { return n < 0 ? 0 : n > ANIM_SLOTS ? ANIM_SLOTS : n; }

void StoreStartCamera(anim_class* a) {
  a->startZoom = Scene.CamZoom;
  a->startCamera = Camera;
  a->startTarget = Target;
  a->startDecal = Decalage;
}

// Keys from..to of every array: the start pose of the objects that exist.
void FillStartPose(anim_class* a, int from, int to) {
  for (int k = from; k <= to; ++k) {
    a->zoomKeys[k] = a->startZoom;
    a->cameraKeys[k] = a->startCamera;
    a->targetKeys[k] = a->startTarget;
    a->decalKeys[k] = a->startDecal;
  }
  for (int i = 0; i < Count(Scene.nbWorld); ++i)
    for (int k = from; k <= to; ++k) {
      a->positionKeys[i][k] = a->startPosition[i];
      a->rotationKeys[i][k] = a->startRotation[i];
      a->morphKeys[i][k] = 0;
    }
  for (int j = 0; j < Count(Scene.nbAdded); ++j)
    for (int k = from; k <= to; ++k) {
      a->positionAddedKeys[j][k] = a->startPositionAdded[j];
      a->rotationAddedKeys[j][k] = a->startRotationAdded[j];
      a->quaternionKeys[j][k].Id();
      a->morphAddedKeys[j][k] = 0;
    }
}

// The new arrays come zeroed from a block whose pages cost nothing until
// written: zero keys are not written, so slots that hold none stay free.
template <class T>
void CopyKeys(T* dst, const T* src, int keep, int n, int fill) {
  static const unsigned char zero[sizeof(T)] = {};
  auto put = [&](int k, const T& v) {
    if (memcmp(&v, zero, sizeof v) != 0) dst[k] = v;
  };
  for (int k = 0; k <= keep; ++k) put(k, src[k]);
  for (int k = keep + 1; k <= n; ++k) put(k, src[fill]);
}

void SharedReset(bool release, bool restoreObjects) {
  anim_class* a = &Anim;
  memset(a->tags, 0, sizeof a->tags);
  a->allocated = 0;
  a->key = 0;
  if (release) AnimReleaseKeys(a);
  a->keyBlock = nullptr;
  a->zoomKeys = nullptr;
  a->cameraKeys = a->targetKeys = a->decalKeys = nullptr;
  for (int i = 0; i < ANIM_SLOTS; ++i) {
    a->positionKeys[i] = a->rotationKeys[i] = a->positionAddedKeys[i] = a->rotationAddedKeys[i] = nullptr;
    a->quaternionKeys[i] = nullptr;
    a->morphKeys[i] = a->morphAddedKeys[i] = nullptr;
  }
  Decalage.Init(0, 0, 0);
  Target.Init(0, 0, 0);
  Scene.CamXDep = 512;
  Scene.CamYDep = -128;
  Scene.CamZoom = 15;
  SetCamera();
  a->startCamera = Camera;
  a->startTarget = Target;
  if (restoreObjects) AnimRestoreStartPose(a);
  a->frame = 0;
  a->nbFrames = 0;
  a->speed = 10;
  a->key = a->prev = 0;
}

}  // namespace

void AnimStoreStartPose(anim_class* a) {
  for (int i = 0; i < Count(Scene.nbWorld); ++i)
    if (CObject3D* o = Scene.World[i]) {
      a->startPosition[i] = o->Coo;
      a->startRotation[i] = o->Rot;
    }
  for (int j = 0; j < Count(Scene.nbAdded); ++j)
    if (CObject3D* o = Scene.Added[j]) {
      a->startPositionAdded[j] = o->Coo;
      a->startRotationAdded[j] = o->Rot;
    }
}

void AnimRestoreStartPose(const anim_class* a) {
  for (int i = 0; i < Count(Scene.nbWorld); ++i)
    if (CObject3D* o = Scene.World[i]) {
      o->Coo = a->startPosition[i];
      o->Rot = a->startRotation[i];
    }
  for (int j = 0; j < Count(Scene.nbAdded); ++j)
    if (CObject3D* o = Scene.Added[j]) {
      o->Coo = a->startPositionAdded[j];
      o->Rot = a->startRotationAdded[j];
    }
}

void ANIM_Init() {
  anim_class* a = &Anim;
  AnimReleaseKeys(a);
  a->key = a->prev = a->allocated = a->loops = a->nbFrames = a->frame = 0;
  memset(a->tags, 0, sizeof a->tags);
  a->speed = 10;
  ANIM_PLAY_FIRST = 0;
}

void ANIM_SetNbFrames(int n) {
  anim_class* a = &Anim;
  if (n < 0) n = 0;
  // Play reads the tag after the current key: the tag table bounds the count.
  if (n > ANIM_SLOTS - 2) n = ANIM_SLOTS - 2;
  if (!a->allocated) {
    StoreStartCamera(a);
    AnimStoreStartPose(a);
    if (n == 0) {
      a->frame = a->nbFrames = 0;
      return;
    }
    AnimReleaseKeys(a);
    if (!AnimCarveKeys(a, n + 1)) return;
    a->allocated = 1;
    FillStartPose(a, 0, n);
  } else if (n == 0) {
    AnimReleaseKeys(a);
    a->frame = a->nbFrames = 0;
    a->allocated = 0;
    return;
  } else {
    void* oldBlock = a->keyBlock;
    float* oldZoom = a->zoomKeys;
    CVector* oldCamera = a->cameraKeys;
    CVector* oldTarget = a->targetKeys;
    CVector* oldDecal = a->decalKeys;
    CVector** oldPos = new CVector*[4 * ANIM_SLOTS];
    CQuaternion** oldQ = new CQuaternion*[ANIM_SLOTS];
    float** oldMorph = new float*[2 * ANIM_SLOTS];
    for (int i = 0; i < ANIM_SLOTS; ++i) {
      oldPos[i] = a->positionKeys[i];
      oldPos[ANIM_SLOTS + i] = a->rotationKeys[i];
      oldPos[2 * ANIM_SLOTS + i] = a->positionAddedKeys[i];
      oldPos[3 * ANIM_SLOTS + i] = a->rotationAddedKeys[i];
      oldQ[i] = a->quaternionKeys[i];
      oldMorph[i] = a->morphKeys[i];
      oldMorph[ANIM_SLOTS + i] = a->morphAddedKeys[i];
    }
    a->keyBlock = nullptr;
    if (AnimCarveKeys(a, n + 1)) {
      // The old arrays hold nbFrames + 1 keys whatever a loaded record's frame word says.
      const int last = a->frame < 0 ? 0 : a->frame < a->nbFrames ? a->frame : a->nbFrames;
      const int keep = last < n ? last : n;
      const int fill = last > 0 ? last - 1 : 0;
      CopyKeys(a->zoomKeys, oldZoom, keep, n, fill);
      CopyKeys(a->cameraKeys, oldCamera, keep, n, fill);
      CopyKeys(a->targetKeys, oldTarget, keep, n, fill);
      CopyKeys(a->decalKeys, oldDecal, keep, n, fill);
      for (int i = 0; i < ANIM_SLOTS; ++i) {
        const bool world = i < Count(Scene.nbWorld), added = i < Count(Scene.nbAdded);
        // Slots without an object keep their old keys; new keys stay zero.
        const int fw = world ? fill : keep, fa = added ? fill : keep;
        CopyKeys(a->positionKeys[i], oldPos[i], keep, world ? n : keep, fw);
        CopyKeys(a->rotationKeys[i], oldPos[ANIM_SLOTS + i], keep, world ? n : keep, fw);
        CopyKeys(a->morphKeys[i], oldMorph[i], keep, world ? n : keep, fw);
        CopyKeys(a->positionAddedKeys[i], oldPos[2 * ANIM_SLOTS + i], keep, added ? n : keep, fa);
        CopyKeys(a->rotationAddedKeys[i], oldPos[3 * ANIM_SLOTS + i], keep, added ? n : keep, fa);
        CopyKeys(a->quaternionKeys[i], oldQ[i], keep, added ? n : keep, fa);
        CopyKeys(a->morphAddedKeys[i], oldMorph[ANIM_SLOTS + i], keep, added ? n : keep, fa);
      }
      if (oldBlock) {
        free(oldBlock);
      } else {
        delete[] oldZoom;
        delete[] oldCamera;
        delete[] oldTarget;
        delete[] oldDecal;
        for (int i = 0; i < ANIM_SLOTS; ++i) {
          for (int f = 0; f < 4; ++f) delete[] oldPos[f * ANIM_SLOTS + i];
          delete[] oldQ[i];
          delete[] oldMorph[i];
          delete[] oldMorph[ANIM_SLOTS + i];
        }
      }
    } else {
      // Out of memory: the old keys stay as they were.
      a->keyBlock = oldBlock;
      a->zoomKeys = oldZoom;
      a->cameraKeys = oldCamera;
      a->targetKeys = oldTarget;
      a->decalKeys = oldDecal;
      for (int i = 0; i < ANIM_SLOTS; ++i) {
        a->positionKeys[i] = oldPos[i];
        a->rotationKeys[i] = oldPos[ANIM_SLOTS + i];
        a->positionAddedKeys[i] = oldPos[2 * ANIM_SLOTS + i];
        a->rotationAddedKeys[i] = oldPos[3 * ANIM_SLOTS + i];
        a->quaternionKeys[i] = oldQ[i];
        a->morphKeys[i] = oldMorph[i];
        a->morphAddedKeys[i] = oldMorph[ANIM_SLOTS + i];
      }
      n = a->nbFrames;
    }
    delete[] oldPos;
    delete[] oldQ;
    delete[] oldMorph;
  }
  a->frame = a->nbFrames = n;
}

void ANIM_Start() {
  FLAG_NEWOBJECT = 0;
  AnimStoreStartPose(&Anim);
}

void ANIM_GetKey(int k) {
  anim_class* a = &Anim;
  if (!a->allocated || ANIM) return;
  if (k < 0) {
    AnimRestoreStartPose(a);
    return;
  }
  if (k > a->nbFrames || k > a->frame) return;
  if (TAG_ANIM_CAMERA) {
    Camera = a->cameraKeys[k];
    Target = a->targetKeys[k];
    Decalage = a->decalKeys[k];
    Scene.CamZoom = a->zoomKeys[k];
  }
  for (int i = 0; i < Count(Scene.nbWorld); ++i) {
    CObject3D* o = Scene.World[i];
    if (!o) continue;
    o->Coo = a->positionKeys[i][k];
    o->Rot = a->rotationKeys[i][k];
    const float c = a->morphKeys[i][k];
    // NaN or a number past the tree's keys is no key.
    if (CTree* t = Scene.WorldTrees[i]; t && c >= 0.0f && c < 1024.0f) {
      const int key = (int)c;
      t->ReadKey(key);
      if (i == Scene.Focus) KEYFRAMER_KEYNUM = key;
    }
  }
  for (int j = 0; j < Count(Scene.nbAdded); ++j) {
    CObject3D* o = Scene.Added[j];
    if (!o) continue;
    o->Coo = a->positionAddedKeys[j][k];
    ConvertMatrixToEulers(a->quaternionKeys[j][k].Transform(), o);
    o->Flags = 512;
    o->M.Id();
    o->M.RotationDegre(o->Rot);
    o->M.Translation(o->Coo);
  }
}

void ANIM_Precalc() {}

void ANIM_Reset() {
  anim_class* a = &Anim;
  if (!a->allocated) return;
  a->loops = 0;
  memset(a->tags, 0, sizeof a->tags);
  StoreStartCamera(a);
  AnimStoreStartPose(a);
  const int n = a->nbFrames < a->frame ? a->nbFrames : a->frame;
  for (int k = 0; k <= n; ++k) {
    a->zoomKeys[k] = a->startZoom;
    a->cameraKeys[k] = a->startCamera;
    a->targetKeys[k] = a->startTarget;
    a->decalKeys[k] = a->startDecal;
  }
  // Slots past the object counts keep their keys: writing them would touch
  // the pages of every slot of the record.
  const int slots = Count(Scene.nbWorld) > Count(Scene.nbAdded) ? Count(Scene.nbWorld) : Count(Scene.nbAdded);
  for (int i = 0; i < slots; ++i) {
    CQuaternion q;
    q.Id();
    q.SetEuler(a->startRotationAdded[i].x, a->startRotationAdded[i].y, a->startRotationAdded[i].z);
    for (int k = 0; k <= n; ++k) {
      if (a->positionKeys[i]) a->positionKeys[i][k] = a->startPosition[i];
      if (a->rotationKeys[i]) a->rotationKeys[i][k] = a->startRotation[i];
      if (a->morphKeys[i]) a->morphKeys[i][k] = 0;
      if (a->positionAddedKeys[i]) a->positionAddedKeys[i][k] = a->startPositionAdded[i];
      if (a->rotationAddedKeys[i]) a->rotationAddedKeys[i][k].Init(0, 0, 0);
      if (a->quaternionKeys[i]) a->quaternionKeys[i][k] = q;
      if (a->morphAddedKeys[i]) a->morphAddedKeys[i][k] = 0;
    }
  }
}

void ANIM_Kill() { SharedReset(true, true); }

void ANIM_KillReset() { SharedReset(true, false); }

void ANIM_Null() { SharedReset(false, false); }

namespace {

// Key k can be recorded: keys exist, play is off and k names one of them.
bool Recordable(const anim_class* a, int k) { return a->allocated && !ANIM && k >= 0 && k <= a->nbFrames && k <= a->frame; }

}  // namespace

void ANIM_SetKey(int k) {
  anim_class* a = &Anim;
  if (!Recordable(a, k)) return;
  for (int i = 0; i < Count(Scene.nbWorld); ++i) {
    CObject3D* o = Scene.World[i];
    if (!o || !a->positionKeys[i] || !a->rotationKeys[i]) continue;
    a->positionKeys[i][k] = o->Coo;
    a->rotationKeys[i][k] = o->Rot;
  }
  for (int j = 0; j < Count(Scene.nbAdded); ++j) {
    CObject3D* o = Scene.Added[j];
    if (!o || !a->positionAddedKeys[j] || !a->rotationAddedKeys[j] || !a->quaternionKeys[j]) continue;
    a->positionAddedKeys[j][k] = o->Coo;
    a->rotationAddedKeys[j][k].Init(0, 0, 0);
    CQuaternion q;
    q.Id();
    q.SetEuler(o->Rot.x, o->Rot.y, o->Rot.z);
    a->quaternionKeys[j][k] = q;
  }
}

void ANIM_SetKeyKey(int k) {
  anim_class* a = &Anim;
  const int i = Scene.Focus;
  if (!Recordable(a, k) || i < 0 || i >= Count(Scene.nbWorld) || !a->morphKeys[i]) return;
  a->morphKeys[i][k] = (float)KEYFRAMER_KEYNUM;
}

void ANIM_SetMorphKey(int k) {
  anim_class* a = &Anim;
  const int i = Scene.Focus;
  if (!Recordable(a, k) || i < 0 || i >= Count(Scene.nbAdded) || !Scene.Added[i] || !a->morphAddedKeys[i]) return;
  a->morphAddedKeys[i][k] = (float)Scene.Added[i]->CurrentKey;
}

void ANIM_SetCameraKey(int k) {
  anim_class* a = &Anim;
  if (!Recordable(a, k)) return;
  a->cameraKeys[k] = Camera;
  a->targetKeys[k] = Target;
  a->decalKeys[k] = Decalage;
  a->zoomKeys[k] = Scene.CamZoom;
}

void ANIM_SetTargetKey(int k) {
  anim_class* a = &Anim;
  if (!Recordable(a, k)) return;
  a->targetKeys[k] = Target;
  a->zoomKeys[k] = Scene.CamZoom;
}

void ANIM_ResetCamera() {
  anim_class* a = &Anim;
  if (!a->allocated) return;
  a->loops = 0;
  const int n = a->nbFrames < a->frame ? a->nbFrames : a->frame;
  for (int k = 0; k <= n; ++k) {
    a->cameraKeys[k] = a->startCamera;
    a->targetKeys[k] = a->startTarget;
    a->decalKeys[k] = a->startDecal;
    a->zoomKeys[k] = a->startZoom;
  }
}
