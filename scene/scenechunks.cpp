// Container chunks of scene files: a block container written as packed length,
// unpacked length and packed bytes, and read back through the bounded reader,
// whole or as it unpacks.
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "foundation/datacontainer.h"
#include "foundation/inflate.h"  // Required for: MaxUnpackedSize
#include "scene/sceneio.h"

namespace {

// The largest unpacked chunk the block reader takes.
const long long kMaxChunkBytes = 1LL << 30;
// Unpacked bytes a streamed chunk holds at least, and packed bytes it reads
// from a file at a time.
const long long kWindowBytes = 1 << 18;
const long long kInputBytes = 1 << 16;
// What zlib's inflate keeps besides the window (its state and history).
const long long kInflateBytes = 48 << 10;
// The largest chunk the own decoder unpacks whole into the window, rather than
// zlib as it is read.
const long long kWholeBytes = 1 << 24;

unsigned LE32(const unsigned char* p) {
  return (unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24;
}

// A chunk's two lengths, with what the block reader refuses before it unpacks
// anything; *empty for a packed chunk that holds nothing. False with the reader
// failed.
bool ChunkHead(SceneReader* in, const char* what, bool raw, long long* packed, long long* unpacked, bool* empty) {
  unsigned char head[8];
  if (!in->Read(head, 8, what)) return false;
  *packed = LE32(head);
  *unpacked = LE32(head + 4);
  if (*packed > in->Left()) {
    in->Fail(what, "holds a chunk running past the end of the file");
    return false;
  }
  *empty = !raw && (*packed == 0 || *unpacked == 0);
  if (*unpacked > kMaxChunkBytes || (raw && *packed != *unpacked) || (*empty && *unpacked != 0) ||
      (!raw && !*empty && (unsigned long long)*unpacked > MaxUnpackedSize((unsigned)*packed))) {
    in->Fail(what, "holds a damaged chunk");
    return false;
  }
  return true;
}

}  // namespace

void SceneWriteChunk(SceneOutput* out, CDataContainer* c, int options) {
  if (options & 0x4)
    c->compress();
  else
    c->compressFast();
  unsigned packed = c->getLZLength();
  unsigned length = c->getLength();
  const char* data = c->getLZData();
  if (packed == 0xFFFFFFFFu || (packed > 0 && !data)) {
    out->failed = 1;  // the packer ran out of memory
  } else {
    out->PutInt((int)packed);
    out->PutInt((int)length);
    out->Put(data, packed);
  }
  c->clean();
}

bool SceneReadChunk(SceneReader* in, CDataReader* r, const char* what) {
  r->clean();
  in->HoldChunk(0);
  unsigned char head[8];
  if (!in->Read(head, 8, what)) return false;
  unsigned packed = LE32(head), unpacked = LE32(head + 4);
  if ((long long)packed > in->Left()) {
    in->Fail(what, "holds a chunk running past the end of the file");
    return false;
  }
  long long total = 8 + (long long)packed;
  if (total > 0x7FFFFFFF) {
    in->Fail(what, "holds a chunk too large to read");
    return false;
  }
  const unsigned char* at = in->Peek(packed);
  // The unpacked bytes, and the packed ones the block reader copies (twice from a file).
  const long long plain = unpacked <= kMaxChunkBytes ? unpacked : 0;
  if (!in->Fits(plain + (at ? 1 : 2) * (long long)packed, what)) return false;
  int used = -1;
  if (at) {
    // A memory image holds the chunk whole right here (its 8 length bytes just read).
    used = r->getLZ(at - 8, (int)total);
    if (used >= 0) in->Skip(packed, what);
  } else {
    unsigned char* whole = (unsigned char*)malloc((size_t)total);
    if (!whole) {
      in->Fail(what, "holds a chunk that does not fit in memory");
      return false;
    }
    memcpy(whole, head, 8);
    if (!in->Read(whole + 8, packed, what)) {
      free(whole);
      return false;
    }
    used = r->getLZ(whole, (int)total);
    free(whole);
  }
  if (used < 0 || in->Failed()) {
    r->clean();
    in->Fail(what, "holds a damaged chunk");
    return false;
  }
  in->HoldChunk(r->byteCount);
  return true;
}

unsigned char* SceneReadChunkWhole(SceneReader* in, const char* what, bool raw, long long* size) {
  *size = 0;
  long long packed = 0, unpacked = 0;
  bool empty = false;
  if (!ChunkHead(in, what, raw, &packed, &unpacked, &empty) || !in->Reserve(unpacked + 1, what)) return nullptr;
  unsigned char* out = (unsigned char*)malloc((size_t)unpacked + 1);
  if (!out) {
    in->Fail(what, "holds a chunk that does not fit in memory");
    return nullptr;
  }
  bool ok = true;
  if (raw) {
    ok = in->Read(out, unpacked, what);
  } else if (empty) {
    ok = in->Skip(packed, what);
  } else {
    // The block reader's form: zlib's two header bytes before the packed ones.
    unsigned char* stream = in->Fits(packed + 2, what) ? (unsigned char*)malloc((size_t)packed + 2) : nullptr;
    ok = stream && in->Read(stream + 2, packed, what);
    if (ok) {
      stream[0] = 0x78;
      stream[1] = 0xDA;
      Inflate record = {0, (unsigned)packed, (unsigned)unpacked, stream};
      ok = DeflateDatasZLIBInto(&record, out);
      if (!ok) in->Fail(what, "holds a damaged chunk");
    } else if (!in->Failed()) {
      in->Fail(what, "holds a chunk that does not fit in memory");
    }
    free(stream);
  }
  if (!ok) {
    free(out);
    in->Unreserve(unpacked + 1);
    return nullptr;
  }
  *size = unpacked;
  return out;
}

namespace {

// The first n unpacked bytes of a zlib chunk whose packed bytes start at the
// reader, without unpacking the rest; false (the reader where it was, or
// further on within the chunk) when zlib does not give them.
bool InflateFirst(SceneReader* in, const char* what, long long packed, unsigned char* out, long long n) {
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) return false;
  static const unsigned char kHeader[2] = {0x78, 0xDA};
  z.next_in = const_cast<unsigned char*>(kHeader);
  z.avail_in = 2;
  z.next_out = out;
  z.avail_out = (uInt)n;
  const unsigned char* whole = in->Peek(packed);
  unsigned char piece[4096];
  long long fed = 0;
  int r = Z_OK;
  while (z.avail_out > 0 && r == Z_OK) {
    if (z.avail_in == 0) {
      if (fed >= packed) break;
      const long long rest = packed - fed, k = whole ? packed : rest < (long long)sizeof piece ? rest : sizeof piece;
      if (whole) {
        z.next_in = const_cast<unsigned char*>(whole);
      } else {
        if (!in->Read(piece, k, what)) break;
        z.next_in = piece;
      }
      z.avail_in = (uInt)k;
      fed += k;
    }
    r = inflate(&z, Z_NO_FLUSH);
  }
  const bool got = z.avail_out == 0;
  inflateEnd(&z);
  return got;
}

}  // namespace

bool SceneChunkPeek(SceneReader* in, const char* what, bool raw, unsigned char* out, long long most, long long* got,
                    long long* unpacked) {
  *got = 0;
  *unpacked = 0;
  long long packed = 0, length = 0;
  bool empty = false;
  if (!ChunkHead(in, what, raw, &packed, &length, &empty)) return false;
  const long long start = in->Offset(), end = start + packed;
  *unpacked = length;
  const long long n = empty || most <= 0 ? 0 : most < length ? most : length;
  if (n > 0 && raw) {
    if (!in->Read(out, n, what)) return false;
  } else if (n > 0 && !InflateFirst(in, what, packed, out, n)) {
    // A stream zlib does not take (the own coder's): as the section's reader takes it.
    if (in->Failed() || !in->Back(in->Offset() - start + 8, what)) return false;
    SceneChunkStream c(in, what, raw);
    const unsigned char* p = c.Open() ? c.Take(n) : nullptr;
    if (!p) return false;
    memcpy(out, p, (size_t)n);
  }
  *got = n;
  const long long at = in->Offset();
  return at <= end ? in->Skip(end - at, what) : in->Back(at - end, what);
}

// Streamed chunks -----------------------------------------------------------------

SceneChunkStream::SceneChunkStream(SceneReader* reader, const char* section, bool rawChunk)
    : in(reader), what(section), raw(rawChunk) {}

SceneChunkStream::~SceneChunkStream() {
  if (z) {
    inflateEnd(z);
    delete z;
  }
  free(window);
  free(input);
  delete whole;
  in->Unreserve(counted);
}

bool SceneChunkStream::Open() {
  bool empty = false;
  if (!ChunkHead(in, what, raw, &packed, &unpacked, &empty)) return false;
  start = in->Offset();
  open = true;
  if (empty) {
    open = in->Skip(packed, what);
    return open;
  }
  if (!raw && DecodeWhole()) return true;
  if (in->Failed()) return false;
  if (!raw) {
    if (!in->Reserve(kInflateBytes, what)) return false;
    counted += kInflateBytes;
    z = new z_stream;
    memset(z, 0, sizeof *z);
    if (inflateInit(z) != Z_OK) {
      delete z;
      z = nullptr;
      in->Fail(what, "does not fit in memory");
      return false;
    }
    // The chunk's stream is zlib's without its two header bytes.
    static const unsigned char kHeader[2] = {0x78, 0xDA};
    z->next_in = const_cast<unsigned char*>(kHeader);
    z->avail_in = 2;
  }
  return true;
}

// A chunk up to kWholeBytes that fits the budget, unpacked whole by the own
// decoder into the window, with the reader after it; false with nothing kept
// and the reader where it was when the decoder refuses it (zlib then reads it).
bool SceneChunkStream::DecodeWhole() {
  if (unpacked > kWholeBytes || unpacked + packed > in->Budget() - in->Reserved()) return false;
  const unsigned char* body = in->Peek(packed);
  const bool fromFile = !body;
  unsigned char* bytes = nullptr;
  if (fromFile) {
    bytes = (unsigned char*)malloc((size_t)packed);
    if (!bytes || !in->Read(bytes, packed, what)) {
      free(bytes);
      return false;
    }
    body = bytes;
  }
  in->Reserve(unpacked, what);  // fits: checked above
  unsigned char* out = (unsigned char*)malloc((size_t)unpacked);
  const bool whole = out && InflateZlibBodyInto(body, (unsigned)packed, out, (unsigned)unpacked);
  free(bytes);
  if (!whole) {
    free(out);
    in->Unreserve(unpacked);
    if (fromFile) in->Back(packed, what);
    return false;
  }
  counted += unpacked;
  window = out;
  capacity = end = unpacked;
  decoded = true;
  return fromFile || in->Skip(packed, what);
}

// Grows the window to hold n bytes after the ones not yet taken.
bool SceneChunkStream::Room(long long n) {
  if (at > 0 && end > at) memmove(window, window + at, (size_t)(end - at));
  end -= at;
  at = 0;
  if (n <= capacity) return true;
  long long grown = capacity ? capacity : kWindowBytes;
  while (grown < n) grown *= 2;
  if (!in->Reserve(grown - capacity, what)) return false;
  counted += grown - capacity;
  unsigned char* bigger = (unsigned char*)realloc(window, (size_t)grown);
  if (!bigger) {
    in->Fail(what, "does not fit in memory");
    return false;
  }
  window = bigger;
  capacity = grown;
  return true;
}

// Gives zlib more packed bytes once it has used those it had: from a memory
// image all of them where they lie (the reader steps past them at Close), from a
// file a piece at a time. False when there are none left.
bool SceneChunkStream::Supply() {
  if (z->avail_in > 0) return true;
  if (consumed >= packed) return false;
  if (const unsigned char* base = in->Peek(packed)) {
    const long long most = packed - consumed < (1LL << 30) ? packed - consumed : 1LL << 30;
    z->next_in = const_cast<unsigned char*>(base + consumed);
    z->avail_in = (uInt)most;
    consumed += most;
    return true;
  }
  if (!input) {
    if (!in->Reserve(kInputBytes, what)) return false;
    counted += kInputBytes;
    input = (unsigned char*)malloc((size_t)kInputBytes);
    if (!input) {
      in->Fail(what, "does not fit in memory");
      return false;
    }
  }
  const long long k = packed - consumed < kInputBytes ? packed - consumed : kInputBytes;
  if (!in->Read(input, k, what)) return false;
  z->next_in = input;
  z->avail_in = (uInt)k;
  consumed += k;
  return true;
}

// zlib unpacks into the window until it holds n bytes; false when zlib stops
// before (a stream it does not take, or a damaged one).
bool SceneChunkStream::Unpack(long long n) {
  while (end - at < n) {
    Supply();
    if (in->Failed()) return false;
    const long long produced = (long long)z->total_out;
    const long long room = capacity - end < unpacked - produced ? capacity - end : unpacked - produced;
    if (room <= 0) return false;
    z->next_out = window + end;
    z->avail_out = (uInt)room;
    const int r = inflate(z, Z_NO_FLUSH);
    const long long got = room - (long long)z->avail_out;
    end += got;
    if (r == Z_STREAM_END) {
      ended = true;
      return end - at >= n;
    }
    if ((r == Z_BUF_ERROR && got == 0) || (r != Z_OK && r != Z_BUF_ERROR)) return false;
  }
  return true;
}

// The chunk unpacked whole by the block reader (the own decoder, then zlib); the
// bytes already taken are passed over by Take.
bool SceneChunkStream::Whole() {
  if (in->Failed()) return false;
  // Back to the chunk's lengths: packed bytes read from a file are read again.
  const bool memory = in->Peek(0) != nullptr;
  const long long read = memory ? 0 : in->Offset() - start;
  if (!in->Back(read + 8, what)) return false;
  if (!in->Fits(unpacked + 2 * packed, what) || !in->Reserve(unpacked, what)) return false;
  counted += unpacked;
  whole = new CDataReader;
  const long long total = 8 + packed;
  int used = -1;
  if (const unsigned char* p = in->Peek(total)) {
    used = whole->getLZ(p, (int)total);
  } else {
    unsigned char* bytes = (unsigned char*)malloc((size_t)total);
    if (!bytes) {
      in->Fail(what, "holds a chunk that does not fit in memory");
      return false;
    }
    if (in->Read(bytes, total, what)) used = whole->getLZ(bytes, (int)total);
    free(bytes);
    if (!in->Back(total, what)) return false;
  }
  if (used < 0 || whole->byteCount != unpacked) {
    in->Fail(what, "holds a damaged chunk");
    return false;
  }
  return in->Skip(8, what);  // on the packed bytes, where Close steps past them
}

bool SceneChunkStream::Fill(long long n) {
  if (!Room(n)) return false;
  if (raw) {
    if (!in->Read(window + end, n - end, what)) return false;
    end = n;
    return true;
  }
  if (Unpack(n)) return true;
  if (!Whole()) return false;
  free(window);
  in->Unreserve(capacity);
  counted -= capacity;
  window = nullptr;
  capacity = at = end = 0;
  return true;
}

const unsigned char* SceneChunkStream::Take(long long n) {
  if (in->Failed()) return nullptr;
  if (!open || n < 0 || n > Left()) {
    in->Fail(what, "runs past the end of its chunk");
    return nullptr;
  }
  if (n == 0) return reinterpret_cast<const unsigned char*>("");
  if (!whole && raw) {
    if (const unsigned char* p = in->Peek(n)) {  // a memory image: the bytes where they lie
      in->Skip(n, what);
      taken += n;
      return p;
    }
  }
  if (!whole && end - at < n && !Fill(n)) return nullptr;
  const unsigned char* p;
  if (whole) {
    p = reinterpret_cast<const unsigned char*>(whole->bytes) + taken;
  } else {
    p = window + at;
    at += n;
  }
  taken += n;
  return p;
}

bool SceneChunkStream::Close() {
  if (in->Failed() || !open) return false;
  open = false;
  if (decoded) return true;  // the reader is past it already
  if (whole) return in->Skip(packed, what);
  if (raw) return in->Skip(Left() - (end - at), what);  // what was not read ahead
  if (!z) return true;  // an empty chunk
  // The rest unpacked and dropped: the stream must end with the chunk's length.
  while (Left() > 0) {
    at = end = 0;
    const long long n = Left() < kWindowBytes ? Left() : kWindowBytes;
    if (!Room(n) || !Unpack(n)) break;
    taken += n;
  }
  if (in->Failed()) return false;
  // zlib's end of stream and Adler-32 may follow the last byte: one byte of room tells.
  while (Left() == 0 && !ended) {
    Supply();
    if (in->Failed()) return false;
    unsigned char extra;
    z->next_out = &extra;
    z->avail_out = 1;
    const int r = inflate(z, Z_NO_FLUSH);
    if (r == Z_STREAM_END && z->avail_out == 1) ended = true;
    if (r != Z_OK || z->avail_out == 0) break;
  }
  if (ended && Left() == 0 && z->avail_in == 0 && consumed == packed) return !in->Peek(0) || in->Skip(packed, what);
  // Not zlib's stream to its end: the block reader decides.
  if (!Whole()) return false;
  return in->Skip(packed, what);
}
