// Fuzzes the glTF reader: the input is the JSON text, then "#BIN#", then the
// buffer file's bytes. The model it fills is checked for faces that point
// outside their mesh and vertex bone slots that name no bone of the mesh's
// tree, then freed with its trees.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "formats/basic3d.h"
#include "formats/gltf.h"
#include "formats/import.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

std::vector<unsigned char> fuzz_Bin;

bool FuzzBin(const char*, std::vector<unsigned char>* out) {
  *out = fuzz_Bin;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char kSeparator[] = "#BIN#";
  const size_t sepLen = sizeof kSeparator - 1;
  size_t text = size;
  for (size_t i = 0; i + sepLen <= size; i++)
    if (memcmp(data + i, kSeparator, sepLen) == 0) {
      text = i;
      break;
    }
  fuzz_Bin.assign(text + sepLen <= size ? data + text + sepLen : data + size, data + size);
  GltfReadFileHook = FuzzBin;
  GltfWriteWhiteTexture = false;
  BASIC3D model;
  GLTF_LoadMemory((const char*)data, text, "", &model);
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext()) {
    const CObject3D* o = m->object;
    if (!o) continue;
    for (int i = 0; i < o->nFaces; i++) {
      const CFace& f = o->Faces[i];
      if (f.v0 < 0 || f.v1 < 0 || f.v2 < 0 || f.v0 >= o->nVertices || f.v1 >= o->nVertices || f.v2 >= o->nVertices)
        abort();
    }
    if (!m->tree) continue;
    std::vector<CNode*> bones(TREE_MAX_IDS);
    const int count = m->tree->Bones(bones.data());
    for (int i = 0; i < o->nVertices; i++) {
      unsigned short slot[4];
      GetBoneIndices(o->Vertices[i], slot);
      for (int k = 0; k < 4; k++)
        if (slot[k] >= count || !bones[slot[k]]) abort();
    }
  }
  ReleaseImportTrees(&model);
  return 0;
}
