// The hostile-file table: small files whose headers promise huge pictures, streams
// that are damaged or longer than their label, and legitimate picture bombs. Each
// row is read in a child process under a memory and a time limit: it must be
// refused cleanly or give its correct picture, within its memory budget.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>  // Required for: memfd_create()
#include <sys/stat.h>  // Required for: mkdir()
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/inflate.h"
#include "image/bitmaps.h"
#include "image/dds.h"
#include "image/gif.h"
#include "image/jpeg.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "image/tga.h"
#include "image/tiff.h"
#include "limited_child.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr long long kMiB = 1 << 20;
// What a refused file, or a small picture, may cost above the process's own size.
constexpr long long kSmall = 64 * kMiB;

// A large picture of which almost nothing is written: pages of a calloc block
// that nothing writes cost nothing, but the sanitizer's shadow of the block does
// (AddressSanitizer clears it, one byte for eight; ThreadSanitizer's calloc writes
// the whole block).
constexpr long long UnwrittenPictureBudget(long long bytes) {
#if defined(VELMORA_CHILD_ASAN)
  return kSmall + bytes / 8;
#elif defined(VELMORA_CHILD_TSAN)
  return ChildDataBudget(bytes);
#else
  return kSmall;
#endif
}

Bytes Hostile(const char* name) {
  Bytes b = ReadFixture(std::string("image/hostile/") + name);
  if (b.empty()) fprintf(stderr, "missing fixture %s\n", name);
  return b;
}

// A name under which the readers that want a file find the bytes: an anonymous
// memory file, gone with the process.
std::string MemoryFile(const Bytes& bytes) {
  const int fd = memfd_create("hostile", 0);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) return "/nonexistent";
  return "/proc/self/fd/" + std::to_string(fd);
}

bool Fail(const char* what) {
  fprintf(stderr, "  row failed: %s\n", what);
  return false;
}

// The record must be empty. A picture it got is freed.
bool Refused(IMAGE_DATAS* r) {
  if (r->data == nullptr && r->width == 0 && r->height == 0) return true;
  fprintf(stderr, "  row failed: expected a refusal, got a %d x %d picture (data %s)\n", r->width, r->height,
          r->data ? "set" : "null");
  ImageFree(r);
  return false;
}

// The record must hold a width x height picture of bytesPerPixel bytes whose
// pixel i is pixel(i); its flags as given. The record is freed.
template <class Pixel>
bool Picture(IMAGE_DATAS* r, int width, int height, int bytesPerPixel, int alpha, int grayscale, Pixel pixel) {
  bool ok = r->data != nullptr && r->width == width && r->height == height && r->alpha == alpha &&
            r->grayscale == grayscale;
  if (!ok)
    fprintf(stderr, "  row failed: got %d x %d (alpha %d, grey %d, data %s), expected %d x %d (alpha %d, grey %d)\n",
            r->width, r->height, r->alpha, r->grayscale, r->data ? "set" : "null", width, height, alpha, grayscale);
  for (size_t i = 0; ok && i < (size_t)width * height; i++) {
    unsigned char want[4];
    pixel(i, want);
    if (memcmp(r->data + i * bytesPerPixel, want, bytesPerPixel) != 0) {
      fprintf(stderr, "  row failed: pixel %zu differs\n", i);
      ok = false;
    }
  }
  ImageFree(r);
  return ok;
}

void Fill(unsigned char* to, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  to[0] = r, to[1] = g, to[2] = b, to[3] = a;
}

// ---- JPEG 2000: a codestream of one tile whose every packet is empty (one zero
// byte), so that each sample decodes to 0 and, after the level shift, to 128.

void Put16(Bytes& b, unsigned v) { b.insert(b.end(), {(unsigned char)(v >> 8), (unsigned char)v}); }
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}

Bytes Codestream(uint32_t width, uint32_t height, unsigned components, unsigned levels) {
  Bytes b = {0xFF, 0x4F};  // start of codestream
  Put16(b, 0xFF51);        // image and tile size
  Put16(b, 38 + 3 * components);
  Put16(b, 0);
  for (uint32_t v : {width, height, 0u, 0u, width, height, 0u, 0u}) Put32(b, v);
  Put16(b, components);
  for (unsigned c = 0; c < components; c++) b.insert(b.end(), {7, 1, 1});  // 8-bit unsigned, no subsampling
  Put16(b, 0xFF52);  // coding style: one layer, 64 x 64 code blocks, reversible 5-3
  Put16(b, 12);
  b.insert(b.end(), {0, 0, 0, 1, 0, (unsigned char)levels, 4, 4, 0, 1});
  Put16(b, 0xFF5C);  // quantization: none, two guard bits
  Put16(b, 3 + 3 * levels + 1);
  b.push_back(0x40);
  b.push_back(8 << 3);
  for (unsigned l = 0; l < levels; l++) b.insert(b.end(), {9 << 3, 9 << 3, 10 << 3});
  const size_t packets = (size_t)components * (levels + 1);
  Put16(b, 0xFF90);  // start of tile part 0 of 1
  Put16(b, 10);
  Put16(b, 0);
  Put32(b, (uint32_t)(12 + 2 + packets));
  b.insert(b.end(), {0, 1});
  Put16(b, 0xFF93);  // start of data
  b.insert(b.end(), packets, 0);
  Put16(b, 0xFFD9);
  return b;
}

// ---- The rows

struct Row {
  const char* name;
  const char* reader;
  const char* fixture;  // under image/hostile/, for the rows that read one
  bool (*read)(const Row&);
  long long budget;  // resident peak allowed above the process's own size
};

bool Jpeg2000Refused(const Bytes& stream) {
  if (stream.empty()) return false;
  IMAGE_DATAS r{};
  READ_JPEG2000(stream.data(), stream.size(), &r, 0);
  return Refused(&r);
}

bool Jpeg2000FileRefused(const Row& row) { return Jpeg2000Refused(Hostile(row.fixture)); }
bool Jpeg2000Components16384At256(const Row&) { return Jpeg2000Refused(Codestream(256, 256, 16384, 0)); }
bool Jpeg2000Components16384At1024(const Row&) { return Jpeg2000Refused(Codestream(1024, 1024, 16384, 0)); }

bool Jpeg2000FrameAt64(const Row&) {
  const Bytes stream = Codestream(64, 64, 4, 5);
  IMAGE_DATAS r{};
  READ_JPEG2000(stream.data(), stream.size(), &r, 0);
  return Picture(&r, 64, 64, 4, 1, 0, [](size_t, unsigned char* p) { Fill(p, 128, 128, 128, 128); });
}

// The readers that take a file name: the bytes are given as a memory file.
template <class Read>
bool FileRead(const Bytes& file, IMAGE_DATAS* r, Read read) {
  if (file.empty()) return false;
  std::string name = MemoryFile(file);
  read(&name[0], r);
  return true;
}

template <class Read>
bool FileRefused(const Row& row, Read read) {
  IMAGE_DATAS r{};
  return FileRead(Hostile(row.fixture), &r, read) && Refused(&r);
}

void Jpeg(char* name, IMAGE_DATAS* r) { READ_JPEG(name, r, 0); }
void Tga(char* name, IMAGE_DATAS* r) { READ_TGA(name, r, 0); }
void Tiff(char* name, IMAGE_DATAS* r) { READ_TIFF(name, r, 0); }
void Pcx(char* name, IMAGE_DATAS* r) { READ_PCX(name, r, 0); }
void Lbm(char* name, IMAGE_DATAS* r) { READ_LBM(name, r, 0); }

bool JpegRefused(const Row& row) { return FileRefused(row, Jpeg); }
bool TgaRefused(const Row& row) { return FileRefused(row, Tga); }
bool TiffRefused(const Row& row) { return FileRefused(row, Tiff); }
bool PcxRefused(const Row& row) { return FileRefused(row, Pcx); }
bool LbmRefused(const Row& row) { return FileRefused(row, Lbm); }

// [start, end) of each scan (its header and entropy data) of a JPEG file.
std::vector<std::pair<size_t, size_t>> Scans(const Bytes& f) {
  std::vector<std::pair<size_t, size_t>> scans;
  size_t p = 2;
  while (p + 4 <= f.size() && f[p] == 0xFF && f[p + 1] != 0xD9) {
    const size_t end = p + 2 + ((size_t)f[p + 2] << 8 | f[p + 3]);
    if (f[p + 1] != 0xDA) {
      p = end;
      continue;
    }
    size_t q = end;  // entropy data end at a marker other than a stuffed zero or a restart
    while (q + 1 < f.size() && !(f[q] == 0xFF && f[q + 1] != 0 && (f[q + 1] < 0xD0 || f[q + 1] > 0xD7))) q++;
    scans.push_back({p, q});
    p = q;
  }
  return scans;
}

// The fixture with its last scan ten thousand times over.
bool JpegTenThousandScans(const Row& row) {
  const Bytes base = Hostile(row.fixture);
  const auto scans = Scans(base);
  if (scans.size() < 2) return Fail("the base file holds fewer than two scans");
  const size_t from = scans.back().first, to = scans.back().second;
  Bytes file(base.begin(), base.begin() + from);
  for (int i = 0; i < 10000; i++) file.insert(file.end(), base.begin() + from, base.begin() + to);
  file.insert(file.end(), base.begin() + to, base.end());
  IMAGE_DATAS r{};
  return FileRead(file, &r, Jpeg) && Refused(&r);
}

bool JpegOneScan(const Row& row) {
  IMAGE_DATAS r{};
  return FileRead(Hostile(row.fixture), &r, Jpeg) &&
         Picture(&r, 1024, 1024, 1, 0, 1, [](size_t, unsigned char* p) { p[0] = 128; });
}

bool TgaRle16x8(const Row& row) {
  IMAGE_DATAS r{};
  return FileRead(Hostile(row.fixture), &r, Tga) &&
         Picture(&r, 16, 8, 4, 0, 0, [](size_t, unsigned char* p) { Fill(p, 30, 20, 10, 255); });
}

bool TiffGrey4x4(const Row& row) {
  IMAGE_DATAS r{};
  return FileRead(Hostile(row.fixture), &r, Tiff) && Picture(&r, 4, 4, 4, 0, 0, [](size_t i, unsigned char* p) {
           const unsigned char g = (unsigned char)(i * 16);
           Fill(p, g, g, g, 255);
         });
}

// ---- GIF: one 1 x 1 frame, colour (10, 20, 30), at (8191, 8191) of a 16384 x 16384
// canvas. The picture is the canvas, held once: its pages that no frame drew stay
// unwritten, so the row costs little more than a refusal; a copy of the canvas
// would write all 1 GiB of it.

constexpr int kGifSide = 16384, kGifAt = 8191;
constexpr long long kGifCanvasBudget = UnwrittenPictureBudget(4ll * kGifSide * kGifSide);

// The canvas's drawn pixel, its row, and pixels spread over the rest of it: reading
// pages that were never written costs no memory.
bool OnePixelCanvas(const unsigned char* pixels) {
  const size_t count = (size_t)kGifSide * kGifSide, drawn = (size_t)kGifAt * kGifSide + kGifAt;
  const unsigned char colour[4] = {10, 20, 30, 255}, clear[4] = {0, 0, 0, 0};
  if (memcmp(pixels + drawn * 4, colour, 4) != 0) return Fail("the frame's pixel is not its colour");
  for (size_t x = 0; x < (size_t)kGifSide; x++) {
    const size_t i = (size_t)kGifAt * kGifSide + x;
    if (i != drawn && memcmp(pixels + i * 4, clear, 4) != 0) return Fail("the frame's row holds other pixels");
  }
  for (size_t k = 0; k < 65536; k++) {
    const size_t i = (k * 2654435761u + 12345) % count;
    if (i != drawn && memcmp(pixels + i * 4, clear, 4) != 0) return Fail("a pixel outside the frame is not clear");
  }
  return memcmp(pixels, clear, 4) == 0 && memcmp(pixels + (count - 1) * 4, clear, 4) == 0
             ? true
             : Fail("a corner is not clear");
}

bool GifOnePixelOnCanvas(const Row& row) {
  IMAGE_DATAS r{};
  if (!FileRead(Hostile(row.fixture), &r, [](char* name, IMAGE_DATAS* im) { READ_GIF(name, im, 0); })) return false;
  bool ok = r.data != nullptr && r.width == kGifSide && r.height == kGifSide && r.alpha == 0 && r.grayscale == 0;
  if (!ok) fprintf(stderr, "  row failed: got %d x %d (data %s)\n", r.width, r.height, r.data ? "set" : "null");
  ok = ok && OnePixelCanvas(r.data);
  ImageFree(&r);
  return ok;
}

bool GifFramesOnePixelOnCanvas(const Row& row) {
  const Bytes file = Hostile(row.fixture);
  GIF_FRAMES* set = file.empty() ? nullptr : READ_MULTIPLEGIFMEM(file.data(), file.size());
  if (set == nullptr) return Fail("no frame set");
  const bool ok = set->frameCount == 1 && set->width == kGifSide && set->height == kGifSide
                      ? OnePixelCanvas(set->frames[0])
                      : Fail("not one frame of the canvas's size");
  FreeGifFrames(set);
  return ok;
}

// ---- DDS: a refused file gives the 32 x 32 placeholder of one colour.

bool Placeholder(IMAGE_DATAS* r) {
  bool ok = r->data != nullptr && r->width == 32 && r->height == 32 && r->data[3] == 255;
  for (int i = 1; ok && i < 32 * 32; i++) ok = memcmp(r->data, r->data + 4 * i, 4) == 0;
  if (!ok) fprintf(stderr, "  row failed: expected the placeholder, got a %d x %d picture\n", r->width, r->height);
  ImageFree(r);
  return ok;
}

void Dds(char* name, IMAGE_DATAS* r) { READ_DDS(name, r, 0); }

bool DdsRefused(const Row& row) {
  IMAGE_DATAS r{};
  return FileRead(Hostile(row.fixture), &r, Dds) && Placeholder(&r);
}

// The same header at 1024 x 1024 with its data: every DXT1 block colour 0, red.
bool DdsDxt1At1024(const Row& row) {
  Bytes file = Hostile(row.fixture);
  if (file.size() != 128) return Fail("the header is not 128 bytes");
  const uint32_t side = 1024, blocks = side / 4 * (side / 4);
  for (size_t at : {12, 16}) file[at] = 0, file[at + 1] = side >> 8, file[at + 2] = 0, file[at + 3] = 0;
  const uint32_t linear = blocks * 8;
  for (int k = 0; k < 4; k++) file[20 + k] = (unsigned char)(linear >> (8 * k));
  for (uint32_t b = 0; b < blocks; b++) file.insert(file.end(), {0x00, 0xF8, 0, 0, 0, 0, 0, 0});
  IMAGE_DATAS r{};
  return FileRead(file, &r, Dds) &&
         Picture(&r, side, side, 4, 1, 0, [](size_t, unsigned char* p) { Fill(p, 255, 0, 0, 255); });
}

// ---- zlib streams: a file holds the claimed unpacked size (4 bytes, little
// endian) and then the stream.

struct Claimed {
  unsigned size = 0;
  Bytes stream;
};

Claimed Stream(const char* name) {
  const Bytes f = Hostile(name);
  Claimed c;
  if (f.size() < 6) return c;
  c.size = f[0] | f[1] << 8 | f[2] << 16 | (unsigned)f[3] << 24;
  c.stream.assign(f.begin() + 4, f.end());
  return c;
}

// The text that table_zlib_good.bin holds.
const Bytes& Text() {
  static const Bytes text = [] {
    std::string s;
    char part[32];
    for (int i = 0; i < 40; i++) snprintf(part, sizeof part, "light map texel %04d; ", i), s += part;
    return Bytes(s.begin(), s.end());
  }();
  return text;
}

// out must be null, or with `expected` exactly those bytes. out is freed.
bool Unpacked(const char* who, unsigned char* out, unsigned size, const Bytes* expected) {
  const bool ok = expected ? out != nullptr && size == expected->size() && memcmp(out, expected->data(), size) == 0
                           : out == nullptr;
  delete[] out;
  if (!ok) fprintf(stderr, "  row failed: %s %s\n", who, expected ? "did not give the bytes back" : "did not give null");
  return ok;
}

bool DecompressRefused(const Row& row) {
  const Claimed c = Stream(row.fixture);
  return !c.stream.empty() &&
         Unpacked("DecompressData", DecompressData(c.stream.data(), (unsigned)c.stream.size(), c.size), c.size, nullptr);
}

bool DecompressGood(const Row& row) {
  const Claimed c = Stream(row.fixture);
  return !c.stream.empty() &&
         Unpacked("DecompressData", DecompressData(c.stream.data(), (unsigned)c.stream.size(), c.size), c.size, &Text());
}

// A record of the type holding payload (for type 0 the zlib stream without its two
// header bytes), through both unpackers: DeflateDatas takes the payload as it is,
// DeflateDatasZLIB behind two header bytes.
bool BothUnpackers(unsigned type, const Bytes& payload, unsigned size, const Bytes* expected) {
  Bytes own = payload, withHeader = {0x78, 0xDA};
  withHeader.insert(withHeader.end(), payload.begin(), payload.end());
  const Inflate record{type, (unsigned)payload.size(), size, own.data()};
  const Inflate zrecord{type, (unsigned)payload.size(), size, withHeader.data()};
  const bool a = Unpacked("DeflateDatas", DeflateDatas(&record), size, expected);
  const bool b = Unpacked("DeflateDatasZLIB", DeflateDatasZLIB(&zrecord), size, expected);
  return a && b;
}

bool ZlibRecord(const Row& row, const Bytes* expected) {
  const Claimed c = Stream(row.fixture);
  return c.stream.size() > 6 && BothUnpackers(0, Bytes(c.stream.begin() + 2, c.stream.end()), c.size, expected);
}

bool RecordsRefused(const Row& row) { return ZlibRecord(row, nullptr); }
bool RecordsGood(const Row& row) { return ZlibRecord(row, &Text()); }

// An own-coder record (type 2): a raw stream without a final block.
bool RawRecordsRefused(const Row& row) {
  const Claimed c = Stream(row.fixture);
  return !c.stream.empty() && BothUnpackers(2, c.stream, c.size, nullptr);
}

// ---- Bombs made here: DEFLATE blocks of zero runs. Each block has the literal/
// length codes 285 '0' (258 bytes), 0 '100', 2 '101', 256 '110' (end) and 257 '111'
// (3 bytes), and one distance code, 0 (distance 1), '0': a copy of 258 zero bytes
// is two zero bits.

struct BitWriter {
  Bytes& out;
  uint64_t bits = 0;
  int count = 0;
  // value's low n bits (n <= 32), least significant first: header fields.
  void Bits(uint32_t value, int n) {
    bits |= (uint64_t)value << count;
    count += n;
    while (count >= 8) out.push_back((unsigned char)bits), bits >>= 8, count -= 8;
  }
  // A Huffman code, most significant bit first.
  void Code(uint32_t code, int n) {
    for (int i = n - 1; i >= 0; i--) Bits(code >> i & 1, 1);
  }
  void ZeroBits(uint64_t n) {
    for (; n >= 32; n -= 32) Bits(0, 32);
    Bits(0, (int)n);
  }
  void Flush() {
    if (count > 0) out.push_back((unsigned char)bits);
    bits = 0, count = 0;
  }
};

// The header of the last block, dynamic codes: code lengths sent with the
// code-length symbols 0, 1, 3 and 18, each two bits long.
void ZeroRunBlock(BitWriter& w) {
  w.Bits(1, 1);   // last block
  w.Bits(2, 2);   // dynamic codes
  w.Bits(29, 5);  // 286 literal/length codes
  w.Bits(0, 5);   // 1 distance code
  w.Bits(14, 4);  // 18 code-length code lengths, in the format's order:
  for (int sym : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1})
    w.Bits(sym == 0 || sym == 1 || sym == 3 || sym == 18 ? 2 : 0, 3);
  const uint32_t kLen0 = 0, kLen1 = 1, kLen3 = 2, kZeros = 3;  // codes of the code-length symbols
  w.Code(kLen3, 2), w.Code(kLen0, 2), w.Code(kLen3, 2);        // literals 0, 1, 2
  w.Code(kZeros, 2), w.Bits(138 - 11, 7);                      // literals 3..255 are unused
  w.Code(kZeros, 2), w.Bits(115 - 11, 7);
  w.Code(kLen3, 2), w.Code(kLen3, 2);     // 256, 257
  w.Code(kZeros, 2), w.Bits(27 - 11, 7);  // 258..284
  w.Code(kLen1, 2);                       // 285
  w.Code(kLen1, 2);                       // distance code 0
}

// A record stream of 1 GiB of zeros, about 1 MB, labelled 1000 bytes: a literal 0,
// 4161790 copies of 258 bytes and one of 3, then the Adler-32 (a stays 1, b is
// the count of bytes). Unpacking it whole would cost the gibibyte.
bool RecordGibLabelled1000(const Row&) {
  Bytes payload;
  BitWriter w{payload};
  ZeroRunBlock(w);
  w.Code(4, 3);
  w.ZeroBits(2ull * 4161790);
  w.Code(7, 3), w.Code(0, 1);
  w.Code(6, 3);
  w.Flush();
  const uint64_t n = 1ull << 30;
  Put32(payload, (uint32_t)((n % 65521) << 16 | 1));
  return BothUnpackers(0, payload, 1000, nullptr);
}

// PNG: a real picture bomb of about 1000 to 1, 16384 pixels wide, RGBA. Row 0 is a
// pattern; every further row is filter Up with zero differences, so each row
// repeats row 0. Row 0 goes through zlib; the other rows are one zero-run block:
// per row a literal 2 (the filter), a literal 0, 254 copies of 258 bytes and one of
// 3, about 65 bytes a row. 1024 rows (64 MiB) keep the row fast: on virtual
// machines the first touch of each page of a picture at the cap (16384 rows,
// 1 GiB, a 1 MB file) alone takes seconds.

constexpr uint32_t kBombWidth = 16384;
constexpr uint32_t kBombHeight = 1024;
constexpr size_t kBombRow = (size_t)kBombWidth * 4;

void BombPixel(size_t x, unsigned char* p) {
  Fill(p, (unsigned char)x, (unsigned char)(x >> 8), (unsigned char)(x * 7), (unsigned char)(255 - x));
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
  Put32(png, (uint32_t)data.size());
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32(png, (uint32_t)crc32(0, png.data() + start, (uInt)(png.size() - start)));
}

Bytes PngBombFile() {
  Bytes raw0(1 + kBombRow);
  raw0[0] = 0;  // filter None
  for (size_t x = 0; x < kBombWidth; x++) BombPixel(x, &raw0[1 + x * 4]);

  Bytes z(compressBound((uLong)raw0.size()) + 64);
  z_stream s{};
  deflateInit(&s, 6);
  s.next_in = raw0.data();
  s.avail_in = (uInt)raw0.size();
  s.next_out = z.data();
  s.avail_out = (uInt)z.size();
  deflate(&s, Z_SYNC_FLUSH);  // ends on a byte boundary, the stream still open
  z.resize(s.total_out);
  deflateEnd(&s);

  BitWriter w{z};
  ZeroRunBlock(w);
  for (uint32_t y = 1; y < kBombHeight; y++) {
    w.Code(5, 3), w.Code(4, 3);  // literals 2 and 0
    w.ZeroBits(2 * 254);
    w.Code(7, 3), w.Code(0, 1);  // 3 bytes
  }
  w.Code(6, 3);
  w.Flush();

  Bytes zeroRow(1 + kBombRow, 0);
  zeroRow[0] = 2;
  const uLong rowAdler = adler32(1, zeroRow.data(), (uInt)zeroRow.size());
  uLong adler = adler32(1, raw0.data(), (uInt)raw0.size());
  for (uint32_t y = 1; y < kBombHeight; y++) adler = adler32_combine(adler, rowAdler, (z_off_t)zeroRow.size());
  Put32(z, (uint32_t)adler);

  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  Put32(ihdr, kBombWidth);
  Put32(ihdr, kBombHeight);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, not interlaced
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

bool PngBomb(const Row&) {
  const Bytes png = PngBombFile();
  IMAGE_DATAS r{};
  READ_PNG_FROM_MEM((const char*)png.data(), (int)png.size(), &r, 0);
  if (r.data == nullptr || r.width != (int)kBombWidth || r.height != (int)kBombHeight || r.alpha != 1) {
    fprintf(stderr, "  row failed: got %d x %d (alpha %d), expected %u x %u RGBA\n", r.width, r.height, r.alpha,
            kBombWidth, kBombHeight);
    ImageFree(&r);
    return false;
  }
  // Every row must equal row 0: compare rows as blocks rather than pixel by pixel.
  Bytes row0(kBombRow);
  for (size_t x = 0; x < kBombWidth; x++) BombPixel(x, &row0[x * 4]);
  bool ok = true;
  for (size_t y = 0; ok && y < kBombHeight; y++) ok = memcmp(r.data + y * kBombRow, row0.data(), kBombRow) == 0;
  ImageFree(&r);
  return ok ? true : Fail("a row of the bomb differs from row 0");
}

// ---- The table. Rows whose name ends in a size that fits are the controls: the
// layout of a hostile row at a size that must decode. A file that claims a picture
// that fits may cost what that picture legitimately costs: 8192 x 8192 grey keeps
// two bytes of coefficients a pixel before the refusal.

const Row kRows[] = {
    {"Jpeg2000FourComponents16384", "READ_JPEG2000", "j2k_4comp_16384.j2k", Jpeg2000FileRefused, kSmall},
    {"Jpeg2000Components16384At256", "READ_JPEG2000", nullptr, Jpeg2000Components16384At256, kSmall},
    {"Jpeg2000Components16384At1024", "READ_JPEG2000", nullptr, Jpeg2000Components16384At1024, kSmall},
    {"Jpeg2000Components1000At1024", "READ_JPEG2000", "j2k_1000comp_1024.j2k", Jpeg2000FileRefused, kSmall},
    {"Jpeg2000Tiles65535", "READ_JPEG2000", "j2k_65535_tiles.j2k", Jpeg2000FileRefused, kSmall},
    {"Jpeg2000MillionCodeBlocks", "READ_JPEG2000", "j2k_tiny_codeblocks.j2k", Jpeg2000FileRefused, kSmall},
    {"Jpeg2000Layers65535", "READ_JPEG2000", "j2k_many_layers.j2k", Jpeg2000FileRefused, kSmall},
    {"Jpeg2000FrameAt64", "READ_JPEG2000", nullptr, Jpeg2000FrameAt64, kSmall},
    {"JpegProgressive16384", "READ_JPEG", "jpeg_progressive_16384.jpg", JpegRefused, kSmall},
    {"JpegProgressive16384At420", "READ_JPEG", "table_jpeg_progressive_16384.jpg", JpegRefused, kSmall},
    {"JpegTenThousandScans", "READ_JPEG", "table_jpeg_scans.jpg", JpegTenThousandScans, kSmall},
    {"JpegTenThousandScansAt8192", "READ_JPEG", "jpeg_repeated_scan.jpg", JpegTenThousandScans,
     ChildDataBudget(8192ll * 8192 * 3)},
    {"JpegOneScanAt1024", "READ_JPEG", "table_jpeg_scans.jpg", JpegOneScan, kSmall},
    {"TgaRle16384", "READ_TGA", "tga_rle_huge.tga", TgaRefused, kSmall},
    {"TgaRleColourMap16384", "READ_TGA", "tga_rle_map_huge.tga", TgaRefused, kSmall},
    {"TgaRaw16384", "READ_TGA", "tga_raw_huge.tga", TgaRefused, kSmall},
    {"TgaRleAt16x8", "READ_TGA", "table_tga_rle_16x8.tga", TgaRle16x8, kSmall},
    {"TiffStripPastEnd", "READ_TIFF", "tiff_strip_past_end.tif", TiffRefused, kSmall},
    {"TiffShortStrip", "READ_TIFF", "tiff_short_strip.tif", TiffRefused, kSmall},
    {"TiffDeflateTiny", "READ_TIFF", "tiff_deflate_tiny.tif", TiffRefused, kSmall},
    {"TiffTilesPastEnd", "READ_TIFF", "tiff_tiles_past_end.tif", TiffRefused, kSmall},
    {"TiffLzwGarbage", "READ_TIFF", "tiff_lzw_garbage.tif", TiffRefused, kSmall},
    {"TiffStripAt4x4", "READ_TIFF", "table_tiff_grey_4x4.tif", TiffGrey4x4, kSmall},
    {"GifOnePixelOnCanvas16384", "READ_GIF", "gif_one_pixel_16384.gif", GifOnePixelOnCanvas, kGifCanvasBudget},
    {"GifFramesOnePixelOnCanvas16384", "READ_MULTIPLEGIFMEM", "gif_one_pixel_16384.gif", GifFramesOnePixelOnCanvas,
     kGifCanvasBudget},
    {"DdsDxt1NoData8192", "READ_DDS", "dds_dxt1_8192_no_data.dds", DdsRefused, kSmall},
    {"DdsDxt1At1024", "READ_DDS", "dds_dxt1_8192_no_data.dds", DdsDxt1At1024, kSmall},
    {"Pcx16384", "READ_PCX", "pcx_huge.pcx", PcxRefused, kSmall},
    {"Lbm16384", "READ_LBM", "lbm_huge.lbm", LbmRefused, kSmall},
    {"DecompressClaims4G", "DecompressData", "records_decompress_claims_4g.bin", DecompressRefused, kSmall},
    {"DecompressBadAdler", "DecompressData", "records_bad_adler.bin", DecompressRefused, kSmall},
    {"DecompressGood", "DecompressData", "table_zlib_good.bin", DecompressGood, kSmall},
    {"RecordBadAdler", "DeflateDatas, DeflateDatasZLIB", "records_bad_adler.bin", RecordsRefused, kSmall},
    {"RecordLongerThanLabel", "DeflateDatas, DeflateDatasZLIB", "records_longer_than_label.bin", RecordsRefused,
     kSmall},
    {"RecordRawLongerThanLabel", "DeflateDatas, DeflateDatasZLIB", "records_raw_longer_than_label.bin",
     RawRecordsRefused, kSmall},
    {"RecordGibLabelled1000", "DeflateDatas, DeflateDatasZLIB", nullptr, RecordGibLabelled1000, kSmall},
    {"RecordGood", "DeflateDatas, DeflateDatasZLIB", "table_zlib_good.bin", RecordsGood, kSmall},
    {"PngBomb16384x1024", "READ_PNG_FROM_MEM", nullptr, PngBomb, ChildDataBudget((long long)kBombRow * kBombHeight)},
};

// The runner itself, so that a table of passing rows cannot come from children
// that never ran: a wrong result, an allocation past the memory limit and a
// child past its time must each come back as a failure.
TEST(LimitedChild, ReportsWrongResultsAllocationsPastTheLimitAndTimeouts) {
  const ChildOutcome wrong = RunLimited([] { return false; });
  EXPECT_TRUE(wrong.exited && wrong.exitCode == kChildBodyFailed) << wrong.Describe();

  ChildLimits small;
  small.memoryBytes = 192 * kMiB;
  small.largestAllocationBytes = 64 * kMiB;
  const ChildOutcome greedy = RunLimited(
      [] {
        static void* volatile kept;
        kept = malloc(256 * kMiB);
        const bool got = kept != nullptr;
        free(kept);
        return got;
      },
      small);
  EXPECT_FALSE(greedy.Good()) << greedy.Describe();

  ChildLimits quick;
  quick.seconds = 0.5;
  const ChildOutcome slow = RunLimited(
      [] {
        sleep(5);
        return true;
      },
      quick);
  EXPECT_TRUE(slow.timedOut && !slow.Good()) << slow.Describe();
  EXPECT_LT(slow.seconds, 3) << slow.Describe();
}

// A test's folder goes with the folders in it, and a child leaves none of its own,
// whether it shares the parent's (a fork) or makes its own (a started copy).
TEST(LimitedChild, LeavesNoTemporaryFolders) {
  // A started copy runs this body again: it finds the parent's folder named.
  if (getenv("VELMORA_LEAVES_ROOT")) {
    TempDir dir;
    RunLimited([&dir] {
      WriteBytes(dir.File("c.bin"), {4});
      return true;
    });
    return;
  }
  const std::string root = MakeTempFolder("velmora_root_");
  ASSERT_FALSE(root.empty());
  const char* was = getenv("TMPDIR");
  const std::string saved = was ? was : "";
  setenv("TMPDIR", root.c_str(), 1);
  setenv("VELMORA_LEAVES_ROOT", root.c_str(), 1);
  {
    TempDir dir;
    ASSERT_EQ(dir.path.compare(0, root.size(), root), 0);
    ASSERT_EQ(mkdir(dir.File("a").c_str(), 0700), 0);
    WriteBytes(dir.File("a/b.bin"), {1, 2, 3});
    const ChildOutcome out = RunLimited([&dir] {
      WriteBytes(dir.File("a/c.bin"), {4});
      return ReadBytes(dir.File("a/b.bin")).size() == 3;
    });
    EXPECT_TRUE(out.Good()) << out.Describe();
  }
  unsetenv("VELMORA_LEAVES_ROOT");
  if (was)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  DIR* d = opendir(root.c_str());
  ASSERT_NE(d, nullptr);
  std::vector<std::string> left;
  while (dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) left.push_back(e->d_name);
  closedir(d);
  EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << left[0];
  RemoveTree(root);
}

// Names the row in test reports instead of its bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class HostileFiles : public ::testing::TestWithParam<Row> {};

TEST_P(HostileFiles, RefusedOrCorrectWithinLimits) {
  const Row& row = GetParam();
  const ChildOutcome out = RunLimited([&row] { return row.read(row); });
  printf("%s (%s): %s\n", row.name, row.reader, out.Describe().c_str());
  EXPECT_TRUE(out.Good()) << row.name;
  EXPECT_LE(out.PeakAboveBase(), row.budget) << row.name << ": over its budget of " << row.budget / kMiB << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFiles, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
