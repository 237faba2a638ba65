// The own DEFLATE codec, its compressed-block records and the block container
// chunk, each beside zlib on the same 8 MB of light-map-like and text data; and
// the codec beside zlib and libdeflate on prose, source text, a program binary
// and photo pixels at 64 KB, 1 MB and 16 MB. The packers' encoder (normal and
// quick settings) is timed beside zlib levels 6 and 1 and beside the fastest zlib
// level whose output is not larger than its own, with a table of the sizes.
#include <benchmark/benchmark.h>
#include <dirent.h>
#ifdef VELMORA_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "first_call.h"
#include "foundation/datacontainer.h"
#include "foundation/inflate.h"
#include "foundation/lzcompress.h"
#include "foundation/lzpack.h"
#include "pairs.h"

namespace {

using Bytes = std::vector<unsigned char>;
const size_t kSize = 8u << 20;

// A small generator of our own so that the data is the same on every run.
struct Lcg {
  unsigned state;
  unsigned Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
};

// Texels of baked lighting with 1 (grey), 3 (RGB) or 4 (RGBA, opaque) channels:
// 64x64 tiles of surfaces, each lit by a point light with distance falloff and
// ambient, with a rectangular shadow, tinted by the light's colour.
Bytes LightMapLike(int channels) {
  Bytes b(kSize);
  Lcg rng{7};
  const int width = 2048, tile = 64;
  const size_t texels = kSize / channels;
  struct Tile {
    float lx, ly, height, r, g, bl, ambient;
    int sx0, sy0, sx1, sy1;
  };
  std::vector<Tile> tiles((width / tile) * (texels / width / tile + 1));
  for (Tile& t : tiles) {
    t.lx = (float)(rng.Next() % tile);
    t.ly = (float)(rng.Next() % tile);
    t.height = 8.0f + (float)(rng.Next() % 24);
    t.r = 0.7f + (float)(rng.Next() % 30) / 100.0f;
    t.g = 0.6f + (float)(rng.Next() % 40) / 100.0f;
    t.bl = 0.5f + (float)(rng.Next() % 50) / 100.0f;
    t.ambient = 10.0f + (float)(rng.Next() % 30);
    t.sx0 = (int)(rng.Next() % tile);
    t.sy0 = (int)(rng.Next() % tile);
    t.sx1 = t.sx0 + (int)(rng.Next() % 24);
    t.sy1 = t.sy0 + (int)(rng.Next() % 24);
  }
  for (size_t i = 0; i < texels; ++i) {
    const int x = (int)(i % width), y = (int)(i / width);
    const Tile& t = tiles[(y / tile) * (width / tile) + x / tile];
    const int u = x % tile, v = y % tile;
    const float dx = u - t.lx, dy = v - t.ly;
    float light = 240.0f * t.height * t.height / (t.height * t.height + dx * dx + dy * dy);
    if (u >= t.sx0 && u < t.sx1 && v >= t.sy0 && v < t.sy1) light *= 0.3f;
    const float c[4] = {t.r, t.g, t.bl, 0.0f};
    for (int k = 0; k < channels; ++k) {
      const float value = k == 3 ? 255.0f : t.ambient + light * (channels == 1 ? 0.8f : c[k]);
      b[channels * i + k] = (unsigned char)(value > 255.0f ? 255.0f : value);
    }
  }
  return b;
}

// English-like prose with punctuation and line breaks.
Bytes Text() {
  static const char* words[] = {"the",    "light",  "falls",  "on",     "a",       "quiet",   "scene",  "where",
                                "every",  "object", "casts",  "its",    "shadow",  "across", "stone",  "and",
                                "water",  "while",  "bones",  "move",   "through", "frames",  "of",     "time",
                                "player", "walks",  "toward", "door",   "opens",   "slowly",  "script", "runs"};
  Bytes b;
  b.reserve(kSize + 16);
  Lcg rng{11};
  int sentence = 0;
  while (b.size() < kSize) {
    const char* w = words[rng.Next() % 32];
    b.insert(b.end(), w, w + strlen(w));
    if (++sentence % 11 == 0) {
      b.push_back('.');
      b.push_back(rng.Next() % 4 == 0 ? '\n' : ' ');
    } else {
      b.push_back(rng.Next() % 9 == 0 ? ',' : ' ');
      if (b.back() == ',') b.push_back(' ');
    }
  }
  b.resize(kSize);
  return b;
}

Bytes ZlibRaw(const Bytes& in, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, in.size()));
  z.next_in = const_cast<unsigned char*>(in.data());
  z.avail_in = (uInt)in.size();
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// zlib's raw inflate of the stream into the size bytes at out: the bytes it
// wrote, 0 on an error.
size_t ZlibRawInflate(const Bytes& stream, unsigned char* out, size_t size) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return 0;
  z.next_in = const_cast<unsigned char*>(stream.data());
  z.avail_in = (uInt)stream.size();
  z.next_out = out;
  z.avail_out = (uInt)size;
  const int rc = inflate(&z, Z_SYNC_FLUSH);
  const size_t got = z.total_out;
  inflateEnd(&z);
  return rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR ? got : 0;
}

// Whether the n bytes at out are those of in (out may be null).
bool Same(const unsigned char* out, const Bytes& in, size_t n) {
  return out && n == in.size() && memcmp(out, in.data(), n) == 0;
}

// Whether the raw stream inflates (by zlib) to exactly the n bytes at in. Our
// encoder sets no final-block bit, so the stream need not reach its end.
bool InflatesTo(const unsigned char* stream, size_t length, const unsigned char* in, size_t n) {
  Bytes out(n + 1);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<unsigned char*>(stream);
  z.avail_in = (uInt)length;
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  const int rc = inflate(&z, Z_SYNC_FLUSH);
  const size_t got = z.total_out;
  inflateEnd(&z);
  return (rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR) && got == n && memcmp(out.data(), in, n) == 0;
}

// Our packed size of the bytes with a setting.
size_t OwnPacked(const unsigned char* in, size_t n, LZPackSetting setting) {
  unsigned packed = 0;
  delete[] LZPack(in, (unsigned)n, setting, &packed);
  return packed;
}

// Our encode of the bytes with a setting, read back whole by our checked decoder
// and by zlib's raw inflater, beside zlib's own stream at the level read back by
// zlib; false, with a message, when any of them does not give the bytes back.
bool EncodersAgree(const unsigned char* in, size_t n, LZPackSetting setting, int level, const std::string& tag) {
  unsigned packed = 0;
  unsigned char* ours = LZPack(in, (unsigned)n, setting, &packed);
  bool good = false, zlibReads = false;
  if (ours) {
    Bytes back(n + 1);
    LZCOMPRESS decoder;
    decoder.outputLimit = (unsigned)n;
    good = decoder.DEFLATE_checked(ours, packed, back.data()) && memcmp(back.data(), in, n) == 0;
    zlibReads = InflatesTo(ours, packed, in, n);
  }
  delete[] ours;
  const Bytes theirs = ZlibRaw(Bytes(in, in + n), level);
  const bool peerGood = InflatesTo(theirs.data(), theirs.size(), in, n);
  if (!good || !zlibReads || !peerGood)
    fprintf(stderr, "compression_bench: %s of %s does not inflate to its input; pair left out\n",
            !good ? "our stream, by our decoder," : !zlibReads ? "our stream, by zlib," : "zlib's stream",
            tag.c_str());
  return good && zlibReads && peerGood;
}

// Prints the first call of each side of an encoder pair, each in a child forked
// before the pair's own output check: a fresh coder and fresh buffers.
void PrintFirstCalls(const std::string& label, const std::function<void()>& ours,
                     const std::function<void()>& peer) {
  const double a = FirstCallMs(ours), b = FirstCallMs(peer);
  printf("%s, first call in a forked child: ours %.2f ms, zlib %.2f ms (%.2fx)\n", label.c_str(), a, b,
         b > 0 ? a / b : 0.0);
}

struct Data {
  const char* name;
  Bytes bytes;
};

const std::vector<Data>& Inputs() {
  static const std::vector<Data> inputs = {{"lightmap", LightMapLike(3)}, {"text", Text()}};
  return inputs;
}

// Decoding: records of types 2, 3 and 4 against zlib's inflate of zlib's stream
// of the same bytes. Light maps take the layout each type is made for: type 2
// single-channel maps, type 3 four-byte texels, type 4 three-byte texels.
void RegisterDecoding() {
  struct {
    int type;
    Inflate* (*pack)(const void*, unsigned);
    int channels;
  } kinds[] = {{2, InflateSub, 1}, {3, InflateSub4, 4}, {4, InflateSub3, 3}};
  for (const char* kind : {"lightmap", "text"}) {
    for (auto k : kinds) {
      const bool light = kind[0] == 'l';
      const Bytes* in = light ? new Bytes(LightMapLike(k.channels)) : &Inputs()[1].bytes;
      const std::string n = std::string(kind) + (light ? "_" + std::to_string(k.channels) + "ch" : "");
      const std::string peer = "zlib_inflate/" + n + "/type" + std::to_string(k.type);
      const std::string ours = "own_decode_type" + std::to_string(k.type) + "/" + n;
      Bytes* zstream = new Bytes(ZlibRaw(*in, Z_DEFAULT_COMPRESSION));
      Inflate* record = k.pack(in->data(), (unsigned)in->size());
      // Both sides give the input back before either is timed.
      bool oursBack = false, zlibBack = false;
      {
        unsigned char* back = record ? DeflateDatas(record) : nullptr;
        oursBack = Same(back, *in, record ? record->unpackedSize : 0);
        delete[] back;
        Bytes theirs(in->size());
        zlibBack = Same(theirs.data(), *in, ZlibRawInflate(*zstream, theirs.data(), theirs.size()));
      }
      const std::string why = std::string(!oursBack ? "our record" : "zlib's stream") + " does not unpack to the input";
      const bool back = oursBack && zlibBack;
      benchmark::RegisterBenchmark(peer.c_str(), [in, zstream, back, why](benchmark::State& s) {
        if (!back) return s.SkipWithError(why.c_str());
        // A new buffer each time, as the record unpackers return one.
        for (auto _ : s) {
          unsigned char* out = new unsigned char[in->size()];
          ZlibRawInflate(*zstream, out, in->size());
          delete[] out;
        }
        s.SetBytesProcessed((int64_t)s.iterations() * in->size());
        s.counters["ratio"] = (double)zstream->size() / in->size();
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(ours.c_str(), [record, in, back, why](benchmark::State& s) {
        if (!back) return s.SkipWithError(why.c_str());
        for (auto _ : s) delete[] DeflateDatas(record);
        s.SetBytesProcessed((int64_t)s.iterations() * in->size());
        s.counters["ratio"] = (double)record->packedLength / in->size();
      })->Unit(benchmark::kMillisecond);
      AddPair("decode type " + std::to_string(k.type) + " " + n + " vs inflate", ours, peer, 1.5);
      if (k.type == 2) {
        // Own-coder streams hold complete codes and stored blocks, which zlib
        // reads too: the same stream decoded by both, each side taking the
        // byte delta off (zlib's side by a running sum), checked to give the
        // input back before timing.
        const std::string same = "zlib_inflate_same_stream_delta_undone/" + n + "/type2";
        Bytes* stream = new Bytes(record->payload, record->payload + record->packedLength);
        auto peerDecode = [in, stream](unsigned char* out) {
          const size_t got = ZlibRawInflate(*stream, out, in->size());
          for (size_t i = 1; i < got; ++i) out[i] = (unsigned char)(out[i] + out[i - 1]);
          return got;
        };
        Bytes theirs(in->size());
        const bool sameBack = back && Same(theirs.data(), *in, peerDecode(theirs.data()));
        benchmark::RegisterBenchmark(same.c_str(), [in, peerDecode, sameBack](benchmark::State& s) {
          if (!sameBack) return s.SkipWithError("zlib's inflate of our stream, delta undone, is not the input");
          for (auto _ : s) {
            unsigned char* out = new unsigned char[in->size()];
            benchmark::DoNotOptimize(peerDecode(out));
            delete[] out;
          }
          s.SetBytesProcessed((int64_t)s.iterations() * in->size());
        })->Unit(benchmark::kMillisecond);
        AddPair("decode type 2 " + n + " vs inflate of that stream + delta undone", ours, same, 1.0);
      }
    }
  }
}

// Corpora of 16 MB, read or made at run time; shorter sources repeat.
const size_t kCorpus = 16u << 20;

bool ReadFile(const std::string& path, Bytes& to, size_t limit) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char buffer[1 << 16];
  size_t got;
  while (to.size() < limit && (got = fread(buffer, 1, sizeof buffer, f)) > 0)
    to.insert(to.end(), buffer, buffer + std::min(got, limit - to.size()));
  fclose(f);
  return true;
}

// Regular files under dir (recursively) whose names end with one of the
// suffixes, in name order.
void ListFiles(const std::string& dir, const std::vector<std::string>& suffixes, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (name != "build") ListFiles(path, suffixes, out);
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    for (const std::string& x : suffixes)
      if (name.size() >= x.size() && name.compare(name.size() - x.size(), x.size(), x) == 0) {
        out.push_back(path);
        break;
      }
  }
}

Bytes Repeated(Bytes b) {
  if (b.empty()) b.assign(1, 0);
  const size_t n = b.size();
  while (b.size() < kCorpus) b.insert(b.end(), b.begin(), b.begin() + std::min(n, kCorpus - b.size()));
  return b;
}

// Prose: the licence texts of the installed Debian packages.
Bytes Prose() {
  Bytes b;
  std::vector<std::string> files;
  DIR* d = opendir("/usr/share/doc");
  std::vector<std::string> packages;
  if (d) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') packages.push_back(e->d_name);
    closedir(d);
  }
  std::sort(packages.begin(), packages.end());
  for (const std::string& p : packages)
    if (b.size() < kCorpus) ReadFile("/usr/share/doc/" + p + "/copyright", b, kCorpus);
  if (b.empty()) {
    ListFiles("/usr/share/common-licenses", {""}, files);
    for (const std::string& f : files) ReadFile(f, b, kCorpus);
  }
  return Repeated(b);
}

// Source text: our own C++ sources.
Bytes Sources() {
  Bytes b;
  std::vector<std::string> files;
  ListFiles(VELMORA_SOURCE_DIR, {".cpp", ".h"}, files);
  for (const std::string& f : files)
    if (b.size() < kCorpus) ReadFile(f, b, kCorpus);
  return Repeated(b);
}

// A program binary: this benchmark program.
Bytes Binary() {
  Bytes b;
  ReadFile("/proc/self/exe", b, kCorpus);
  return Repeated(b);
}

// Photo pixels: RGB of a 2048-pixel-wide picture made of smooth gradients and
// soft blobs of colour, with shading and sensor-like noise.
Bytes Photo() {
  Bytes b(kCorpus);
  const int width = 2048;
  Lcg rng{5};
  struct Blob {
    float x, y, r, c[3];
  };
  std::vector<Blob> blobs(60);
  for (Blob& o : blobs) {
    o.x = (float)(rng.Next() % width);
    o.y = (float)(rng.Next() % 2800);
    o.r = 40.0f + (float)(rng.Next() % 400);
    for (float& c : o.c) c = (float)(rng.Next() % 256) - 128.0f;
  }
  const size_t pixels = kCorpus / 3;
  for (size_t i = 0; i < pixels; ++i) {
    const float x = (float)(i % width), y = (float)(i / width);
    float c[3] = {90.0f + 0.05f * x + 0.02f * y, 110.0f + 40.0f * sinf(x * 0.004f + y * 0.002f),
                  140.0f - 0.03f * y + 20.0f * cosf(y * 0.01f)};
    for (const Blob& o : blobs) {
      const float dx = x - o.x, dy = y - o.y, d2 = (dx * dx + dy * dy) / (o.r * o.r);
      if (d2 < 4.0f) {
        const float w = expf(-d2);
        for (int k = 0; k < 3; ++k) c[k] += w * o.c[k];
      }
    }
    const float noise = (float)((int)(rng.Next() % 9) - 4);
    for (int k = 0; k < 3; ++k) {
      const float v = c[k] + noise + (float)((int)(rng.Next() % 5) - 2);
      b[3 * i + k] = (unsigned char)(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v);
    }
  }
  return b;
}

// A raw stream of zlib at a level (6 unless given) into out (room for deflateBound bytes).
size_t ZlibRawInto(const unsigned char* in, size_t n, unsigned char* out, size_t room, int level = 6) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  z.next_in = const_cast<unsigned char*>(in);
  z.avail_in = (uInt)n;
  z.next_out = out;
  z.avail_out = (uInt)room;
  deflate(&z, Z_FINISH);
  const size_t length = z.total_out;
  deflateEnd(&z);
  return length;
}

// The fastest zlib level (the lowest) whose stream is not larger than bytes; 9
// when every level's is.
int LevelNotLarger(const unsigned char* in, size_t n, size_t bytes) {
  Bytes out(compressBound(n));
  for (int level = 1; level < 9; ++level)
    if (ZlibRawInto(in, n, out.data(), out.size(), level) <= bytes) return level;
  return 9;
}

// Encoders: each setting against its zlib level (6 for the normal setting, 1 for
// the quick one) and against the fastest zlib level whose output is not larger
// than ours, each side writing a new buffer; a size table beside them. Decoders:
// ours, zlib and libdeflate on zlib's stream, into one buffer.
void RegisterCorpora() {
  struct Corpus {
    const char* name;
    Bytes (*make)();
  } corpora[] = {{"prose", Prose}, {"source", Sources}, {"binary", Binary}, {"photo", Photo}};
  struct Size {
    const char* name;
    size_t bytes;
  } sizes[] = {{"64K", 64u << 10}, {"1M", 1u << 20}, {"16M", 16u << 20}};
  struct Setting {
    const char* name;
    LZPackSetting setting;
    int level;
  } settings[] = {{"normal", LZ_PACK_NORMAL, 6}, {"quick", LZ_PACK_QUICK, 1}};
  printf("Encoder sizes (bytes): input | ours normal | zlib 6 | normal / zlib 6 | ours quick | quick / input | "
         "zlib 1\n");
  for (const Corpus& c : corpora) {
    const Bytes* corpus = new Bytes(c.make());
    for (const Size& z : sizes) {
      const unsigned char* in = corpus->data();
      const size_t n = z.bytes;
      const std::string tag = std::string(c.name) + "/" + z.name;
      {
        Bytes probe(compressBound(n));
        const size_t normal = OwnPacked(in, n, LZ_PACK_NORMAL), quick = OwnPacked(in, n, LZ_PACK_QUICK);
        const size_t six = ZlibRawInto(in, n, probe.data(), probe.size(), 6);
        const size_t one = ZlibRawInto(in, n, probe.data(), probe.size(), 1);
        printf("encoder sizes %s: %zu | %zu | %zu | %.4f | %zu | %.4f | %zu\n", tag.c_str(), n, normal, six,
               (double)normal / six, quick, (double)quick / n, one);
      }
      for (const Setting& e : settings) {
        const LZPackSetting setting = e.setting;
        const std::string ours = std::string("own_encode_") + e.name + "/" + tag;
        const std::string peer = "zlib_deflate_level" + std::to_string(e.level) + "/" + tag;
        auto own = [in, n, setting] {
          unsigned packed = 0;
          delete[] LZPack(in, (unsigned)n, setting, &packed);
        };
        auto zlibAt = [in, n](int level) {
          const size_t room = compressBound(n);
          unsigned char* out = new unsigned char[room];
          const size_t length = ZlibRawInto(in, n, out, room, level);
          delete[] out;
          return length;
        };
        const int peerLevel = e.level;
        PrintFirstCalls(std::string("encode ") + e.name + " " + tag, own, [zlibAt, peerLevel] { zlibAt(peerLevel); });
        if (!EncodersAgree(in, n, setting, e.level, tag)) continue;
        benchmark::RegisterBenchmark(ours.c_str(), [in, n, setting](benchmark::State& s) {
          unsigned packed = 0;
          for (auto _ : s) delete[] LZPack(in, (unsigned)n, setting, &packed);
          s.SetBytesProcessed((int64_t)s.iterations() * n);
          s.counters["out_bytes"] = packed;
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(peer.c_str(), [n, zlibAt, peerLevel](benchmark::State& s) {
          size_t packed = 0;
          for (auto _ : s) packed = zlibAt(peerLevel);
          s.SetBytesProcessed((int64_t)s.iterations() * n);
          s.counters["out_bytes"] = packed;
        })->Unit(benchmark::kMillisecond);
        AddPair(std::string("encode ") + e.name + " " + tag + " vs zlib level " + std::to_string(e.level), ours, peer,
                e.level == 6 ? 1.2 : 1.5);
        // At equal size: the fastest level whose stream is no larger than ours,
        // and that inflates to the input.
        const size_t mine = OwnPacked(in, n, setting);
        const int level = LevelNotLarger(in, n, mine);
        const size_t theirs = zlibAt(level);
        printf("encode %s %s: ours %zu bytes, zlib level %d %zu bytes (the fastest not larger%s)\n", e.name,
               tag.c_str(), mine, level, theirs, theirs > mine ? "; none is: no equal-size pair" : "");
        if (theirs > mine || !EncodersAgree(in, n, setting, level, tag)) continue;
        PrintFirstCalls(std::string("encode ") + e.name + " " + tag + " at equal size", own,
                        [zlibAt, level] { zlibAt(level); });
        const std::string equal = std::string("zlib_deflate_equal_size_") + e.name + "/" + tag;
        benchmark::RegisterBenchmark(equal.c_str(), [n, zlibAt, level](benchmark::State& s) {
          size_t packed = 0;
          for (auto _ : s) packed = zlibAt(level);
          s.SetBytesProcessed((int64_t)s.iterations() * n);
          s.counters["out_bytes"] = packed;
          s.counters["level"] = level;
        })->Unit(benchmark::kMillisecond);
        AddPair(std::string("encode ") + e.name + " " + tag + " vs zlib at equal size (level " +
                    std::to_string(level) + ")",
                ours, equal, 1.2);
      }
      Bytes* stream = new Bytes(compressBound(n));
      stream->resize(ZlibRawInto(in, n, stream->data(), stream->size()));
      const std::string own = "own_decode/" + tag, zi = "zlib_inflate/" + tag, ld = "libdeflate_decode/" + tag;
      // Each decoder's output is checked against the input before its timing
      // (the buffer cleared first, so a decoder writing nothing cannot pass).
      benchmark::RegisterBenchmark(own.c_str(), [in, n, stream](benchmark::State& s) {
        Bytes out(n, 0);
        LZCOMPRESS decoder;
        decoder.outputLimit = (unsigned)n;
        if (decoder.DEFLATE_block(stream->data(), (unsigned)stream->size(), out.data(), 0) != n ||
            memcmp(out.data(), in, n) != 0)
          return s.SkipWithError("our decoder does not give the input back");
        for (auto _ : s) {
          decoder.outputLimit = (unsigned)n;
          benchmark::DoNotOptimize(decoder.DEFLATE_block(stream->data(), (unsigned)stream->size(), out.data(), 0));
        }
        s.SetBytesProcessed((int64_t)s.iterations() * n);
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(zi.c_str(), [in, n, stream](benchmark::State& s) {
        Bytes out(n, 0);
        if (ZlibRawInflate(*stream, out.data(), n) != n || memcmp(out.data(), in, n) != 0)
          return s.SkipWithError("zlib's inflate does not give the input back");
        for (auto _ : s) benchmark::DoNotOptimize(ZlibRawInflate(*stream, out.data(), n));
        s.SetBytesProcessed((int64_t)s.iterations() * n);
      })->Unit(benchmark::kMillisecond);
      AddPair("decode " + tag + " vs zlib inflate", own, zi, 1.0);
#ifdef VELMORA_HAVE_LIBDEFLATE
      benchmark::RegisterBenchmark(ld.c_str(), [in, n, stream](benchmark::State& s) {
        Bytes out(n, 0);
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        if (libdeflate_deflate_decompress(d, stream->data(), stream->size(), out.data(), n, nullptr) !=
                LIBDEFLATE_SUCCESS ||
            memcmp(out.data(), in, n) != 0) {
          libdeflate_free_decompressor(d);
          return s.SkipWithError("libdeflate does not give the input back");
        }
        for (auto _ : s)
          benchmark::DoNotOptimize(
              libdeflate_deflate_decompress(d, stream->data(), stream->size(), out.data(), n, nullptr));
        libdeflate_free_decompressor(d);
        s.SetBytesProcessed((int64_t)s.iterations() * n);
      })->Unit(benchmark::kMillisecond);
      AddPair("decode " + tag + " vs libdeflate", own, ld, 1.0);
#endif
    }
  }
}

void Register() {
  RegisterCorpora();
  RegisterDecoding();
  for (const Data& d : Inputs()) {
    const std::string n = d.name;
    const Bytes* in = &d.bytes;

    // Encoding: the normal setting against level 6, the quick one against level 1.
    struct {
      const char* setting;
      LZPackSetting pack;
      int level;
      double target;
    } encoders[] = {{"normal", LZ_PACK_NORMAL, 6, 1.2}, {"quick", LZ_PACK_QUICK, 1, 1.5}};
    for (auto e : encoders) {
      const std::string ours = std::string("own_encode_") + e.setting + "/" + n;
      const std::string peer = "zlib_deflate_level" + std::to_string(e.level) + "/" + n;
      PrintFirstCalls(
          std::string("encode ") + e.setting + " " + n,
          [in, e] {
            unsigned packed = 0;
            delete[] LZPack(in->data(), (unsigned)in->size(), e.pack, &packed);
          },
          [in, e] { ZlibRaw(*in, e.level); });
      if (!EncodersAgree(in->data(), in->size(), e.pack, e.level, n)) continue;
      benchmark::RegisterBenchmark(ours.c_str(), [in, e](benchmark::State& s) {
        unsigned packed = 0;
        for (auto _ : s) delete[] LZPack(in->data(), (unsigned)in->size(), e.pack, &packed);
        s.SetBytesProcessed((int64_t)s.iterations() * in->size());
        s.counters["ratio"] = (double)packed / in->size();
        s.counters["out_bytes"] = packed;
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(peer.c_str(), [in, e](benchmark::State& s) {
        size_t packed = 0;
        for (auto _ : s) packed = ZlibRaw(*in, e.level).size();
        s.SetBytesProcessed((int64_t)s.iterations() * in->size());
        s.counters["ratio"] = (double)packed / in->size();
        s.counters["out_bytes"] = (double)packed;
      })->Unit(benchmark::kMillisecond);
      AddPair(std::string("encode ") + e.setting + " " + n + " vs level " + std::to_string(e.level), ours, peer,
              e.target);
    }

    // The block container chunk against compress() and uncompress() of the same bytes.
    const std::string write = "chunk_write/" + n, read = "chunk_read/" + n;
    const std::string zc = "zlib_compress/" + n, zu = "zlib_uncompress/" + n;
    PrintFirstCalls(
        "chunk write " + n,
        [in] {
          CDataContainer c;
          c.storeData((const char*)in->data(), (int)in->size());
          c.compress();
        },
        [in] {
          Bytes out(compressBound(in->size()));
          uLongf length = out.size();
          compress(out.data(), &length, in->data(), in->size());
        });
    benchmark::RegisterBenchmark(write.c_str(), [in](benchmark::State& s) {
      CDataContainer c;
      for (auto _ : s) {
        c.clean();
        c.storeData((const char*)in->data(), (int)in->size());
        c.compress();
        benchmark::DoNotOptimize(c.getLZData());
      }
      s.counters["out_bytes"] = c.getLZLength();
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(zc.c_str(), [in](benchmark::State& s) {
      Bytes out(compressBound(in->size()));
      uLongf length = 0;
      for (auto _ : s) {
        length = out.size();
        compress(out.data(), &length, in->data(), in->size());
      }
      s.counters["out_bytes"] = (double)length;
    })->Unit(benchmark::kMillisecond);
    Bytes* chunk = new Bytes;
    {
      CDataContainer c;
      c.storeData((const char*)in->data(), (int)in->size());
      c.compress();
      unsigned len = c.getLZLength(), m = c.getLength();
      chunk->resize(8);
      memcpy(chunk->data(), &len, 4);
      memcpy(chunk->data() + 4, &m, 4);
      chunk->insert(chunk->end(), c.getLZData(), c.getLZData() + len);
    }
    Bytes* zfull = new Bytes(compressBound(in->size()));
    {
      uLongf length = zfull->size();
      compress(zfull->data(), &length, in->data(), in->size());
      zfull->resize(length);
    }
    // Both chunks give the bytes back before either side is timed.
    CDataReader back;
    const bool ours = back.getLZ(chunk->data(), (int)chunk->size()) > 0 && back.getSize() == (int)in->size() &&
                      memcmp(back.getData(), in->data(), in->size()) == 0;
    Bytes unpacked(in->size());
    uLongf length = unpacked.size();
    const bool theirs = uncompress(unpacked.data(), &length, zfull->data(), zfull->size()) == Z_OK &&
                        length == in->size() && unpacked == *in;
    const bool bothBack = ours && theirs;
    benchmark::RegisterBenchmark(read.c_str(), [chunk, bothBack](benchmark::State& s) {
      if (!bothBack) return s.SkipWithError("a chunk does not give its bytes back");
      CDataReader r;
      for (auto _ : s) r.getLZ(chunk->data(), (int)chunk->size());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(zu.c_str(), [in, zfull, bothBack](benchmark::State& s) {
      if (!bothBack) return s.SkipWithError("a chunk does not give its bytes back");
      for (auto _ : s) {
        unsigned char* out = new unsigned char[in->size()];
        uLongf length = in->size();
        uncompress(out, &length, zfull->data(), zfull->size());
        delete[] out;
      }
    })->Unit(benchmark::kMillisecond);
    if (!ours || !theirs) {
      fprintf(stderr, "compression_bench: the %s chunk of %s does not give its bytes back; pairs left out\n",
              ours ? "zlib" : "container", n.c_str());
      continue;
    }
    AddPair("chunk write " + n + " vs compress", write, zc, 1.1);
    AddPair("chunk read " + n + " vs uncompress", read, zu, 1.1);
  }
}

const BenchSetup setup(Register);

}  // namespace
