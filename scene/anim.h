// The key-frame animation record of a scene and the editor scene's global `Anim`.
// Keys are numbered 0 to nbFrames, so every per-key array holds nbFrames + 1 entries.
#pragma once

#include "foundation/quaternion.h"
#include "foundation/vector.h"

enum { ANIM_SLOTS = 8192 };

// A plain record (no constructor): the global is zero-initialised.
struct anim_class {
  int key;        // current key
  int prev;       // other end of the key range of the key tools
  int frame;      // nbFrames when the arrays were last allocated
  int allocated;  // 1 while the key arrays exist
  float startZoom;
  CVector startCamera;
  CVector startTarget;
  CVector startDecal;
  CVector startPosition[ANIM_SLOTS];
  CVector startRotation[ANIM_SLOTS];
  CVector startPositionAdded[ANIM_SLOTS];
  CVector startRotationAdded[ANIM_SLOTS];
  float* zoomKeys;
  CVector* cameraKeys;
  CVector* targetKeys;
  CVector* decalKeys;
  CVector* positionKeys[ANIM_SLOTS];
  CVector* rotationKeys[ANIM_SLOTS];
  CVector* positionAddedKeys[ANIM_SLOTS];
  CVector* rotationAddedKeys[ANIM_SLOTS];
  CQuaternion* quaternionKeys[ANIM_SLOTS];
  float* morphKeys[ANIM_SLOTS];
  float* morphAddedKeys[ANIM_SLOTS];
  unsigned char tags[ANIM_SLOTS];
  int nbFrames;  // index of the last key; 0 without animation
  int speed;
  int loops;
  void* keyBlock;  // one zeroed block (malloc) holding every key array; null: arrays of their own
};

extern anim_class Anim;
// Offsets scripts add to every position and rotation the key interpolation of
// objects computes; play clears both after each run of the scene script.
extern CVector GlobalCoo, GlobalRot;
// Shared records: the one given to a scene without a record when its file holds
// key frames, and the one an imported scene's key frames are read into and dropped.
extern anim_class anim_container_by_default;
extern anim_class anim_container_by_default_void;

// Frees every key array of the record (the block, or each array with
// array-delete) and sets its pointers to null.
void AnimReleaseKeys(anim_class* a);
// Gives the record every key array of n entries, carved from one zeroed block
// (keyBlock); the arrays it held are not released. False, nothing changed, when
// n is not positive or the block cannot be had.
bool AnimCarveKeys(anim_class* a, int n);
