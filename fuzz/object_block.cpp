// Fuzzes the object block reader: arbitrary bytes read as object blocks, straight
// and through a chunk. A block that reads must store, read back and store the
// same bytes, and come back unchanged from sleep or pack and awake (or, made
// unreadable, be refused sleep and stay whole); one that does not must leave
// the object empty.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "foundation/datacontainer.h"
#include "mesh/object/object3d.h"

namespace {

std::vector<unsigned char> Stored(CObject3D* o) {
  CDataContainer c;
  o->store(&c);
  const char* d = c.getData();
  return std::vector<unsigned char>(d, d + c.getLength());
}

void CheckRoundTrip(CObject3D* o, uint8_t how) {
  const std::vector<unsigned char> first = Stored(o);
  CObject3D back;
  back.Full = o->Full;
  CDataReader r;
  r.get(first.data(), (int)first.size());
  if (back.read(&r) != 1 || !r.eod()) __builtin_trap();
  // The one change a round trip may make: a present but empty text is stored
  // with length 0 and comes back absent.
  const std::vector<unsigned char> second = Stored(&back);
  const bool emptyText = o->AnimString && anim_stringlen(o) == 0;
  if (second != first && !emptyText) __builtin_trap();
  // Spoilt on request: a name filling its whole field (stored with a
  // terminator, so it still sleeps and wakes), or a plane count no block
  // carries (refused: the object stays awake and whole).
  if (how & 8) memset(back.Name, 'N', sizeof back.Name);
  const bool unwakeable = (how & 16) != 0;
  if (unwakeable) back.nPlanes = 7;
  const std::vector<unsigned char> before = Stored(&back);
  const int slept = how & 2 ? back.pack() : back.sleep();
  if (unwakeable) {
    if (slept != -1 || back.Asleep || back.Packed || Stored(&back) != before) __builtin_trap();
  } else {
    if (slept < 0 || back.nVertices != 0) __builtin_trap();
    back.awake();
    if (back.Asleep || back.Packed || Stored(&back) != before) __builtin_trap();
  }
  back.Free();
}

// Reads up to four blocks one after another, as a sleep record holds them.
void ReadBlocks(CDataReader& r, uint8_t how) {
  for (int i = 0; i < 4 && !r.eod(); ++i) {
    CObject3D o;
    o.Full = how & 1;
    const int ok = o.read(&r);
    if (ok) {
      CheckRoundTrip(&o, how);
    } else if (o.nVertices || o.nFaces || o.nKeys || o.Vertices || o.Faces || o.AnimString || o.Cloth1) {
      __builtin_trap();
    }
    o.Free();
    if (!ok) break;
  }
}

}  // namespace

// First byte: bit 0 the object's Full, bit 1 pack (else sleep), bit 2 raw
// chunks, bit 3 a name without terminator, bit 4 a block that cannot wake.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t how = data[0];
  const int n = (int)(size - 1);
  CDataReader r;
  r.get(data + 1, n);
  ReadBlocks(r, how);

  CDataReader chunk;
  if (how & 4) chunk.setRaw();
  if (chunk.getLZ(data + 1, n) >= 0) ReadBlocks(chunk, how);
  return 0;
}
