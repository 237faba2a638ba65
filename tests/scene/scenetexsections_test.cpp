// Texture and bump-map sections of scene files: known entries written by a
// python script (PIL PNG files, opj_compress JPEG 2000 files, zlib height
// blocks), the writer's forms, re-saved streams, import offsets, reduced detail,
// damaged sections, our JPEG 2000 entries read by opj_decompress, and the
// underwater flag of play-time release.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "fixture.h"
#include "foundation/globals.h"  // SetQELTemporaryFile, MyFILEBuffer
#include "render/texture.h"
#include "scene/texturepool.h"
#include "scene_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Ints(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) {
    unsigned char p[4];
    memcpy(p, &x, 4);
    b.insert(b.end(), p, p + 4);
  }
  return b;
}

void PutInt(Bytes& b, size_t at, int v) { memcpy(&b[at], &v, 4); }
int GetInt(const Bytes& b, size_t at) {
  int v;
  memcpy(&v, &b[at], 4);
  return v;
}

// Offset of `what` in `b`, or -1.
long Find(const Bytes& b, const Bytes& what) {
  auto it = std::search(b.begin(), b.end(), what.begin(), what.end());
  return it == b.end() ? -1 : static_cast<long>(it - b.begin());
}

// The fixture script's pictures: red 10x, green 15y, blue xy, opaque; heights kx + 3y.
Bytes Gradient(int w, int h) {
  Bytes b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.insert(b.end(), {(unsigned char)(x * 10), (unsigned char)(y * 15), (unsigned char)(x * y), 255});
  return b;
}
Bytes Heights(int w, int h, int k) {
  Bytes b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.push_back((unsigned char)(x * k + y * 3));
  return b;
}

Bytes Repeat(const Bytes& pixel, int n) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.insert(b.end(), pixel.begin(), pixel.end());
  return b;
}

Bytes Of(const unsigned char* p, size_t n) { return p ? Bytes(p, p + n) : Bytes(); }
Bytes PixelsOf(const TextureSlot& t, int bpp) { return Of(t.Pixels, (size_t)t.Width * t.Height * bpp); }

// The image at `at` in a fixture: its length word is just before it.
Bytes StreamAt(const Bytes& file, size_t at) { return Bytes(file.begin() + at, file.begin() + at + GetInt(file, at - 4)); }

class TextureSections : public RenderedSceneTest {
 protected:
  TempDir dir;
  void TearDown() override {
    MyFILEBuffer = nullptr;
    q->ImportFlag = 0;
    q->DontLoadTextures = 0;
    q->GlowTextures = 0;
    RenderedSceneTest::TearDown();
  }
  // Loads the bytes as a scene file held in memory; true when it loaded.
  bool Load(Bytes& b, unsigned options = 0) {
    SetQELTemporaryFile(reinterpret_cast<char*>(b.data()), static_cast<int>(b.size()));
    q->Load("image.qel", options);
    EXPECT_EQ(MyFILEBuffer, nullptr);
    return q->LoadFailed == 0;
  }
  Bytes Save(int jpeg2000Form, int options = 0x1000) {
    const std::string path = dir.File("saved.qel");
    EXPECT_TRUE(q->Save(path.c_str(), false, jpeg2000Form, false, options)) << q->SaveErrorText;
    return ReadBytes(path);
  }
  CTextureAPI* Renderer(int n) { return api->textureContainer->get(n); }
  int PresentCount() {
    int n = 0;
    for (int s = 0; s < SCENE_SLOTS; ++s) n += q->Textures[s].Present + q->BumpMaps[s].Present;
    return n;
  }
  // A texture of flat pixels with its PNG copy, as the editor stores one.
  void Texture(int s, int w, int h, unsigned char value) {
    Bytes pixels((size_t)w * h * 4, value);
    q->InitTexture(s, reinterpret_cast<char*>(pixels.data()), w, h);
  }
};

// Loads that decode on the pool or the deferred threads: the suite name puts
// them in the ThreadSanitizer run.
class TextureSectionThreads : public TextureSections {};

TEST_F(TextureSectionThreads, PngFormLoadsDecodesAndUploads) {
  FillPrecalcColors();
  struct Row {
    const char* file;
    int kind0;  // version 1 carries no kind
    int glow;
  } rows[] = {{"scene/tex_png.qel", 1, 1}, {"scene/tex_png_v1.qel", 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    Bytes file = ReadFixture(r.file);
    ASSERT_FALSE(file.empty());
    q->GlowTextures = r.glow;
    ASSERT_TRUE(Load(file)) << q->LoadErrorText;
    const TextureSlot& t0 = q->Textures[0];
    ASSERT_EQ(t0.Present, 1);
    EXPECT_EQ(t0.TextureKind, r.kind0);
    EXPECT_EQ(t0.Width, 24);
    EXPECT_EQ(PixelsOf(t0, 4), Gradient(24, 16));
    const size_t png0 = r.kind0 ? 376 : 372;
    EXPECT_EQ(Of(t0.Packed, t0.PackedSize), StreamAt(file, png0));
    ASSERT_NE(Renderer(0), nullptr);
    EXPECT_EQ(Renderer(0)->width, 24);
    const TextureSlot& t5 = q->Textures[5];  // RGB with opacity 50
    ASSERT_NE(t5.Pixels, nullptr);
    EXPECT_EQ(t5.GlowMode, 2);
    EXPECT_EQ(PixelsOf(t5, 4), Repeat({200, 100, 50, 127}, 64));
    const TextureSlot& t7 = q->Textures[7];  // its own alpha
    EXPECT_EQ(t7.HasAlpha, 1);
    EXPECT_EQ(Of(t7.Pixels, 4), Bytes({10, 20, 30, 40}));
    for (int s : {0, 5, 7}) EXPECT_EQ(Renderer(s + 2048) != nullptr, r.glow == 1) << s;
    // Bump maps: 40 x 36 unpacked and uploaded, 16 x 16 dropped.
    const TextureSlot& b0 = q->BumpMaps[0];
    ASSERT_EQ(b0.Present, 1);
    EXPECT_EQ(PixelsOf(b0, 1), Heights(40, 36, 7));
    ASSERT_NE(Renderer(448), nullptr);
    EXPECT_EQ(Renderer(448)->height, 36);
    EXPECT_EQ(q->BumpMaps[5].Present, 0);
    EmptyScene(q);
    q->Renderer = api;
  }
}

TEST_F(TextureSections, Jpeg2000FormLoads) {
  Bytes file = ReadFixture("scene/tex_j2k.qel");
  ASSERT_TRUE(Load(file)) << q->LoadErrorText;
  const TextureSlot& t1 = q->Textures[1];
  EXPECT_EQ(t1.TextureKind, 2);
  EXPECT_EQ(t1.StoredFormat, 2);
  EXPECT_EQ(Of(t1.PackedJ2K, t1.PackedJ2KSize), StreamAt(file, 376));
  EXPECT_EQ(t1.Packed, nullptr);
  EXPECT_EQ(PixelsOf(t1, 4), Gradient(32, 32));  // lossless
  const TextureSlot& t2 = q->Textures[2];  // a PNG entry in the JPEG 2000 form
  EXPECT_EQ(t2.StoredFormat, 1);
  EXPECT_EQ(t2.PackedJ2K, nullptr);
  EXPECT_EQ(PixelsOf(t2, 4), Gradient(24, 16));
  EXPECT_EQ(q->Textures[4].Present, 0);  // zero length: empty
  EXPECT_EQ(PixelsOf(q->BumpMaps[1], 1), Heights(40, 40, 5));
  EXPECT_EQ(q->BumpMaps[2].Present, 0);  // 16 x 16: left out at read
  const TextureSlot& b4 = q->BumpMaps[4];  // decodes to 8 x 64: a flat 16 x 16 field
  ASSERT_EQ(b4.Present, 1);
  EXPECT_EQ(b4.Width, 16);
  EXPECT_EQ(PixelsOf(b4, 1), Bytes(256, 0));
}

TEST_F(TextureSections, RawFormLoadsAtOnceEvenWhenDeferred) {
  for (unsigned options : {0u, (unsigned)LOAD_DEFERRED}) {
    SCOPED_TRACE(options);
    Bytes file = ReadFixture("scene/tex_raw.qel");
    ASSERT_TRUE(Load(file, options)) << q->LoadErrorText;
    if (options) {
      q->StartDeferredTextures(LOAD_DEFERRED);  // raw slots have nothing to decode
      EXPECT_EQ(q->DeferredPending, 0);
    }
    const TextureSlot& t2 = q->Textures[2];
    EXPECT_EQ(t2.TextureKind, 1);
    EXPECT_EQ(t2.Width, 4);
    EXPECT_EQ(PixelsOf(t2, 4), Of(file.data() + 380, 32));
    EXPECT_NE(Renderer(2), nullptr);
    EXPECT_EQ(PixelsOf(q->Textures[6], 4), Of(file.data() + 380 + 32 + 20, 16));
    EXPECT_EQ(PixelsOf(q->BumpMaps[2], 1), Heights(40, 33, 11));
    EXPECT_NE(Renderer(448 + 2), nullptr);
    EXPECT_EQ(q->BumpMaps[6].Present, 0);  // 2 x 2: dropped by the worker
    EmptyScene(q);
    q->Renderer = api;
  }
}

TEST_F(TextureSectionThreads, DeferredDecodingTakesTheStreamsLater) {
  Bytes file = ReadFixture("scene/tex_png.qel");
  ASSERT_TRUE(Load(file, LOAD_DEFERRED)) << q->LoadErrorText;
  // The load queued the packed slots behind placeholders; a queued slot belongs
  // to its job until the main thread uploads it.
  EXPECT_EQ(q->DeferredPending, 1);
  EXPECT_NE(q->DeferredJobs[0].State.load(), -1);
  ASSERT_NE(Renderer(0), nullptr);
  EXPECT_EQ(Renderer(0)->width, 16);
  for (int i = 0; i < 100000 && q->ProcessDeferredTextures(); ++i) usleep(1000);
  EXPECT_EQ(q->DeferredJobs[0].State.load(), -1);
  EXPECT_EQ(Renderer(0)->width, 24);
  EXPECT_NE(q->Textures[0].Packed, nullptr);
  EXPECT_EQ(PixelsOf(q->Textures[0], 4), Gradient(24, 16));
  EXPECT_EQ(PixelsOf(q->BumpMaps[0], 1), Heights(40, 36, 7));
}

TEST_F(TextureSections, ResavedScenesWriteTheSameStreams) {
  for (const char* name : {"scene/tex_png.qel", "scene/tex_j2k.qel"}) {
    SCOPED_TRACE(name);
    Bytes file = ReadFixture(name);
    ASSERT_TRUE(Load(file)) << q->LoadErrorText;
    std::vector<Bytes> streams;
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      const TextureSlot* both[2] = {&q->Textures[s], &q->BumpMaps[s]};
      for (const TextureSlot* t : both) {
        if (t == &q->BumpMaps[s] && t->Width <= 31 && t->Height <= 31) continue;  // not written again
        if (t->Packed) streams.push_back(Of(t->Packed, t->PackedSize));
        if (t->PackedJ2K) streams.push_back(Of(t->PackedJ2K, t->PackedJ2KSize));
      }
    }
    EXPECT_EQ(streams.size(), strstr(name, "png") ? 4u : 3u);
    const bool j2k = strstr(name, "j2k") != nullptr;
    Bytes saved = Save(0);
    EXPECT_EQ(saved[324], j2k ? 1 : 0);  // a slot without a PNG copy asks for the JPEG 2000 form
    EXPECT_EQ(saved[352], 0);
    for (const Bytes& s : streams) {
      Bytes entry = Ints({(int)s.size()});
      entry.insert(entry.end(), s.begin(), s.end());
      EXPECT_GE(Find(file, entry), 0);
      EXPECT_GE(Find(saved, entry), 0) << s.size() << " bytes";
    }
    EmptyScene(q);
    q->Renderer = api;
    ASSERT_TRUE(Load(saved)) << q->LoadErrorText;
    if (j2k) {
      EXPECT_EQ(q->Textures[2].StoredFormat, 1);  // written from its PNG copy
      EXPECT_EQ(PixelsOf(q->Textures[1], 4), Gradient(32, 32));
      EXPECT_EQ(PixelsOf(q->BumpMaps[1], 1), Heights(40, 40, 5));
    } else {
      EXPECT_EQ(PixelsOf(q->Textures[0], 4), Gradient(24, 16));
      EXPECT_EQ(PixelsOf(q->BumpMaps[0], 1), Heights(40, 36, 7));
    }
    EmptyScene(q);
    q->Renderer = api;
  }
}

TEST_F(TextureSections, ImportPutsFileSlotsAboveTheScenesOwn) {
  Texture(9, 4, 4, 33);
  q->ImportFlag = 1;
  Bytes file = ReadFixture("scene/tex_png.qel");
  ASSERT_TRUE(Load(file)) << q->LoadErrorText;
  EXPECT_EQ(PixelsOf(q->Textures[9], 4), Bytes(64, 33));
  EXPECT_EQ(PixelsOf(q->Textures[10], 4), Gradient(24, 16));
  EXPECT_EQ(q->Textures[15].Opacity, 50);
  EXPECT_EQ(q->Textures[17].HasAlpha, 1);
  EXPECT_EQ(PixelsOf(q->BumpMaps[10], 1), Heights(40, 36, 7));
  EXPECT_EQ(q->Textures[0].Present, 0);

  // Slot 7 of the file would land past 447: refused, nothing appended.
  EmptyScene(q);
  q->Renderer = api;
  Texture(441, 4, 4, 33);
  const int before = PresentCount();
  EXPECT_FALSE(Load(file));
  EXPECT_NE(strstr(q->LoadErrorText, "texture section"), nullptr) << q->LoadErrorText;
  EXPECT_EQ(PresentCount(), before);
  EXPECT_EQ(PixelsOf(q->Textures[441], 4), Bytes(64, 33));
}

TEST_F(TextureSections, ReducedDetailOnlyAbove1024OnBothSides) {
  Texture(0, 2048, 2048, 90);
  Texture(1, 1024, 2048, 91);
  for (int s : {0, 1}) {  // objects whose keyword asks for reduced detail of their texture
    CObject3D* o = MakeCube("box", 1.0f, s);
    o->AnimString = strdup("TEXTURE COMPRESSED");
    AddAdded(o);
  }
  Bytes saved = Save(0);
  EmptyScene(q);
  q->Renderer = api;
  ASSERT_TRUE(Load(saved)) << q->LoadErrorText;
  ASSERT_EQ(q->TextureStatus[0], 1);
  const TextureSlot& big = q->Textures[0];
  EXPECT_EQ(big.Status & 1, 1);
  EXPECT_EQ(big.FullOnRenderer, 0);
  EXPECT_EQ(big.Width, 2048);
  EXPECT_EQ(PixelsOf(big, 4), Bytes((size_t)2048 * 2048 * 4, 90));  // the full pixels aside
  EXPECT_EQ(q->ReducedTextureSource[0], big.Pixels);
  ASSERT_NE(big.Reduced, nullptr);
  EXPECT_EQ(big.Reduced[4 * (512 * 512 - 1)], 90);
  EXPECT_NE(Renderer(0), nullptr);
  const TextureSlot& tall = q->Textures[1];
  EXPECT_EQ(tall.Status & 1, 0);
  EXPECT_EQ(tall.FullOnRenderer, 1);
  EXPECT_EQ(tall.Reduced, nullptr);
  EXPECT_NE(Renderer(1), nullptr);
}

TEST_F(TextureSections, WriterChoosesTheForm) {
  // No textures: no section.
  Bytes saved = Save(1);
  EXPECT_EQ(GetInt(saved, 276), 0);
  EXPECT_EQ(GetInt(saved, 288), 0);
  // A slot without any copy makes the whole section raw, whatever the JPEG 2000 switch says.
  Texture(0, 8, 8, 70);
  TextureSlot& t1 = q->Textures[1];
  t1.Present = 1;
  t1.Opacity = 100;
  t1.Width = t1.Height = 2;
  t1.Pixels = static_cast<unsigned char*>(malloc(16));
  for (int i = 0; i < 16; ++i) t1.Pixels[i] = (unsigned char)(i * 9);
  const Bytes raw1 = PixelsOf(t1, 4);
  saved = Save(1);
  EXPECT_EQ(GetInt(saved, 276), 2);
  EXPECT_EQ(GetInt(saved, 288), 2);  // flat bump maps were made for both
  EXPECT_EQ(saved[352], 1);
  EXPECT_EQ(saved[324], 0);
  EXPECT_EQ(q->BumpMaps[1].Width, 16);
  // Objects only: neither section.
  Bytes objects = Save(1, 0x1000 | 0x2);
  EXPECT_EQ(GetInt(objects, 276), 0);
  EXPECT_EQ(GetInt(objects, 288), 0);
  EmptyScene(q);
  q->Renderer = api;
  ASSERT_TRUE(Load(saved)) << q->LoadErrorText;
  EXPECT_EQ(PixelsOf(q->Textures[0], 4), Bytes(256, 70));
  EXPECT_EQ(PixelsOf(q->Textures[1], 4), raw1);
}

TEST_F(TextureSections, BumpMapWriterForms) {
  Texture(0, 8, 8, 70);
  Texture(1, 8, 8, 71);
  Bytes small = Heights(16, 16, 1), big = Heights(40, 40, 5);
  q->InitBump(0, reinterpret_cast<char*>(small.data()), 16, 16);
  q->InitBump(1, reinterpret_cast<char*>(big.data()), 40, 40);
  // Packed form: both stored (slot, width, height, form 1).
  Bytes packed = Save(0);
  EXPECT_GE(Find(packed, Ints({0, 16, 16, 1})), 0);
  EXPECT_GE(Find(packed, Ints({1, 40, 40, 1})), 0);
  // JPEG 2000 form: the 16 x 16 field is left out.
  Bytes j2k = Save(1);
  EXPECT_EQ(j2k[324], 1);
  EXPECT_LT(Find(j2k, Ints({0, 16, 16, 2})), 0);
  const long at = Find(j2k, Ints({1, 40, 40, 2}));
  ASSERT_GE(at, 0);
  EXPECT_GT(GetInt(j2k, at + 16), 0);
  // Raw heights when header int 320 is 0 (save option 0x20), read back as they are.
  Bytes heights = Save(0, 0x1000 | 0x20);
  EXPECT_EQ(GetInt(heights, 320), 0);
  EmptyScene(q);
  q->Renderer = api;
  ASSERT_TRUE(Load(heights)) << q->LoadErrorText;
  EXPECT_EQ(PixelsOf(q->BumpMaps[1], 1), big);
  EXPECT_EQ(PixelsOf(q->BumpMaps[0], 1), small);
  EmptyScene(q);
  q->Renderer = api;
  ASSERT_TRUE(Load(packed)) << q->LoadErrorText;
  EXPECT_EQ(PixelsOf(q->BumpMaps[1], 1), big);
  EXPECT_EQ(q->BumpMaps[0].Present, 0);  // stored, then dropped by the worker
  EmptyScene(q);
  q->Renderer = api;
  ASSERT_TRUE(Load(j2k)) << q->LoadErrorText;
  EXPECT_EQ(q->BumpMaps[1].Width, 40);  // lossy: the size only
  EXPECT_EQ(q->Textures[0].Width, 8);
}

TEST_F(TextureSections, OurJpeg2000EntriesDecodeWithOpenJpeg) {
  ASSERT_EQ(system("command -v opj_decompress >/dev/null 2>&1 && /usr/bin/python3 -c 'import PIL' 2>/dev/null"), 0)
      << "install libopenjp2-tools and python3-pil (tools/dev.sh does)";
  Bytes pixels = Gradient(40, 24);
  q->InitTexture(0, reinterpret_cast<char*>(pixels.data()), 40, 24);
  Bytes heights = Heights(40, 40, 5);
  q->InitBump(0, reinterpret_cast<char*>(heights.data()), 40, 40);
  const std::string mode = q->Textures[0].HasAlpha ? "RGBA" : "RGB";
  Bytes saved = Save(1);
  ASSERT_EQ(saved[324], 1);
  const std::string path = dir.File("j2k.qel");
  WriteBytes(path, saved);
  // The fixture script finds each JPEG 2000 file in the scene file and prints
  // what opj_decompress makes of it: "at OFFSET: N bytes, W x H, MODE".
  const std::string command =
      "/usr/bin/python3 " + FixturePath("make_scene_textures.py") + " check " + path + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> decoded;
  char line[256];
  while (fgets(line, sizeof line, p))
    if (const char* size = strstr(line, "bytes, ")) decoded.push_back(std::string(size + 7, strcspn(size + 7, "\n")));
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(decoded, (std::vector<std::string>{"40 x 24, " + mode, "40 x 40, L"}));
}

TEST_F(TextureSections, DamagedSectionsFillNoSlot) {
  const Bytes png = ReadFixture("scene/tex_png.qel");
  const Bytes raw = ReadFixture("scene/tex_raw.qel");
  const long bump = Find(png, Ints({0, 40, 36, 1}));
  ASSERT_GT(bump, 0);
  struct Row {
    const char* name;
    bool rawFile;
    long at;  // -1: cut the file at `value`
    int value;
    const char* section;
  } rows[] = {
      {"texture version 3", false, 276, 3, "texture section"},
      {"bump version 3", false, 288, 3, "bump-map section"},
      {"slot 448", false, 360, 448, "texture section"},
      {"slot -3", false, 360, -3, "texture section"},
      {"stored form 3", false, 364, 3 << 16, "texture section"},
      {"negative length", false, 372, -1, "texture section"},
      {"length past the end", false, 372, 1 << 30, "texture section"},
      {"cut in a PNG", false, -1, 400, "texture section"},
      {"bump slot 448", false, bump, 448, "bump-map section"},
      {"bump too large for its data", false, bump + 4, 60000, "bump-map section"},
      {"negative bump size", false, bump + 8, -36, "bump-map section"},
      {"bump form 7", false, bump + 12, 7, "bump-map section"},
      {"bump length past the end", false, bump + 16, 1 << 20, "bump-map section"},
      {"raw width", true, 372, 100000, "texture section"},
      {"raw end mark -2", true, 360 + 20 + 32 + 20 + 16, -2, "texture section"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bytes b = r.rawFile ? raw : png;
    if (r.at < 0)
      b.resize(r.value);
    else
      PutInt(b, r.at, r.value);
    EXPECT_FALSE(Load(b));
    EXPECT_NE(strstr(q->LoadErrorText, r.section), nullptr) << q->LoadErrorText;
    EXPECT_EQ(PresentCount(), 0);
    EXPECT_EQ(Renderer(0), nullptr);
  }
}

// A file whose texture section is good but whose bump maps are damaged leaves
// the slots, and the renderer's images, of the scene loaded before.
TEST_F(TextureSections, DamagedFileKeepsTheScenesSlots) {
  Bytes raw = ReadFixture("scene/tex_raw.qel");
  ASSERT_TRUE(Load(raw)) << q->LoadErrorText;
  const Bytes pixels = PixelsOf(q->Textures[2], 4);
  Bytes png = ReadFixture("scene/tex_png.qel");
  const long bump = Find(png, Ints({0, 40, 36, 1}));
  ASSERT_GT(bump, 0);
  PutInt(png, bump + 16, 1 << 20);  // its length past the end
  EXPECT_FALSE(Load(png));
  EXPECT_NE(strstr(q->LoadErrorText, "bump-map section"), nullptr) << q->LoadErrorText;
  EXPECT_EQ(q->Textures[0].Present, 0);
  EXPECT_EQ(q->Textures[2].Width, 4);
  EXPECT_EQ(PixelsOf(q->Textures[2], 4), pixels);
  EXPECT_EQ(q->BumpMaps[2].Present, 1);
  EXPECT_EQ(Renderer(0), nullptr);
  ASSERT_NE(Renderer(2), nullptr);
  EXPECT_EQ(Renderer(2)->width, 4);
  EXPECT_NE(Renderer(448 + 2), nullptr);
}

TEST_F(TextureSections, DroppedOrNotLoaded) {
  Bytes png = ReadFixture("scene/tex_png.qel");
  ASSERT_TRUE(Load(png, LOAD_NOT_DEFERRED)) << q->LoadErrorText;  // read and dropped
  EXPECT_EQ(PresentCount(), 0);
  q->DontLoadTextures = 1;
  ASSERT_TRUE(Load(png)) << q->LoadErrorText;
  EXPECT_EQ(PresentCount(), 0);
  Bytes raw = ReadFixture("scene/tex_raw.qel");  // raw entries load all the same
  ASSERT_TRUE(Load(raw)) << q->LoadErrorText;
  EXPECT_EQ(q->Textures[2].Width, 4);
  EXPECT_EQ(q->BumpMaps[2].Present, 1);
}

TEST_F(TextureSections, UnderwaterFlagFromTheName) {
  const int lake = AddWorld(MakeCube("Lake UNDERWATER 2", 1.0f));
  const int dry = AddWorld(MakeCube("Lake", 1.0f));
  q->World[dry]->Underwater = 1;
  q->FreeRessourcesForRealtimeExceptRawTexture();
  EXPECT_EQ(q->World[lake]->Underwater, 1);
  EXPECT_EQ(q->World[dry]->Underwater, 0);
}

}  // namespace
