// Large hostile scene files made in memory: a header and the one section a case
// needs, its chunk or stream packed by zlib from a record repeated many times, so
// that a few hundred kilobytes of file hold hundreds of megabytes of records.
#pragma once

#include <string.h>  // Required for: memcpy()
#include <zlib.h>

#include <vector>

namespace hostile_scenes {

using Bytes = std::vector<unsigned char>;

inline void Put32(Bytes& b, unsigned v) {
  for (int k = 0; k < 4; ++k) b.push_back((unsigned char)(v >> (8 * k)));
}
inline void PutFloat(Bytes& b, float f) {
  unsigned v;
  memcpy(&v, &f, 4);
  Put32(b, v);
}
inline void PutAt(Bytes& b, size_t at, unsigned v, int width) {
  for (int k = 0; k < width; ++k) b[at + k] = (unsigned char)(v >> (8 * k));
}

// The 360-byte header record, zero but for the magic and the given fields.
inline Bytes Header() {
  Bytes h(360, 0);
  memcpy(h.data(), "QEL", 4);
  return h;
}

// Pieces through zlib's deflate at level 9: raw (no header, no Adler-32, as the
// edit log stores them) or as a scene file chunk stores them (the zlib stream
// without its 2-byte header).
class Packer {
 public:
  explicit Packer(bool raw) : raw_(raw) {
    memset(&z_, 0, sizeof z_);
    deflateInit2(&z_, 9, Z_DEFLATED, raw ? -15 : 15, 9, Z_DEFAULT_STRATEGY);
  }
  ~Packer() { deflateEnd(&z_); }
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  void Add(const void* p, size_t n) { Run(p, n, Z_NO_FLUSH); }
  void Add(const Bytes& b) { Add(b.data(), b.size()); }
  // `times` copies of record, back to back.
  void Repeat(const Bytes& record, unsigned long long times) {
    Bytes block;
    const unsigned long long each = record.empty() ? 0 : (1u << 20) / record.size() + 1;
    for (unsigned long long k = 0; k < each && k < times; ++k) block.insert(block.end(), record.begin(), record.end());
    for (; times > 0 && !block.empty();) {
      const unsigned long long n = times < each ? times : each;
      Add(block.data(), (size_t)(n * record.size()));
      times -= n;
    }
  }
  Bytes Finish() {
    Run(nullptr, 0, Z_FINISH);
    if (!raw_ && out_.size() >= 2) out_.erase(out_.begin(), out_.begin() + 2);
    return out_;
  }

 private:
  void Run(const void* p, size_t n, int flush) {
    z_.next_in = (Bytef*)p;
    z_.avail_in = (uInt)n;
    unsigned char buffer[65536];
    do {
      z_.next_out = buffer;
      z_.avail_out = sizeof buffer;
      deflate(&z_, flush);
      out_.insert(out_.end(), buffer, buffer + (sizeof buffer - z_.avail_out));
    } while (z_.avail_out == 0 || (flush == Z_FINISH && z_.avail_in > 0));
  }
  bool raw_;
  z_stream z_;
  Bytes out_;
};

// A chunk of the scene file: packed length, unpacked length, packed bytes.
inline void PutChunk(Bytes& file, Packer& packer, unsigned long long unpacked) {
  const Bytes packed = packer.Finish();
  Put32(file, (unsigned)packed.size());
  Put32(file, (unsigned)unpacked);
  file.insert(file.end(), packed.begin(), packed.end());
}

// `objects` world objects (full form, one chunk an object) of `vertices`
// vertices at (1, 2, 3) and `faces` faces over their first three vertices.
inline Bytes WorldObjectFile(unsigned vertices, unsigned faces, unsigned objects = 1) {
  Bytes file = Header();
  PutAt(file, 260, 3, 4);  // world-object layout 3
  PutAt(file, 320, 2, 4);  // chunks
  Put32(file, objects);
  Bytes head(128, 0);
  memcpy(head.data(), "BOMB", 4);
  Put32(head, vertices);
  Put32(head, faces);
  for (int k = 0; k < 7; ++k) Put32(head, 0);  // position, rotation, reflection build
  head.insert(head.end(), 96, 0);             // six planes
  for (unsigned v : {0u, 2u, 0u}) Put32(head, v);  // planes, status, exclusion
  Bytes vertex;
  for (float f : {1.0f, 2.0f, 3.0f, 0.5f, 0.5f}) PutFloat(vertex, f);
  Bytes face;
  for (unsigned v : {0u, 1u, 2u, 0u}) Put32(face, v);
  Put32(face, 0);
  Put32(face, 0);
  Packer p(false);
  p.Add(head);
  p.Repeat(vertex, vertices);
  p.Repeat(face, faces);
  const size_t at = file.size();
  PutChunk(file, p, head.size() + 20ull * vertices + 24ull * faces);
  const Bytes chunk(file.begin() + at, file.end());
  for (unsigned k = 1; k < objects; ++k) file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}

// A lit scene: the world precalculation section (full form, one chunk a record)
// with a copy of `faces` faces over three vertices, and the world object it
// belongs to with as many faces (WorldObjectFile's record); with `noPages` a
// light-map section of no page between them (the load then computes none).
inline Bytes LitWorldFile(unsigned faces, bool noPages = false) {
  Bytes file = WorldObjectFile(3, faces);
  PutAt(file, 300, 3, 4);  // world precalculation, current layout
  Bytes head;
  Put32(head, 3);
  Put32(head, faces);
  for (int k = 0; k < 6; ++k) Put32(head, 0);  // position, rotation
  Bytes vertex;
  for (float f : {1.0f, 2.0f, 3.0f, 0.5f, 0.5f, 0.25f, 0.25f}) PutFloat(vertex, f);
  Bytes face;
  for (unsigned v : {0u, 1u, 2u, 0u, 1u, 1u}) Put32(face, v);  // corners, texture, pages L and V
  Put32(face, 0);  // REF, auxiliary byte, word 0
  Put32(face, 0);  // tag
  Packer p(false);
  p.Add(head);
  p.Repeat(vertex, 3);
  p.Repeat(face, faces);
  Bytes section;
  Put32(section, 1);  // one record
  PutChunk(section, p, head.size() + 3 * 28ull + 32ull * faces);
  if (noPages) {
    PutAt(file, 304, 5, 4);  // light maps, raw pages
    Put32(section, 8);       // page size
    Put32(section, 0);       // no page
  }
  // The sections come before the world objects, after the header.
  file.insert(file.begin() + 360, section.begin(), section.end());
  return file;
}

// An edit log of `bytes` letters A (a byte delta, then raw DEFLATE).
inline Bytes EditLogFile(unsigned bytes) {
  Bytes file = Header();
  PutAt(file, 280, 1, 4);
  Packer p(true);
  const unsigned char first = 'A';
  p.Add(&first, 1);
  p.Repeat(Bytes(1, 0), bytes - 1);
  const Bytes packed = p.Finish();
  Put32(file, bytes);
  Put32(file, (unsigned)packed.size());
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}

// One stored file of `bytes` zero bytes in the list's first layout (one chunk a record).
inline Bytes StoredFileLayout1(unsigned bytes) {
  Bytes file = Header();
  PutAt(file, 356, 1, 2);
  Put32(file, 666);
  Bytes head = {'b', 'i', 'g', '.', 'b', 'i', 'n', 0};
  Put32(head, bytes);
  Packer p(false);
  p.Add(head);
  p.Repeat(Bytes(1, 0), bytes);
  PutChunk(file, p, head.size() + bytes);
  Put32(file, 0xFFFFFFFFu);
  return file;
}

// A version-8 key-frame section of `keys` keys for `world` world objects and
// `added` added objects, every value zero.
inline Bytes KeyFramesFile(unsigned keys, unsigned world, unsigned added) {
  Bytes file = Header();
  file[337] = 8;
  for (unsigned char c : {'A', 'N', 'M', '\0'}) file.push_back(c);
  Bytes head;
  for (unsigned v : {1u, 0u, 0u, keys - 1, 10u}) Put32(head, v);
  head.insert(head.end(), 8192, 0);  // TAG flags
  Put32(head, world);
  Put32(head, added);
  const unsigned long long rest =
      40 + 40ull * keys + world * (24 + 28ull * keys) + added * (24 + 44ull * keys);
  Packer p(false);
  p.Add(head);
  p.Repeat(Bytes(1, 0), rest);
  PutChunk(file, p, head.size() + rest);
  return file;
}

}  // namespace hostile_scenes
