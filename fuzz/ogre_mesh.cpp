// Fuzzes the OGRE mesh import with its skeleton: the input is the mesh, then
// "#SKELETON#" and the skeleton served for any skeleton link. Kept meshes must
// have their corners within their vertices and bone slots within their trees.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "formats/basic3d.h"
#include "formats/ogre.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "model_checks.h"

namespace {

const uint8_t* SkeletonBytes = nullptr;
size_t SkeletonSize = 0;

unsigned char* ServeSkeleton(const char*, size_t* size) {
  unsigned char* b = (unsigned char*)malloc(SkeletonSize ? SkeletonSize : 1);
  if (SkeletonSize) memcpy(b, SkeletonBytes, SkeletonSize);
  *size = SkeletonSize;
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char kSeparator[] = "#SKELETON#";
  const size_t sepLen = sizeof kSeparator - 1;
  size_t meshSize = size;
  SkeletonBytes = nullptr;
  SkeletonSize = 0;
  const void* at = size >= sepLen ? memmem(data, size, kSeparator, sepLen) : nullptr;
  if (at) {
    meshSize = (const uint8_t*)at - data;
    SkeletonBytes = data + meshSize + sepLen;
    SkeletonSize = size - meshSize - sepLen;
  }
  SetOgreFileHook(ServeSkeleton);
  BASIC3D model;
  LOAD_OGRE_Memory(data, meshSize, "", &model);
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext()) {
    const CObject3D* o = m->object;
    if (!o || o->nVertices < 1 || o->nFaces < 1) abort();
    AbortOnBadCorners(o);
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag < 0 || o->Vertices[i].tag > 4) abort();
    if (m->tree) {
      if (!m->tree->Root) abort();
      DeleteTree(m->tree);
      m->tree = nullptr;
    }
  }
  SetOgreFileHook(nullptr);
  return 0;
}
