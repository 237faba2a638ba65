// Fuzzes the PCB reader on its memory entry twice: the input as a whole file,
// and the input as the body of a file packed here, so that the chunk records
// are reached without a valid stream. What it reads must be sound: corners
// within their vertices, trees within their node budget, vertex bones naming
// nodes of their tree.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "formats/basic3d.h"
#include "formats/import.h"  // Required for: ReleaseImportTrees()
#include "formats/pcb.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "model_checks.h"

namespace {

void Check(BASIC3D& model) {
  for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next) {
    const CObject3D* o = e->value.object;
    AbortOnBadCorners(o);
    if (CTree* tree = e->value.tree) {
      const int nodes = tree->NbEntries();
      if (nodes < 1 || nodes > PCB_TREE_NODES) abort();
      for (int i = 0; i < o->nVertices; ++i) {
        unsigned short slots[4];
        GetBoneIndices(o->Vertices[i], slots);
        if (slots[0] >= nodes) abort();
      }
    }
    if (e->value.keys.Count() > NODE_KEYS) abort();
  }
  ReleaseImportTrees(&model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    BASIC3D model;
    LoadPCBMemory(data, size, &model);
    Check(model);
  }
  uLongf packed = compressBound((uLong)size);
  std::vector<unsigned char> file(8 + packed);
  if (compress2(file.data() + 8, &packed, data, (uLong)size, 1) != Z_OK) return 0;
  const uint32_t lengths[2] = {(uint32_t)size, (uint32_t)packed};
  memcpy(file.data(), lengths, 8);
  BASIC3D model;
  LoadPCBMemory(file.data(), 8 + packed, &model);
  Check(model);
  return 0;
}
