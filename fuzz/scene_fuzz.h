// Shared set-up of the scene file harnesses: the input size they take, one
// scene for the process, and the input as the scene reader's memory image.
#pragma once

#include <stddef.h>  // Required for: size_t
#include <stdint.h>  // Required for: uint8_t

#include <math.h>    // Required for: fabsf()
#include <string.h>  // Required for: memset()

#include <vector>

#include "foundation/globals.h"  // Required for: SetQELTemporaryFile(), MyFILEBuffer
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"  // Required for: DuzodInstallRecording()
#include "render/api.h"
#include "scene/anim.h"         // Required for: Anim
#include "scene/qel.h"
#include "scene/postload.h"      // Required for: SceneLightmapWorkerCap, SceneBakeFaceCap
#include "scene/sceneio.h"       // Required for: SceneKeyCap, SceneLoadCap
#include "shader/vertexprogram.h"  // Required for: ShaderInstallCompiler()

// Larger inputs are passed over.
constexpr size_t kFuzzSceneBytes = 1u << 24;

// Building a scene takes a while: one for the process.
inline QEL* FuzzScene() {
  static QEL* scene = new QEL;
  return scene;
}

// A 64 x 48 interface over the recording back end, one for the process.
inline C3DAPI* FuzzRecordingRenderer() {
  static C3DAPI* api = [] {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    TheClass3DAPI = nullptr;
    C3DAPI* a = new C3DAPI;
    if (a->InitVideoWindowed(64, 48, 0) != 1) __builtin_trap();
    return a;
  }();
  return api;
}

// The faces of the first count objects of a table.
inline long long FuzzFaces(CObject3D* const* objects, int count) {
  long long faces = 0;
  for (int i = 0; i < count && i < SCENE_OBJECTS; ++i)
    if (objects[i] && objects[i]->nFaces > 0) faces += objects[i]->nFaces;
  return faces;
}

// Every table of scene q emptied.
inline void FuzzCleanScene(QEL* q) {
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
}

// Empties scene q for the next input, drawn by renderer, with the caps the
// harnesses keep to (16 keys, 256 MB, two load workers, objects of at most
// 4096 faces baked at load).
inline void FuzzEmptyScene(QEL* q, C3DAPIBASE* renderer) {
  q->Renderer = renderer;
  q->ImportFlag = 0;
  SceneKeyCap = 16;
  SceneLoadCap = 256ll << 20;
  SceneLightmapWorkerCap = 2;
  SceneBakeFaceCap = 4096;
  FuzzCleanScene(q);
}

// Copies the input into `image` and makes it the memory image the scene reader
// takes (none for an empty input); the harness sets MyFILEBuffer back to null
// when done.
inline void FuzzSceneImage(std::vector<char>& image, const uint8_t* data, size_t size) {
  image.assign(data, data + size);
  SetQELTemporaryFile(image.empty() ? nullptr : image.data(), (int)image.size());
}

// Empties the editor's scene and loads the input into it, drawn by renderer
// (null for none), with the caps the harnesses keep to (16 keys, 256 MB);
// `image` holds the memory image while the harness runs.
inline void FuzzLoadEditorScene(std::vector<char>& image, const uint8_t* data, size_t size, C3DAPIBASE* renderer) {
  Scene.Renderer = renderer;
  Scene.anim = &Anim;
  Scene.ImportFlag = 0;
  SceneKeyCap = 16;  // every key costs 590 KB in the record
  SceneLoadCap = 256ll << 20;
  FuzzCleanScene(&Scene);
  memset(&Scene.Header, 0, sizeof Scene.Header);
  FuzzSceneImage(image, data, size);
  Scene.Load("fuzz.qel", 0x400 | 0x10000);
  MyFILEBuffer = nullptr;
}

// A view that faces object o (the origin without one) from far enough for a
// grid of picks to span its sphere: the eye and the view matrix.
inline CMatrix FuzzViewFacing(const CObject3D* o, CVector* target, CVector* eye) {
  *target = CVector{0, 0, 0};
  float r = 1;
  if (o) {
    *target = o->Coo;
    if (o->Radius > 0.05f && o->Radius < 1e4f) r = o->Radius;
  }
  if (!(fabsf(target->x) < 1e6f && fabsf(target->y) < 1e6f && fabsf(target->z) < 1e6f)) *target = CVector{0, 0, 0};
  const CVector dir = {0, -0.25f * r * 24, r * 24};
  *eye = *target - dir;
  CMatrix view;
  view.View(*eye, dir, 0);
  return view;
}
