// Shared set-up of the scene file harnesses: the input size they take, one
// scene for the process, and the input as the scene reader's memory image.
#pragma once

#include <stddef.h>  // Required for: size_t
#include <stdint.h>  // Required for: uint8_t

#include <string.h>  // Required for: memset()

#include <vector>

#include "foundation/globals.h"  // Required for: SetQELTemporaryFile(), MyFILEBuffer
#include "scene/anim.h"         // Required for: Anim
#include "scene/qel.h"
#include "scene/sceneio.h"       // Required for: SceneKeyCap, SceneLoadCap

// Larger inputs are passed over.
constexpr size_t kFuzzSceneBytes = 1u << 24;

// Building a scene takes a while: one for the process.
inline QEL* FuzzScene() {
  static QEL* scene = new QEL;
  return scene;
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
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
  memset(&Scene.Header, 0, sizeof Scene.Header);
  FuzzSceneImage(image, data, size);
  Scene.Load("fuzz.qel", 0x400 | 0x10000);
  MyFILEBuffer = nullptr;
}
