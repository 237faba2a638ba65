// The object clipboard on one added object of 100,000 faces with two 1024 x 1024
// textures: Copy beside zlib's compress and a table hex encoder on the same
// record bytes, and PasteAction beside the hex decoder and uncompress. Both
// sides hand their text to the clipboard (copy) or end with the record's bytes
// (paste); ours also builds the record and the pasted object with its textures.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/tabs/clipboard.h"
#include "editor/text/clipboard.h"
#include "foundation/datacontainer.h"
#include "image/png.h"
#include "render/textureslot.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

void EmptyScene() {
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
}

// 250 x 200 quads: 100,000 faces, the two textures in alternate rows.
CObject3D* Strip() {
  CObject3D* o = new CObject3D;
  const int w = 250, h = 200, row = w + 1;
  o->Init(row * (h + 1), 2 * w * h);
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) {
      CVertex& v = o->Vertices[j * row + i];
      v.Stok.Init((float)i, 0.01f * (float)((i * 7 + j * 3) % 11), (float)j);
      v.Map.Init((float)i / w, (float)j / h);
    }
  int f = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int a = j * row + i;
      const short t = (short)(1 + (j & 1));
      o->Faces[f].Init(a, a + 1, a + row);
      o->Faces[f++].nT = t;
      o->Faces[f].Init(a + 1, a + row + 1, a + row);
      o->Faces[f++].nT = t;
    }
  o->SetFaces();
  strcpy(o->Name, "strip");
  return o;
}

void Setup() {
  EmptyScene();
  SceneSlotsBind(&Scene);
  Scene.Added[0] = Strip();
  Scene.nbAdded = 1;
  std::vector<char> rgba(1024 * 1024 * 4);
  for (int s = 1; s <= 2; ++s) {
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = (char)((i * 13 + s * 7 + (i >> 12)) & 0xFF);
    Scene.InitTexture(s, rgba.data(), 1024, 1024);
  }
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 0;
  Scene.Focus = 0;
}

std::string Clipboard() {
  char* t = GetClipBoard();
  std::string s = t ? t : "";
  free(t);
  return s;
}

// The record bytes inside a copy text, read once to feed the peer.
std::vector<unsigned char> RecordOf(const std::string& text) {
  std::vector<unsigned char> bytes;
  auto v = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  for (size_t i = 11; i + 1 < text.size() - 3; i += 2) bytes.push_back((unsigned char)(v(text[i]) << 4 | v(text[i + 1])));
  uLongf n = (uLongf)(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | (uLongf)bytes[7] << 24);
  std::vector<unsigned char> record(n);
  uncompress(record.data(), &n, bytes.data() + 8, bytes.size() - 8);
  return record;
}

struct Hex {
  char pairs[256][2];
  signed char values[256];
  Hex() {
    static const char d[] = "0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) pairs[i][0] = d[i >> 4], pairs[i][1] = d[i & 15];
    memset(values, -1, sizeof values);
    for (int i = 0; i < 16; ++i) values[(unsigned char)d[i]] = (signed char)i;
  }
};
const Hex hex;

void PeerCopy(const std::vector<unsigned char>& record) {
  uLongf n = compressBound(record.size());
  std::vector<unsigned char> z(8 + n);
  compress(z.data() + 8, &n, record.data(), record.size());
  const unsigned lengths[2] = {(unsigned)n, (unsigned)record.size()};
  for (int i = 0; i < 8; ++i) z[i] = (unsigned char)(lengths[i / 4] >> (8 * (i % 4)));
  std::string text(11 + 2 * (8 + n) + 3, 0);
  memcpy(&text[0], "VELMORACOPY", 11);
  char* d = &text[11];
  for (uLongf i = 0; i < 8 + n; ++i, d += 2) memcpy(d, hex.pairs[z[i]], 2);
  memcpy(d, "END", 3);
  SetClipBoard(text.c_str());
}

// The record's bytes in a fresh buffer left uninitialised before inflating, as
// the clipboard's own reader has it.
struct PeerRecord {
  std::unique_ptr<unsigned char[]> bytes;
  uLongf size = 0;
};

PeerRecord PeerPaste(const std::string& text) {
  const size_t digits = text.size() - 14;
  std::vector<unsigned char> bytes(digits / 2);
  const char* s = text.data() + 11;
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = (unsigned char)(hex.values[(unsigned char)s[2 * i]] << 4 | hex.values[(unsigned char)s[2 * i + 1]]);
  PeerRecord record;
  record.size = (uLongf)(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | (uLongf)bytes[7] << 24);
  record.bytes.reset(new unsigned char[record.size + 1]);
  uncompress(record.bytes.get(), &record.size, bytes.data() + 8, bytes.size() - 8);
  record.bytes[record.size] = 0;
  return record;
}

// The record as the clipboard's own decoding gives it.
std::vector<unsigned char> OurRecord(const std::string& text) {
  std::vector<unsigned char> bytes;
  for (size_t i = 11; i + 1 < text.size() - 3; i += 2)
    bytes.push_back((unsigned char)(getCOPYPASTE(text[i]) << 4 | getCOPYPASTE(text[i + 1])));
  CDataReader reader;
  if (!uncompressZLIB(&reader, (const char*)bytes.data(), (int)bytes.size())) return {};
  return std::vector<unsigned char>(reader.bytes, reader.bytes + reader.byteCount);
}

// The pasted object (slot 1) and its two textures (slots 3 and 4) against the
// copied ones: the same vertices and faces, the object moved by the creation
// point, the same texels and a PNG copy.
bool PasteMatches() {
  if (Scene.nbAdded != 2) return false;
  const CObject3D* a = Scene.Added[0];
  const CObject3D* b = Scene.Added[1];
  if (b->nVertices != a->nVertices || b->nFaces != a->nFaces) return false;
  const CVector moved = b->Coo - (a->Coo + POZWORLD);
  if (moved.x != 0 || moved.y != 0 || moved.z != 0) return false;
  for (int i = 0; i < a->nVertices; ++i) {
    const CVector d = b->Vertices[i].Stok - a->Vertices[i].Stok;
    if (d.x != 0 || d.y != 0 || d.z != 0 || b->Vertices[i].Map.x != a->Vertices[i].Map.x) return false;
  }
  for (int f = 0; f < a->nFaces; ++f)
    if (b->Faces[f].v0 != a->Faces[f].v0 || b->Faces[f].v2 != a->Faces[f].v2 || b->Faces[f].nT != a->Faces[f].nT + 2)
      return false;
  for (int s = 1; s <= 2; ++s) {
    const TextureSlot& from = Scene.Textures[s];
    const TextureSlot& to = Scene.Textures[s + 2];
    if (!to.Present || !to.Packed || to.Width != 1024 || to.Height != 1024) return false;
    for (size_t i = 0; i < (size_t)1024 * 1024 * 4; ++i)
      if (i % 4 != 3 && from.Pixels[i] != to.Pixels[i]) return false;
  }
  return true;
}

// The pasted object and its two textures released, the scene as Setup left it.
void DropPaste() {
  for (int i = 1; i < Scene.nbAdded; ++i) {
    Scene.Added[i]->Free();
    delete Scene.Added[i];
    Scene.Added[i] = nullptr;
  }
  Scene.nbAdded = 1;
  Scene.Focus = 0;
  TOGGLE_ADDED = 1;
  for (int s = 3; s < 448; ++s) Scene.EraseTexture(s), Scene.EraseBump(s);
}

void Register() {
  benchmark::RegisterBenchmark("clipboard_copy/100k_faces_2x1024", [](benchmark::State& s) {
    Setup();
    Copy();
    const std::string ours = Clipboard();
    PeerCopy(RecordOf(ours));
    if (Clipboard() != ours) s.SkipWithError("texts differ");
    for (auto _ : s) Copy();
    s.counters["text_MB"] = (double)ours.size() / 1048576.0;
    EmptyScene();
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("compress_hex/100k_faces_2x1024", [](benchmark::State& s) {
    Setup();
    Copy();
    const std::vector<unsigned char> record = RecordOf(Clipboard());
    for (auto _ : s) PeerCopy(record);
    EmptyScene();
  })->Unit(benchmark::kMillisecond);
  AddPair("Clipboard Copy (record, zlib, digits) vs zlib compress + table hex encoder", "clipboard_copy/100k_faces_2x1024",
          "compress_hex/100k_faces_2x1024", 1.3);

  benchmark::RegisterBenchmark("clipboard_paste/100k_faces_2x1024", [](benchmark::State& s) {
    Setup();
    Copy();
    const std::string text = Clipboard();
    if (OurRecord(text) != RecordOf(text)) s.SkipWithError("records differ");
    PasteAction(text.c_str());
    if (!PasteMatches()) s.SkipWithError("paste incomplete");
    DropPaste();
    for (auto _ : s) {
      PasteAction(text.c_str());
      s.PauseTiming();
      DropPaste();
      s.ResumeTiming();
    }
    EmptyScene();
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("hex_uncompress/100k_faces_2x1024", [](benchmark::State& s) {
    Setup();
    Copy();
    const std::string text = Clipboard();
    const PeerRecord peer = PeerPaste(text);
    const std::vector<unsigned char> record = RecordOf(text);
    if (peer.size != record.size() || memcmp(peer.bytes.get(), record.data(), record.size()) != 0)
      s.SkipWithError("records differ");
    for (auto _ : s) benchmark::DoNotOptimize(PeerPaste(text));
    EmptyScene();
  })->Unit(benchmark::kMillisecond);
  // Not a pair: the share of the paste that the PNG copies of its two textures
  // take (LoadTextureIM makes them at once, as the editor runs by default).
  benchmark::RegisterBenchmark("of_which_png_copies/2x1024", [](benchmark::State& s) {
    Setup();
    const int capacity = PngBlockCapacity(1024, 1024, 4);
    std::vector<char> block(capacity);
    for (auto _ : s)
      for (int slot = 1; slot <= 2; ++slot) {
        const TextureSlot& t = Scene.Textures[slot];
        IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, t.HasAlpha, 0};
        int length = 0;
        (t.HasAlpha ? COMPRESS_PNG_ALPHA : COMPRESS_PNG)(&image, 2, block.data(), capacity, &length);
        benchmark::DoNotOptimize(length);
      }
    EmptyScene();
  })->Unit(benchmark::kMillisecond);
  AddPair("Clipboard PasteAction (object and textures) vs hex decoder + zlib uncompress",
          "clipboard_paste/100k_faces_2x1024", "hex_uncompress/100k_faces_2x1024", 1.3);
}

const BenchSetup setup(Register);

}  // namespace
