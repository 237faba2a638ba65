// Bounded little-endian values of scene file records, taken from one unpacked
// container chunk or straight from the scene reader; every failure goes to the
// reader, naming the section.
#pragma once

#include <stdlib.h>
#include <string.h>

#include "foundation/datacontainer.h"  // Required for: CDataReader
#include "foundation/vector.h"
#include "mesh/object/object3d.h"      // Required for: the record sizes of SceneObjectBytes
#include "scene/sceneio.h"

inline unsigned SceneLE32(const unsigned char* p) {
  return (unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24;
}
inline unsigned SceneLE24(const unsigned char* p) { return (unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16; }
inline int SceneLE16(const unsigned char* p) { return (int)((unsigned)p[0] | (unsigned)p[1] << 8); }
inline float SceneLEFloat(const unsigned char* p) {
  unsigned bits = SceneLE32(p);
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
inline CVector SceneLEVector(const unsigned char* p) {
  CVector v;
  v.Init(SceneLEFloat(p), SceneLEFloat(p + 4), SceneLEFloat(p + 8));
  return v;
}

class SceneSource {
 public:
  SceneSource(SceneReader* reader, const char* section) : in(reader), what(section) {}
  ~SceneSource() { free(scratch); }
  SceneSource(const SceneSource&) = delete;
  SceneSource& operator=(const SceneSource&) = delete;

  // Reads from the unpacked bytes of r from now on.
  void Chunk(const CDataReader* r) {
    data = reinterpret_cast<const unsigned char*>(r->bytes);
    size = r->byteCount > 0 ? r->byteCount : 0;
    at = 0;
    chunk = true;
    stream = nullptr;
  }
  // Reads from a chunk as it unpacks from now on.
  void Stream(SceneChunkStream* c) {
    stream = c;
    chunk = false;
  }
  long long Left() const { return stream ? stream->Left() : chunk ? size - at : in->Left(); }
  bool Failed() const { return in->Failed(); }
  void Fail(const char* why) { in->Fail(what, why); }
  // Counts n bytes about to be allocated in the load's budget.
  bool Reserve(long long n) { return in->Reserve(n, what); }

  // n bytes (valid until the next call), or null with the reader failed.
  const unsigned char* Take(long long n) {
    if (in->Failed()) return nullptr;
    if (stream) return stream->Take(n);
    if (n < 0 || n > Left()) {
      Fail(chunk ? "runs past the end of its chunk" : "runs past the end of the file");
      return nullptr;
    }
    if (n == 0) return reinterpret_cast<const unsigned char*>("");
    if (chunk) {
      const unsigned char* p = data + at;
      at += n;
      return p;
    }
    if (n > capacity) {
      unsigned char* bigger = (unsigned char*)realloc(scratch, (size_t)n);
      if (!bigger) {
        Fail("does not fit in memory");
        return nullptr;
      }
      scratch = bigger;
      capacity = n;
    }
    return in->Read(scratch, n, what) ? scratch : nullptr;
  }
  int Int() {
    const unsigned char* p = Take(4);
    return p ? (int)SceneLE32(p) : 0;
  }
  int Word() {
    const unsigned char* p = Take(2);
    return p ? SceneLE16(p) : 0;
  }
  float Float() {
    const unsigned char* p = Take(4);
    return p ? SceneLEFloat(p) : 0.0f;
  }
  CVector Vector() {
    const unsigned char* p = Take(12);
    CVector v;
    v.Init(0.0f, 0.0f, 0.0f);
    if (p) v = SceneLEVector(p);
    return v;
  }
  int Byte() {
    const unsigned char* p = Take(1);
    return p ? p[0] : 0;
  }
  // A zero-ended text taken whole (malloc), or null with the reader failed when
  // its end is missing.
  char* Text() {
    if (in->Failed()) return nullptr;
    if (stream) {  // byte by byte as the chunk unpacks
      size_t length = 0, room = 64;
      char* text = (char*)malloc(room);
      for (;;) {
        const unsigned char* c = text ? stream->Take(1) : nullptr;
        if (!c) {
          if (!text) Fail("does not fit in memory");
          free(text);
          return nullptr;
        }
        if (length + 1 >= room) {
          char* bigger = (char*)realloc(text, room *= 2);
          if (!bigger) free(text);
          text = bigger;
          if (!text) continue;
        }
        text[length++] = (char)*c;
        if (*c == 0) return text;
      }
    }
    const unsigned char* start = chunk ? data + at : in->Peek(in->Left());
    if (start) {
      const void* end = memchr(start, 0, (size_t)Left());
      if (!end) {
        Fail("holds a property text without its end");
        return nullptr;
      }
      size_t length = (size_t)((const unsigned char*)end - start);
      char* text = (char*)malloc(length + 1);
      if (!text) {
        Fail("does not fit in memory");
        return nullptr;
      }
      const unsigned char* p = Take((long long)length + 1);
      if (!p) {
        free(text);
        return nullptr;
      }
      memcpy(text, p, length + 1);
      return text;
    }
    // A file: byte by byte.
    size_t length = 0, room = 64;
    char* text = (char*)malloc(room);
    for (;;) {
      if (!text) {
        Fail("does not fit in memory");
        return nullptr;
      }
      unsigned char c = 0;
      if (!in->Read(&c, 1, what)) {
        free(text);
        return nullptr;
      }
      if (length + 1 >= room) {
        room *= 2;
        char* bigger = (char*)realloc(text, room);
        if (!bigger) free(text);
        text = bigger;
        if (!text) continue;
      }
      text[length++] = (char)c;
      if (c == 0) return text;
    }
  }
  // n records of `each` bytes, taken a piece at a time: record(p, i) for each,
  // stopping at the first false. False with the reader failed.
  template <class Record>
  bool Records(long long n, long long each, Record record) {
    const long long per = each > 0 && each < kPieceBytes ? kPieceBytes / each : 1;
    for (long long i = 0; i < n;) {
      const long long k = n - i < per ? n - i : per;
      const unsigned char* p = Take(k * each);
      if (!p) return false;
      for (const long long last = i + k; i < last; ++i, p += each)
        if (!record(p, (int)i)) return false;
    }
    return true;
  }
  // Fails unless n items of `each` bytes and `more` bytes fit in what is left.
  bool Fits(long long n, long long each, long long more = 0) {
    if (in->Failed()) return false;
    if (n < 0 || n * each + more > Left()) {
      Fail("has a count larger than its bytes");
      return false;
    }
    return true;
  }

 private:
  static const long long kPieceBytes = 1 << 16;
  SceneReader* in;
  const char* what;
  const unsigned char* data = nullptr;
  long long size = 0;
  long long at = 0;
  bool chunk = false;
  SceneChunkStream* stream = nullptr;
  unsigned char* scratch = nullptr;
  long long capacity = 0;
};

// What the records of an object of nv vertices, nf faces and nk key frames of
// its vertices hold in memory (with the normal pass's scratch of a vertex):
// counted in the load's budget before they are allocated.
inline long long SceneRecordBytes(long long nv, long long nf, long long nk = 0) {
  const long long vertex = (long long)sizeof(CVertex) + 2 * (long long)sizeof(CVector);
  return nv * vertex + nf * (long long)sizeof(CFace) + nk * nv * (long long)sizeof(CShortVertex);
}

// The packed forms' positions: on each axis of a stored box (minimum, maximum) a
// word q from 0 to 65535, which readers rebuild in single precision as below
// (the factor is 1 / 65535 as stored files were written with it).
inline float SceneUnquantise(int q, float mn, float mx) { return (float)q * ((mx - mn) * 1.5259022e-05f) + mn; }
// The box a packed record stores for the box of its coordinates, in place: the
// minimum as it is (-0 as 0), and on each axis the largest maximum whose word
// 65535 rebuilds to no more than the largest coordinate. The box of a loaded
// record then gives the same stored box again. An axis without extent, or one
// whose extent is not finite, keeps its maximum.
void ScenePackedBox(CVector* mn, CVector* mx);
// The word of coordinate c on an axis of a stored box: the largest whose rebuilt
// value does not pass c (so truncated toward the minimum, within one step of the
// grid, and a rebuilt value gives its own word back); 0 on an axis without
// extent and for a coordinate below the minimum or not a number.
unsigned short SceneQuantise(float c, float mn, float mx);
