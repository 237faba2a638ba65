// Fuzzes the .3d reader on its memory entry. The first byte picks the form: even,
// the rest is a whole file (any of the three layouts); odd, the rest is a chunk
// stream, packed here into a chunked file so that the chunks themselves are
// reached. A model that reads is saved and read back.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "formats/basic3d.h"
#include "formats/model3d.h"
#include "foundation/datacontainer.h"

namespace {

std::vector<unsigned char> Model3DFuzzWrap(const uint8_t* data, size_t size) {
  std::vector<unsigned char> file;
  const char head[] = "XXX3Dv1.1HDR_";
  file.insert(file.end(), head, head + 13);
  file.resize(37, 0);
  CDataContainer c;
  c.setNormal();
  c.storeData(reinterpret_cast<const char*>(data), (int)size);
  c.compressFast();
  const unsigned n = c.getLZLength(), m = c.getLength();
  if (n == 0xFFFFFFFFu) return {};
  const unsigned char* p = reinterpret_cast<const unsigned char*>(c.getLZData());
  for (unsigned v : {n, m})
    for (int i = 0; i < 4; ++i) file.push_back((unsigned char)(v >> (8 * i)));
  if (n) file.insert(file.end(), p, p + n);
  file.resize(file.size() + 8, 0);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 24)) return 0;
  std::vector<unsigned char> wrapped;
  const unsigned char* bytes = data + 1;
  size_t length = size - 1;
  if (data[0] & 1) {
    wrapped = Model3DFuzzWrap(data + 1, size - 1);
    if (wrapped.empty()) return 0;
    bytes = wrapped.data();
    length = wrapped.size();
  }
  BASIC3D model;
  BASIC3D_LoadMemory(&model, bytes, length);
  std::vector<unsigned char> saved;
  if (BASIC3D_SaveMemory(&model, data[0] >> 1 & 7, &saved)) {
    BASIC3D back;
    BASIC3D_LoadMemory(&back, saved.data(), saved.size());
  }
  return 0;
}
