// Fuzzes the block container reader: chunks from memory, from a file and from
// the in-memory scene image, then typed reads to the end of each chunk.
#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "foundation/datacontainer.h"
#include "foundation/globals.h"

namespace {

void ReadAll(CDataReader& r, uint8_t how) {
  for (int i = 0; i < 64 && !r.eod(); ++i) {
    switch ((how + i) % 6) {
      case 0: r.readInt(); break;
      case 1: r.readVector(); break;
      case 2: delete[] r.readString(); break;
      case 3: delete[] r.readString10(); break;
      case 4: delete[] r.readData(r.readChar()); break;
      default: r.readQuaternion(); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t how = data[0];
  std::vector<unsigned char> bytes(data + 1, data + size);
  CDataReader r;
  if (how & 1) r.setRaw();

  switch ((how >> 1) % 3) {
    case 0: {
      int at = 0;
      while (at < (int)bytes.size()) {
        int used = r.getLZ(bytes.data() + at, (int)bytes.size() - at);
        if (used < 0) break;
        ReadAll(r, how);
        at += used;
      }
      break;
    }
    case 1: {
      FILE* f = tmpfile();
      if (!f) return 0;
      fwrite(bytes.data(), 1, bytes.size(), f);
      rewind(f);
      while (r.getLZ(f)) ReadAll(r, how);
      fclose(f);
      break;
    }
    default: {
      SetQELTemporaryFile((char*)bytes.data(), (int)bytes.size());
      while (r.getLZ(nullptr)) ReadAll(r, how);
      SetQELTemporaryFile(nullptr, 0);
      break;
    }
  }
  return 0;
}
