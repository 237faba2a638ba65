// Block containers and their readers, and the block container chunk.
#include "foundation/datacontainer.h"

#include <string.h>    // Required for: memcpy(), memset(), memchr()

#include "foundation/globals.h"
#include "foundation/inflate.h"
#include "foundation/regularfile.h"  // Required for: RegularFileBytesLeft()

namespace {

// Largest unpacked chunk a reader accepts.
const unsigned kMaxChunkBytes = 1u << 30;

inline unsigned ReadLE32(const unsigned char* p) {
  return (unsigned)p[0] | ((unsigned)p[1] << 8) | ((unsigned)p[2] << 16) | ((unsigned)p[3] << 24);
}

inline void FreeBytes(char*& p) {
  delete[] reinterpret_cast<unsigned char*>(p);
  p = nullptr;
}

// Where a chunk's bytes come from: a file, the in-memory scene image, or memory.
struct ChunkSource {
  FILE* file = nullptr;
  const unsigned char* memory = nullptr;
  unsigned long long left = 0;  // bytes known to be available (files: from their size)
  bool image = false;           // memory is MyFILEBuffer, which advances with each read

  // Reads n bytes into dst (or skips them when dst is null); false when they are not all there.
  bool Read(void* dst, unsigned long long n) {
    if (n > left) return false;
    if (file) {
      if (dst) {
        if (fread(dst, 1, n, file) != n) return false;
      } else if (fseek(file, (long)n, SEEK_CUR) != 0) {
        return false;
      }
    } else {
      if (dst) memcpy(dst, memory, n);
      memory += n;
      if (image) MyFILEBuffer += n;
    }
    left -= n;
    return true;
  }
};

// Bytes from the file's position to its end; unknown (large) for non-seekable streams.
unsigned long long FileBytesLeft(FILE* f) {
  const long long left = RegularFileBytesLeft(f);
  return left < 0 ? ~0ull : (unsigned long long)left;
}

}  // namespace

// ---- CBloc ----

void CBloc::store(const void* source, unsigned n) {
  memcpy(bytes + used, source, n);
  used += n;
}

unsigned CBloc::fit(unsigned n) const { return n < CBLOC_SIZE - used ? n : CBLOC_SIZE - used; }

void CBloc::clean() {
  delete[] bytes;
  bytes = nullptr;
  used = 0;
}

// ---- CDataContainer ----

CDataContainer::CDataContainer() : packed(nullptr), flatCopy(nullptr), staging{0, 0, 0, 0}, packing(1) {
  blocks.Add(CBloc{new unsigned char[CBLOC_SIZE], 0});
}

CDataContainer::~CDataContainer() {
  for (CBloc* b = blocks.GetFirst(); b; b = blocks.GetNext()) b->clean();
  blocks.Free();
  FreeInflate(packed);
  delete[] flatCopy;
}

void CDataContainer::clean() {
  for (CBloc* b = blocks.GetFirst(); b; b = blocks.GetNext()) b->clean();
  blocks.Free();
  FreeInflate(packed);
  packed = nullptr;
  delete[] flatCopy;
  flatCopy = nullptr;
  blocks.Add(CBloc{new unsigned char[CBLOC_SIZE], 0});
}

unsigned CDataContainer::getLength() const {
  return (unsigned)(blocks.Length - 1) * CBLOC_SIZE + blocks.Last->data.used;
}

void CDataContainer::Append(const void* p, unsigned n) {
  const unsigned char* s = static_cast<const unsigned char*>(p);
  while (n > 0) {
    CBloc* last = &blocks.Last->data;
    if (last->used == CBLOC_SIZE) last = blocks.Add(CBloc{new unsigned char[CBLOC_SIZE], 0});
    unsigned k = last->fit(n);
    last->store(s, k);
    s += k;
    n -= k;
  }
}

char* CDataContainer::getData() {
  delete[] flatCopy;
  const unsigned length = getLength();
  flatCopy = new char[length ? length : 1];
  unsigned offset = 0;
  for (CElement<CBloc>* e = blocks.First; e; e = e->next) {
    memcpy(flatCopy + offset, e->data.bytes, e->data.used);
    offset += e->data.used;
  }
  return flatCopy;
}

void CDataContainer::Pack(bool quick) {
  if (!packing) return;
  const unsigned length = getLength();
  char* data = getData();
  FreeInflate(packed);
  if (length == 0) {
    // The empty container's chunk is eight zero bytes.
    packed = new Inflate{0, 0, 0, nullptr};
    return;
  }
  packed = quick ? InflateQuick(data, length) : InflateNormal(data, length);
}

void CDataContainer::compress() { Pack(false); }

void CDataContainer::compressFast() { Pack(true); }

unsigned CDataContainer::getLZLength() {
  if (!packing) return getLength();
  return packed ? packed->packedLength : 0xFFFFFFFFu;
}

char* CDataContainer::getLZData() {
  if (!packing) return getData();
  return packed ? reinterpret_cast<char*>(packed->payload) : nullptr;
}

unsigned char* CDataContainer::bloc2(const void* p) {
  memcpy(staging, p, 2);
  return staging;
}

unsigned char* CDataContainer::bloc3(const void* p) {
  memcpy(staging, p, 3);
  return staging;
}

unsigned char* CDataContainer::bloc4(const void* p) {
  memcpy(staging, p, 4);
  return staging;
}

namespace {

// Little-endian layout of the low k bytes of v.
inline void LayOut(unsigned char* d, unsigned long long v, int k) {
  for (int i = 0; i < k; ++i) d[i] = (unsigned char)(v >> (8 * i));
}

}  // namespace

void CDataContainer::storeChar(char v) { Append(&v, 1); }

void CDataContainer::storeWord(short v) {
  LayOut(staging, (unsigned short)v, 2);
  Append(staging, 2);
}

void CDataContainer::storeWord(int v) { storeWord((short)v); }

void CDataContainer::storeWord(unsigned int v) { storeWord((short)v); }

void CDataContainer::storeWord(unsigned short v) { storeWord((short)v); }

void CDataContainer::storeInt24(int v) { storeUInt24((unsigned)v); }

void CDataContainer::storeUInt24(unsigned int v) {
  LayOut(staging, v, 3);
  Append(staging, 3);
}

void CDataContainer::storeInt(int v) { storeUInt((unsigned)v); }

void CDataContainer::storeUInt(unsigned int v) {
  LayOut(staging, v, 4);
  Append(staging, 4);
}

void CDataContainer::store(int v) { storeUInt((unsigned)v); }

void CDataContainer::store(short v) { storeUInt((unsigned)(int)v); }

void CDataContainer::storeLong(unsigned long long v) {
  unsigned char b[8];
  LayOut(b, v, 8);
  Append(b, 8);
}

void CDataContainer::storeFloat(float v) {
  unsigned bits;
  memcpy(&bits, &v, 4);
  storeUInt(bits);
}

void CDataContainer::store(float v) { storeFloat(v); }

void CDataContainer::storeDouble(double v) {
  unsigned long long bits;
  memcpy(&bits, &v, 8);
  storeLong(bits);
}

void CDataContainer::storeVector(float x, float y, float z) {
  storeFloat(x);
  storeFloat(y);
  storeFloat(z);
}

void CDataContainer::storeVector(const CVector& v) { storeVector(v.x, v.y, v.z); }

void CDataContainer::store(float x, float y, float z) { storeVector(x, y, z); }

void CDataContainer::store(const CVector& v) { storeVector(v.x, v.y, v.z); }

void CDataContainer::storeMap(float u, float v) {
  storeFloat(u);
  storeFloat(v);
}

void CDataContainer::storeMap(const CVector2& v) { storeMap(v.x, v.y); }

void CDataContainer::store(float u, float v) { storeMap(u, v); }

void CDataContainer::store(const CVector2& v) { storeMap(v.x, v.y); }

void CDataContainer::storeRGB(float r, float g, float b) { storeVector(r, g, b); }

void CDataContainer::storeRGBA(float r, float g, float b, float a) {
  storeVector(r, g, b);
  storeFloat(a);
}

void CDataContainer::store(float a, float b, float c, float d) { storeRGBA(a, b, c, d); }

void CDataContainer::storeString(const char* s) {
  if (!s) s = "";
  Append(s, (unsigned)strlen(s) + 1);
}

void CDataContainer::store(const char* s) { storeString(s); }

void CDataContainer::store(const void* p, int n) {
  if (p && n > 0) Append(p, (unsigned)n);
}

void CDataContainer::storeData(const char* p, int n) {
  if (p && n > 0) Append(p, (unsigned)n);
}

// ---- CDataReader ----

CDataReader::CDataReader() : bytes(nullptr), cursor(0), byteCount(0), packing(1), overrun(0) {}

CDataReader::~CDataReader() { FreeBytes(bytes); }

void CDataReader::clean() {
  FreeBytes(bytes);
  cursor = 0;
  byteCount = 0;
  overrun = 0;
}

int CDataReader::get(const void* p, int n) {
  clean();
  if (n < 0 || (!p && n > 0)) return 0;
  unsigned char* b = new unsigned char[n ? n : 1];
  if (n) memcpy(b, p, n);
  bytes = reinterpret_cast<char*>(b);
  byteCount = n;
  return 1;
}

int CDataReader::get(FILE* f, int n) {
  clean();
  if (!f || n < 0) return 0;
  unsigned char* b = new unsigned char[n ? n : 1];
  size_t got = n ? fread(b, 1, n, f) : 0;
  bytes = reinterpret_cast<char*>(b);
  byteCount = (int)got;
  return got == (size_t)n;
}

namespace {

// Reads one chunk from a source into the reader's buffer; returns the payload
// length n on success, -1 when the chunk is damaged.
long long ReadChunk(ChunkSource& src, unsigned char packing, char*& bytes, int& byteCount) {
  unsigned char header[8];
  if (!src.Read(header, 8)) return -1;
  const unsigned n = ReadLE32(header), m = ReadLE32(header + 4);
  if (m > kMaxChunkBytes || n > src.left) {
    src.Read(nullptr, n < src.left ? n : src.left);
    return -1;
  }
  if (!packing) {
    if (n != m) {
      src.Read(nullptr, n);
      return -1;
    }
    unsigned char* b = new unsigned char[m ? m : 1];
    if (!src.Read(b, m)) {
      delete[] b;
      return -1;
    }
    bytes = reinterpret_cast<char*>(b);
    byteCount = (int)m;
    return n;
  }
  if (n == 0 || m == 0) {
    // An empty container; a payload (an empty zlib stream) is skipped.
    if (m != 0 || !src.Read(nullptr, n)) return -1;
    byteCount = 0;
    return n;
  }
  if (m > MaxUnpackedSize(n)) {
    src.Read(nullptr, n);
    return -1;
  }
  unsigned char* packedBytes = new unsigned char[(size_t)n + 2];
  packedBytes[0] = 0x78;
  packedBytes[1] = 0xDA;
  if (!src.Read(packedBytes + 2, n)) {
    delete[] packedBytes;
    return -1;
  }
  Inflate record{0, n, m, packedBytes};
  unsigned char* out = DeflateDatasZLIB(&record);
  delete[] packedBytes;
  if (!out) return -1;
  bytes = reinterpret_cast<char*>(out);
  byteCount = (int)m;
  return n;
}

}  // namespace

int CDataReader::getLZ(FILE* f) {
  clean();
  ChunkSource src;
  if (MyFILEBuffer) {
    const char* end = MyFILEBufferStart + MyFILEBufferSize;
    src.memory = reinterpret_cast<const unsigned char*>(MyFILEBuffer);
    src.left = MyFILEBuffer < end ? (unsigned long long)(end - MyFILEBuffer) : 0;
    src.image = true;
  } else {
    if (!f) return 0;
    src.file = f;
    src.left = FileBytesLeft(f);
  }
  if (ReadChunk(src, packing, bytes, byteCount) < 0) {
    clean();
    return 0;
  }
  return 1;
}

int CDataReader::getLZ(const void* p, int size) {
  clean();
  if (!p || size < 0) return -1;
  ChunkSource src;
  src.memory = static_cast<const unsigned char*>(p);
  src.left = (unsigned)size;
  long long n = ReadChunk(src, packing, bytes, byteCount);
  if (n < 0) {
    clean();
    return -1;
  }
  return (int)(8 + n);
}

const unsigned char* CDataReader::Take(unsigned n) {
  if (!bytes || byteCount < 0 || cursor > (unsigned)byteCount || n > (unsigned)byteCount - cursor) {
    overrun = 1;
    if (byteCount > 0) cursor = (unsigned)byteCount;
    return nullptr;
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes) + cursor;
  cursor += n;
  return p;
}

namespace {

inline unsigned long long LE(const unsigned char* p, int k) {
  unsigned long long v = 0;
  if (p) {
    for (int i = 0; i < k; ++i) v |= (unsigned long long)p[i] << (8 * i);
  }
  return v;
}

inline float AsFloat(unsigned bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

int CDataReader::readChar() { return (int)LE(Take(1), 1); }

int CDataReader::readWord() { return (int)LE(Take(2), 2); }

int CDataReader::readInt() { return (int)(unsigned)LE(Take(4), 4); }

unsigned CDataReader::readUInt() { return (unsigned)LE(Take(4), 4); }

int CDataReader::readInt24() { return (int)LE(Take(3), 3); }

unsigned CDataReader::readUInt24() { return (unsigned)LE(Take(3), 3); }

float CDataReader::readFloat() { return AsFloat(readUInt()); }

double CDataReader::readDouble() {
  unsigned long long bits = readLong();
  double d;
  memcpy(&d, &bits, 8);
  return d;
}

unsigned long long CDataReader::readLong() { return LE(Take(8), 8); }

unsigned long long CDataReader::readLongInt() { return readLong(); }

char* CDataReader::readData(int n) {
  if (n < 0) {
    overrun = 1;
    return nullptr;
  }
  const unsigned char* p = Take((unsigned)n);
  if (!p) return nullptr;
  char* d = new char[n ? n : 1];
  memcpy(d, p, n);
  return d;
}

void CDataReader::readData(void* destination, int n) {
  if (n <= 0 || !destination) {
    if (n < 0) overrun = 1;
    return;
  }
  const unsigned char* p = Take((unsigned)n);
  if (p) memcpy(destination, p, n);
  else memset(destination, 0, n);
}

CVector CDataReader::readVector() {
  CVector v;
  v.x = readFloat();
  v.y = readFloat();
  v.z = readFloat();
  return v;
}

CQuaternion CDataReader::readQuaternion() {
  CQuaternion q;
  q.x = readFloat();
  q.y = readFloat();
  q.z = readFloat();
  q.s = readFloat();
  return q;
}

CVector2 CDataReader::readMap() {
  CVector2 v;
  v.x = readFloat();
  v.y = readFloat();
  return v;
}

CVector4 CDataReader::readRGB() {
  CVector4 c;
  c.x = readFloat();
  c.y = readFloat();
  c.z = readFloat();
  c.w = 1.0f;
  return c;
}

CVector4 CDataReader::readRGBA() {
  CVector4 c;
  c.x = readFloat();
  c.y = readFloat();
  c.z = readFloat();
  c.w = readFloat();
  return c;
}

char* CDataReader::ReadUntil(unsigned char end) {
  unsigned left = bytes && byteCount > 0 && cursor < (unsigned)byteCount ? (unsigned)byteCount - cursor : 0;
  const unsigned char* start = reinterpret_cast<const unsigned char*>(bytes) + (left ? cursor : 0);
  const unsigned char* found = left ? static_cast<const unsigned char*>(memchr(start, end, left)) : nullptr;
  unsigned length = found ? (unsigned)(found - start) : left;
  char* s = new char[length + 1];
  if (length) memcpy(s, start, length);
  s[length] = 0;
  if (found) {
    cursor += length + 1;
  } else {
    // No terminator before the end: the rest of the bytes, flagged.
    overrun = 1;
    cursor += length;
  }
  return s;
}

char* CDataReader::readString() { return ReadUntil(0); }

char* CDataReader::readString10() { return ReadUntil(10); }
