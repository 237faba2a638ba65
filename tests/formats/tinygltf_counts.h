// What tinygltf (libtinygltf-dev) reads from a glTF document: the counts the
// glTF writer's tests compare with what they wrote.
#pragma once

#include <string>
#include <vector>

struct TinyGltfCounts {
  bool loaded = false;
  std::string message;           // tinygltf's errors and warnings
  std::vector<long> vertices;    // POSITION counts, summed over each mesh's primitives
  std::vector<long> faces;       // index counts / 3, summed likewise
  std::vector<long> skinJoints;  // joints of each skin
  long channels = 0;             // over every animation
  std::vector<long> keys;        // input accessor count of each sampler
  std::vector<long> values;      // output accessor count of each sampler
};

// True when the tests were built with tinygltf.
bool HaveTinyGltf();

// Loads a .gltf document (with its buffers and images) through tinygltf.
TinyGltfCounts ReadWithTinyGltf(const std::string& path);
