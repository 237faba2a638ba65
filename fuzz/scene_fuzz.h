// Shared set-up of the scene file harnesses: the input size they take, one
// scene for the process, and the input as the scene reader's memory image.
#pragma once

#include <stddef.h>  // Required for: size_t
#include <stdint.h>  // Required for: uint8_t

#include <vector>

#include "foundation/globals.h"  // Required for: SetQELTemporaryFile()
#include "scene/qel.h"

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
