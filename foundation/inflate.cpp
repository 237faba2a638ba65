// Compressed-block records: byte-delta filters, the zlib and own-coder packers,
// and the unpackers.
#include "foundation/inflate.h"

#include <stdint.h>  // Required for: uint32_t
#include <string.h>  // Required for: memcpy(), memset()
#include <zlib.h>

#include <memory>  // Required for: std::unique_ptr
#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: the 16-byte running sums
#endif

#include "foundation/lzcompress.h"
#include "foundation/lzpack.h"

LZCOMPRESS TheClassForCompatibility;

namespace {

// Bytes copied unfiltered at the start of a type-2, 3 and 4 block, which is
// also the distance of their delta.
unsigned DeltaDistance(unsigned type) {
  switch (type) {
    case 2: return 1;
    case 3: return 4;
    case 4: return 3;
    default: return 0;
  }
}

// Filters s into d; the delta is always taken between input bytes.
void Filter(unsigned type, const unsigned char* s, unsigned n, unsigned char* d) {
  if (n == 0) return;
  if (type == 1) {
    if (n < 2) {
      memcpy(d, s, n);
      return;
    }
    const unsigned h = n / 2;
    for (unsigned k = 0; k < h; ++k) {
      unsigned i = 2 * k;
      d[k] = (unsigned char)(i >= 2 ? s[i] - s[i - 2] : s[i]);
      d[h + k] = (unsigned char)(i + 1 >= 2 ? s[i + 1] - s[i - 1] : s[i + 1]);
    }
    if (n & 1) d[n - 1] = (unsigned char)(s[n - 1] - s[n - 3]);
    return;
  }
  const unsigned k = DeltaDistance(type);
  for (unsigned i = 0; i < n; ++i) d[i] = (unsigned char)(i >= k ? s[i] - s[i - k] : s[i]);
}

// Undoes the filter of type in place over n bytes.
void Unfilter(unsigned type, unsigned char* r, unsigned n) {
  if (type == 1) {
    if (n < 2) return;
    const unsigned h = n / 2;
    unsigned char* e = new unsigned char[n];
    for (unsigned k = 0; k < h; ++k) {
      e[2 * k] = r[k];
      e[2 * k + 1] = r[h + k];
    }
    if (n & 1) e[n - 1] = r[n - 1];
    r[0] = e[0];
    r[1] = e[1];
    for (unsigned i = 2; i < n; ++i) r[i] = (unsigned char)(r[i - 2] + e[i]);
    delete[] e;
    return;
  }
  // Running sums: 16 bytes at a time where the processor allows, else kept in
  // registers, one per byte lane of the delta distance.
  if (type == 2 || type == 3) {
    const unsigned k = type == 2 ? 1 : 4;
    unsigned i = 0;
#if defined(__SSE2__)
    __m128i carry = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
      if (k == 1) {
        x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
      }
      x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
      x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
      x = _mm_add_epi8(x, carry);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r + i), x);
      // The last lane (byte or four bytes) carries into every lane of the next block.
      if (k == 1) {
        __m128i t = _mm_unpackhi_epi8(x, x);
        t = _mm_unpackhi_epi16(t, t);
        carry = _mm_shuffle_epi32(t, 0xFF);
      } else {
        carry = _mm_shuffle_epi32(x, 0xFF);
      }
    }
#endif
    for (; i < n; ++i) r[i] = (unsigned char)(i >= k ? r[i - k] + r[i] : r[i]);
  } else if (type == 4) {
    unsigned char a = 0, b = 0, c = 0;
    unsigned i = 0;
    for (; i + 3 <= n; i += 3) {
      r[i] = a = (unsigned char)(a + r[i]);
      r[i + 1] = b = (unsigned char)(b + r[i + 1]);
      r[i + 2] = c = (unsigned char)(c + r[i + 2]);
    }
    for (; i < n; ++i) r[i] = (unsigned char)(i >= 3 ? r[i - 3] + r[i] : r[i]);
  }
}

Inflate* NewRecord(unsigned type, unsigned packedLength, unsigned unpackedSize, unsigned char* payload) {
  Inflate* r = new Inflate;
  r->blockType = type;
  r->packedLength = packedLength;
  r->unpackedSize = unpackedSize;
  r->payload = payload;
  return r;
}

// Type 0: zlib's stream without its 2-byte header. level < 0: zlib's default.
Inflate* PackZlib(const void* bytes, unsigned n, int level) {
  if (!bytes && n) return nullptr;
  uLongf length = compressBound(n);
  unsigned char* z = new unsigned char[length];
  int result = level < 0 ? compress(z, &length, (const Bytef*)bytes, n)
                         : compress2(z, &length, (const Bytef*)bytes, n, level);
  if (result != Z_OK || length < 2) {
    delete[] z;
    return nullptr;
  }
  memmove(z, z + 2, length - 2);
  return NewRecord(0, (unsigned)length - 2, n, z);
}

// The coder of the packers and unpackers: one for each thread, since they run on
// worker threads (the coder's tables and counts change with every block). Its
// tables are allocated once per thread, not once per record.
LZCOMPRESS& ThreadCoder() {
  thread_local std::unique_ptr<LZCOMPRESS> coder;
  if (!coder) coder.reset(new LZCOMPRESS);
  return *coder;
}

// The own decoder on n bytes of a whole stream into exactly size bytes at out.
bool OwnDecode(const unsigned char* in, unsigned n, unsigned char* out, unsigned size) {
  LZCOMPRESS& decoder = ThreadCoder();
  decoder.outputLimit = size;
  return decoder.DEFLATE_checked(in, n, out);
}

// Types 1 to 4: filter, then the packers' encoder (quick setting for type 2).
Inflate* PackOwn(const void* bytes, unsigned n, unsigned type) {
  if (!bytes && n) return nullptr;
  unsigned char* work = new unsigned char[n ? n : 1];
  Filter(type, (const unsigned char*)bytes, n, work);
  unsigned packed = 0;
  unsigned char* out = LZPack(work, n, type == 2 ? LZ_PACK_QUICK : LZ_PACK_NORMAL, &packed);
  delete[] work;
  if (!out) return nullptr;
  return NewRecord(type, packed, n, out);
}

bool UnpackableRecord(const Inflate* r) {
  if (!r || r->blockType > 4) return false;
  if (!r->payload && r->packedLength) return false;
  return r->unpackedSize <= MaxUnpackedSize(r->packedLength);
}

}  // namespace

unsigned long long MaxUnpackedSize(unsigned packedLength) {
  // A DEFLATE token of at least two bits yields at most 258 bytes.
  return 1032ull * packedLength + 1032ull;
}

Inflate* InflateNormal(const void* bytes, unsigned n) { return PackZlib(bytes, n, -1); }

Inflate* InflateQuick(const void* bytes, unsigned n) { return PackZlib(bytes, n, 1); }

Inflate* InflateWav(const void* bytes, unsigned n) { return PackOwn(bytes, n, 1); }

Inflate* InflateSub(const void* bytes, unsigned n) { return PackOwn(bytes, n, 2); }

Inflate* InflateSub4(const void* bytes, unsigned n) { return PackOwn(bytes, n, 3); }

Inflate* InflateSub3(const void* bytes, unsigned n) { return PackOwn(bytes, n, 4); }

Inflate* InflateDatas(const void* bytes, unsigned n, unsigned char kind) {
  if (kind == 1) return InflateWav(bytes, n);
  if (kind == 0) return InflateNormal(bytes, n);
  return nullptr;
}

void FreeInflate(Inflate* record) {
  if (!record) return;
  delete[] record->payload;
  delete record;
}

// The own decoder reads the whole payload: it must end where its writer ends it
// (zlib's Adler-32 after a final block, or the own coder's last end-of-block code)
// and give exactly unpackedSize bytes.
unsigned char* DeflateDatas(const Inflate* record) {
  if (!UnpackableRecord(record)) return nullptr;
  const unsigned size = record->unpackedSize;
  unsigned char* out = new unsigned char[size ? size : 1];
  if (!OwnDecode(record->payload, record->packedLength, out, size)) {
    delete[] out;
    return nullptr;
  }
  Unfilter(record->blockType, out, size);
  return out;
}

bool DeflateDatasOrPlainInto(const Inflate* record, unsigned char* out) {
  if (!UnpackableRecord(record) || !out) return false;
  const unsigned size = record->unpackedSize;
  bool whole = OwnDecode(record->payload, record->packedLength, out, size);
  if (!whole && record->payload) {
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = record->payload;
    z.avail_in = record->packedLength;
    z.next_out = out;
    z.avail_out = size;
    const int r = inflate(&z, Z_FINISH);
    whole = r == Z_STREAM_END && z.avail_in == 0 && z.total_out == size;
    inflateEnd(&z);
  }
  if (whole) Unfilter(record->blockType, out, size);
  return whole;
}

unsigned char* DeflateDatasOrPlain(const Inflate* record) {
  if (!UnpackableRecord(record)) return nullptr;
  const unsigned size = record->unpackedSize;
  unsigned char* out = new unsigned char[size ? size : 1];
  if (DeflateDatasOrPlainInto(record, out)) return out;
  delete[] out;
  return nullptr;
}

bool DeflateDatasZLIBInto(const Inflate* record, unsigned char* out) {
  if (!UnpackableRecord(record) || !record->payload || !out) return false;
  const unsigned size = record->unpackedSize;
  const uLong length = (uLong)record->packedLength + 2;
  // The own decoder first: it reads every stream zlib reads, faster, and also
  // those without a final block or with incomplete codes, which the own coder
  // writes. zlib decides only what it refuses, so together they take what
  // either takes.
  bool whole = OwnDecode(record->payload + 2, record->packedLength, out, size);
  if (!whole) {
    uLongf produced = size;
    uLong consumed = length;
    whole = uncompress2(out, &produced, record->payload, &consumed) == Z_OK && produced == size && consumed == length;
  }
  if (whole) Unfilter(record->blockType, out, size);
  return whole;
}

bool InflateZlibBodyInto(const unsigned char* body, unsigned length, unsigned char* out, unsigned size) {
  if ((!body && length) || (!out && size) || size > MaxUnpackedSize(length)) return false;
  return OwnDecode(body, length, out, size);
}

unsigned char* DeflateDatasZLIB(const Inflate* record) {
  if (!UnpackableRecord(record) || !record->payload) return nullptr;
  const unsigned size = record->unpackedSize;
  unsigned char* out = new unsigned char[size ? size : 1];
  if (DeflateDatasZLIBInto(record, out)) return out;
  delete[] out;
  return nullptr;
}

int CompressData(const void* bytes, unsigned n, unsigned char** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!bytes && n) return 0;
  uLongf length = compressBound(n);
  unsigned char* z = new unsigned char[length];
  if (compress2(z, &length, (const Bytef*)bytes, n, 1) != Z_OK) {
    delete[] z;
    return 0;
  }
  *out = z;
  return (int)length;
}

unsigned char* DecompressData(const void* stream, unsigned length, unsigned unpackedSize) {
  // A size the stream cannot unpack to is refused before anything is allocated.
  if (!stream || unpackedSize > MaxUnpackedSize(length)) return nullptr;
  unsigned char* out = new unsigned char[unpackedSize ? unpackedSize : 1];
  uLongf produced = unpackedSize;
  uLong consumed = length;
  if (uncompress2(out, &produced, (const Bytef*)stream, &consumed) != Z_OK || produced != unpackedSize ||
      consumed != length) {
    delete[] out;
    return nullptr;
  }
  return out;
}
