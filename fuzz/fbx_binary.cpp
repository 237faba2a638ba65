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
#include "fbx_whole.h"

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
  FbxImportWhole(image.data(), image.size());
  return 0;
}
