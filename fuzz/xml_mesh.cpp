// Fuzzes the XML mesh reader on its memory entry. The input is split at its
// first zero byte into the mesh text and the linked skeleton file, which the
// file hook serves for any name to the skeleton reader. Every face read must
// name vertices of its object, every vertex hold at most four bone
// assignments, and a linked tree hold dense ids within its matrices.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "formats/basic3d.h"
#include "formats/xmlmesh.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "model_checks.h"

namespace {

struct Slice {
  const uint8_t* data;
  size_t size;
};

unsigned char* ServeSkeleton(const char*, size_t* size, void* context) {
  const Slice* skeleton = static_cast<const Slice*>(context);
  unsigned char* copy = static_cast<unsigned char*>(malloc(skeleton->size + 1));
  if (!copy) return nullptr;
  if (skeleton->size) memcpy(copy, skeleton->data, skeleton->size);
  *size = skeleton->size;
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* split = size ? static_cast<const uint8_t*>(memchr(data, 0, size)) : nullptr;
  const size_t meshSize = split ? static_cast<size_t>(split - data) : size;
  Slice skeleton{split ? split + 1 : nullptr, split ? size - meshSize - 1 : 0};
  BASIC3D model;
  LOAD_XMLMemory(data, meshSize, "", &model, ServeSkeleton, &skeleton);
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext()) {
    const CObject3D* o = m->object;
    AbortOnBadCorners(o);
    for (int v = 0; v < o->nVertices; ++v)
      if (o->Vertices[v].tag < 0 || o->Vertices[v].tag > 4) abort();
    if (CTree* tree = m->tree) {
      static CNode* bones[TREE_MAX_IDS];
      const int count = tree->Bones(bones);
      if (!tree->Root || count < 1 || count > tree->MatrixCount) abort();
      for (int k = 0; k < count; ++k)
        if (!bones[k]) abort();
      DeleteTree(tree);
      m->tree = nullptr;
    }
  }
  return 0;
}
