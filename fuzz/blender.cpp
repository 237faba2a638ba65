// Fuzzes the Blender reader on its memory entry, nothing written: the input as a
// whole file, and behind a little-endian 8-byte address header so that mutations
// reach the blocks. What it reads must be sound: corners within their vertices,
// bone trees within the node limit of a tree.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "formats/basic3d.h"
#include "formats/blend.h"
#include "formats/import.h"  // Required for: ReleaseImportTrees()
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "model_checks.h"

namespace {

void Check(BASIC3D& model) {
  for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next) {
    const CObject3D* o = e->value.object;
    AbortOnBadCorners(o);
    if (CTree* tree = e->value.tree)
      if (tree->NbEntries() > BLEND_TREE_BONES) abort();
  }
  if (blend.meshRecords.capacity() || blend.chunks.capacity() || blend.armature) abort();
  ReleaseImportTrees(&model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    BASIC3D model;
    BLENDER_LoadMemory(data, size, &model, false);
    Check(model);
  }
  std::vector<unsigned char> file(12 + size);
  memcpy(file.data(), "BLENDER-v279", 12);
  if (size) memcpy(file.data() + 12, data, size);
  BASIC3D model;
  BLENDER_LoadMemory(file.data(), file.size(), &model, false);
  Check(model);
  return 0;
}
