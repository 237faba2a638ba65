// Fuzzes the binary FBX load (walk and resolution) and the whole import on the
// memory entry. An input
// that does not start with the binary magic gets the 27-byte header put in
// front, its first byte choosing the record width: odd for the 64-bit width
// (the header extension name expected at offset 52), even for the 32-bit one.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/fbx.h"
#include "formats/fbx_document.h"
#include "mesh/object/object3d.h"

// The whole import on the memory entry, embedded media written into a private
// folder; the meshes checked and their trees released.
static void ImportWhole(const uint8_t* data, size_t size) {
  static std::string folder = [] {
    char pattern[] = "/tmp/velmora_fbxfuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "");
  }();
  BASIC3D model;
  const int status = FBX_LoadMemory(data, size, &model, folder.empty() ? nullptr : folder.c_str());
  if (status < 0 || (status > 4 && status != FBX_STATUS_INVALID)) abort();
  for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next) {
    const CObject3D* o = e->value.object;
    if (o)
      for (int i = 0; i < o->nFaces; i++) {
        const CFace& f = o->Faces[i];
        if (f.v0 < 0 || f.v1 < 0 || f.v2 < 0 || f.v0 >= o->nVertices || f.v1 >= o->nVertices || f.v2 >= o->nVertices)
          abort();
      }
    FBXReleaseMeshTree(&e->value);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image;
  if (FBX_IsBinary(data, size)) {
    image.assign(data, data + size);
  } else {
    static const uint8_t header[23] = {'K', 'a', 'y', 'd', 'a', 'r', 'a', ' ', 'F', 'B', 'X', ' ',
                                       'B', 'i', 'n', 'a', 'r', 'y', ' ', ' ', 0, 0x1A, 0};
    const uint32_t version = size && (data[0] & 1) ? 7500 : 7400;
    image.assign(header, header + 23);
    for (int k = 0; k < 4; ++k) image.push_back((uint8_t)(version >> (8 * k)));
    if (size) image.insert(image.end(), data + 1, data + size);
  }
  FBXBinary* doc = new FBXBinary();
  FBX = doc;
  FBX_LoadBinaryMemory(image.data(), image.size(), doc);
  FBX = nullptr;
  delete doc;
  ImportWhole(image.data(), image.size());
  return 0;
}
