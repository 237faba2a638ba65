// Shared set-up of the animation file harnesses: one scene with its own
// key-frame record, two world and two added objects, a small key cap, and a
// file name of the process for the input.
#pragma once

#include <stdio.h>   // Required for: snprintf()
#include <unistd.h>  // Required for: getpid()

#include "mesh/object/object3d.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/sceneio.h"

// Keys cost 590 KB each in a record: the harnesses hold at most this many.
constexpr int kFuzzAnimKeys = 64;

inline QEL* FuzzAnimScene() {
  static QEL* scene = [] {
    QEL* q = new QEL;
    q->anim = new anim_class();
    q->nbWorld = q->nbAdded = 2;
    q->Added[0] = new CObject3D;
    q->Added[1] = new CObject3D;
    SceneKeyCap = kFuzzAnimKeys;
    return q;
  }();
  scene->ImportFlag = 0;
  scene->SingleObject = 0;
  scene->Focus = 1;
  return scene;
}

// "/dev/shm/velmora_fuzz_<what>_<pid>.<ext>"
inline const char* FuzzAnimPath(char* out, size_t size, const char* what) {
  snprintf(out, size, "/dev/shm/velmora_fuzz_%s_%d", what, (int)getpid());
  return out;
}
