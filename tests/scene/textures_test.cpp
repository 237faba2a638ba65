// Texture and bump-map slots: storing (with the PNG copy read back through zlib
// by the PNG chunk layout), erasing, blanking, completing, backups, the status
// words of property keywords and the reduced copies.
#include <zlib.h>

#include <vector>

#include "scene_fixture.h"

using Slots = SceneTest;

static std::vector<unsigned char> Pattern(int w, int h, int seed) {
  std::vector<unsigned char> p(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<unsigned char>((i * 37 + seed * 11) & 255);
  return p;
}

static unsigned BigEndian(const unsigned char* p) {
  return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
}

// The pixels of a PNG stream of 8-bit RGBA rows, all filtered None: the IHDR
// fields checked and the IDAT data inflated with zlib; empty when malformed.
static std::vector<unsigned char> PngPixels(const unsigned char* png, int size, int w, int h) {
  static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (size < 8 || memcmp(png, signature, 8) != 0) return {};
  std::vector<unsigned char> idat;
  for (int at = 8; at + 12 <= size;) {
    unsigned len = BigEndian(png + at);
    const unsigned char* type = png + at + 4;
    const unsigned char* data = png + at + 8;
    if (at + 12 + static_cast<long>(len) > size) return {};
    if (memcmp(type, "IHDR", 4) == 0) {
      if (int(BigEndian(data)) != w || int(BigEndian(data + 4)) != h || data[8] != 8 || data[9] != 6) return {};
    } else if (memcmp(type, "IDAT", 4) == 0) {
      idat.insert(idat.end(), data, data + len);
    }
    at += 12 + len;
  }
  uLongf rows = static_cast<uLongf>(h) * (1 + 4 * w);
  std::vector<unsigned char> raw(rows);
  if (uncompress(raw.data(), &rows, idat.data(), idat.size()) != Z_OK || rows != raw.size()) return {};
  std::vector<unsigned char> pixels;
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = raw.data() + static_cast<size_t>(y) * (1 + 4 * w);
    if (row[0] != 0) return {};
    pixels.insert(pixels.end(), row + 1, row + 1 + 4 * w);
  }
  return pixels;
}

TEST_F(Slots, InitTextureKeepsPixelsAndAPngCopyOfThem) {
  std::vector<unsigned char> img = Pattern(7, 5, 1);
  q->InitTexture(3, reinterpret_cast<char*>(img.data()), 7, 5);
  const TextureSlot& t = q->Textures[3];
  ASSERT_EQ(t.Present, 1);
  EXPECT_EQ(memcmp(t.Pixels, img.data(), img.size()), 0);
  EXPECT_EQ(PngPixels(t.Packed, t.PackedSize, 7, 5), img);
  EXPECT_EQ(q->TextureUpdates[3].TextureChanged, 1);
  EXPECT_EQ(t.HasAlpha, 1);
  EXPECT_EQ(t.Opacity, 100);
}

TEST_F(Slots, InitTextureOnAPresentSlotReplacesTheImageAndKeepsItsStatus) {
  std::vector<unsigned char> a = Pattern(4, 4, 1), b = Pattern(2, 3, 2);
  q->InitTexture(5, reinterpret_cast<char*>(a.data()), 4, 4);
  TextureSlot& t = q->Textures[5];
  t.Reduced = static_cast<unsigned char*>(malloc(8));
  t.Status = 1;
  t.TextureKind = 7;
  t.FullOnRenderer = 0;
  t.GlowMode = 2;
  q->InitTexture(5, reinterpret_cast<char*>(b.data()), 2, 3);
  EXPECT_EQ(t.Width, 2);
  EXPECT_EQ(t.Height, 3);
  EXPECT_EQ(t.Reduced, nullptr);
  EXPECT_EQ(t.GlowMode, 0);
  EXPECT_EQ(t.Status, 1);
  EXPECT_EQ(t.TextureKind, 7);
  EXPECT_EQ(t.FullOnRenderer, 0);
  EXPECT_EQ(PngPixels(t.Packed, t.PackedSize, 2, 3), b);
}

TEST_F(Slots, EraseKeepsRawPixelsOnlyWhenTheSceneRetainsThem) {
  std::vector<unsigned char> img = Pattern(2, 2, 3);
  struct Row {
    int mode;
    bool kept;
  } rows[] = {{0, false}, {1, true}, {555, true}};
  for (const Row& r : rows) {
    q->RawTexturesMode = r.mode;
    q->InitTexture(8, reinterpret_cast<char*>(img.data()), 2, 2);
    unsigned char* pixels = q->Textures[8].Pixels;
    q->EraseTexture(8);
    EXPECT_EQ(q->Textures[8].Present, 0) << r.mode;
    EXPECT_EQ(q->Textures[8].Packed, nullptr) << r.mode;
    EXPECT_EQ(q->Textures[8].Pixels != nullptr, r.kept) << r.mode;
    if (r.kept) {
      EXPECT_EQ(q->Textures[8].Pixels, pixels);
      free(pixels);
      q->Textures[8].Pixels = nullptr;
    }
  }
}

TEST_F(Slots, EraseDropsTheBackupsOfTheOtherKindToo) {
  std::vector<unsigned char> img = Pattern(2, 2, 4);
  char heights[4] = {1, 2, 3, 4};
  q->InitTexture(2, reinterpret_cast<char*>(img.data()), 2, 2);
  q->InitBump(2, heights, 2, 2);
  q->SaveBackupTexture(2);
  ASSERT_EQ(q->BackupTextures[2].Present, 1);
  ASSERT_EQ(q->BackupBumpMaps[2].Present, 1);
  q->EraseBump(2);
  EXPECT_EQ(q->BackupTextures[2].Present, 0);
  EXPECT_EQ(q->BackupBumpMaps[2].Present, 0);
  q->SaveBackupTexture(2);
  ASSERT_EQ(q->BackupTextures[2].Present, 1);
  q->EraseTexture(2);
  EXPECT_EQ(q->BackupTextures[2].Present, 0);
}

TEST_F(Slots, CompleteBumpMapFillsOnlyTexturedSlotsWithoutOne) {
  std::vector<unsigned char> img = Pattern(2, 2, 5);
  char heights[4] = {9, 9, 9, 9};
  q->InitTexture(0, reinterpret_cast<char*>(img.data()), 2, 2);
  q->InitTexture(1, reinterpret_cast<char*>(img.data()), 2, 2);
  q->InitBump(1, heights, 2, 2);
  q->CompleteBumpMap();
  EXPECT_EQ(q->BumpMaps[0].Present, 1);
  EXPECT_EQ(q->BumpMaps[0].Width, 16);
  EXPECT_EQ(q->BumpMaps[0].Pixels[255], 0);
  EXPECT_EQ(q->BumpMaps[1].Width, 2);  // had one
  EXPECT_EQ(q->BumpMaps[2].Present, 0);  // no texture
  unsigned char* before = q->BumpMaps[0].Pixels;
  q->CompleteBumpMap();
  EXPECT_EQ(q->BumpMaps[0].Pixels, before);
}

TEST_F(Slots, BlankBumpMapLeavesAPresentSlotAlone) {
  q->BlankBumpMap(4, 3, 2);
  ASSERT_EQ(q->BumpMaps[4].Present, 1);
  EXPECT_EQ(q->BumpMaps[4].Width, 3);
  unsigned char* first = q->BumpMaps[4].Pixels;
  q->BlankBumpMap(4, 8, 8);
  EXPECT_EQ(q->BumpMaps[4].Pixels, first);
  EXPECT_EQ(q->BumpMaps[4].Width, 3);
}

TEST_F(Slots, BackupSurvivesANewImageAndIsMovedBackOnce) {
  std::vector<unsigned char> a = Pattern(4, 2, 6), b = Pattern(3, 3, 7);
  q->InitTexture(12, reinterpret_cast<char*>(a.data()), 4, 2);
  q->Textures[12].Opacity = 40;
  q->Textures[12].GlowMode = 3;
  int packedSize = q->Textures[12].PackedSize;
  q->SaveBackupTexture(12);
  q->InitTexture(12, reinterpret_cast<char*>(b.data()), 3, 3);
  q->LoadBackupTexture(12);
  const TextureSlot& t = q->Textures[12];
  EXPECT_EQ(t.Width, 4);
  EXPECT_EQ(t.Height, 2);
  EXPECT_EQ(t.Opacity, 40);
  EXPECT_EQ(t.GlowMode, 3);
  EXPECT_EQ(t.PackedSize, packedSize);
  EXPECT_EQ(memcmp(t.Pixels, a.data(), a.size()), 0);
  EXPECT_EQ(PngPixels(t.Packed, t.PackedSize, 4, 2), a);
  EXPECT_EQ(q->BackupTextures[12].Present, 0);
  EXPECT_EQ(q->BackupTextures[12].Pixels, nullptr);
  q->LoadBackupTexture(12);  // empty backup: nothing
  EXPECT_EQ(t.Width, 4);
}

TEST_F(Slots, RestoreIntoAFreeSlotChangesNothing) {
  std::vector<unsigned char> a = Pattern(2, 2, 8);
  q->InitTexture(13, reinterpret_cast<char*>(a.data()), 2, 2);
  q->SaveBackupTexture(13);
  q->EraseTexture(13);  // drops the backup as well
  q->BackupTextures[13].Present = 1;
  q->BackupTextures[13].Width = 99;
  q->LoadBackupTexture(13);
  EXPECT_EQ(q->Textures[13].Present, 0);
  EXPECT_NE(q->Textures[13].Width, 99);
  q->BackupTextures[13].Present = 0;
}

TEST_F(Slots, RestoredReducedSlotGetsANewReducedCopy) {
  std::vector<unsigned char> a = Pattern(1024, 2, 9);
  q->InitTexture(14, reinterpret_cast<char*>(a.data()), 1024, 2);
  q->Textures[14].Status = 1;
  q->SaveBackupTexture(14);
  q->LoadBackupTexture(14);
  const TextureSlot& t = q->Textures[14];
  ASSERT_NE(t.Reduced, nullptr);
  EXPECT_EQ(q->ReducedTextureSource[14], t.Pixels);
  EXPECT_EQ(memcmp(t.Reduced + 4 * 3, t.Pixels + 4 * 6, 4), 0);  // column 3 from column 6
}

TEST_F(Slots, StatusWordsFromPropertyKeywords) {
  struct Row {
    const char* text;
    int texture, bump;
  } rows[] = {
      {"TEXTURE AND BUMP COMPRESSED", 1, 1},
      {"TEXTURE BUMP COMPRESSED", 1, 1},
      {"TEXTURE COMPRESSED", 1, 0},
      {"BUMP COMPRESSED", 0, 1},
      {"NO PEEK", 2, 2},
      {"UNPEEKABLE\nTEXTURE COMPRESSED", 3, 2},
      {"NO POKE", 4, 4},
      {"NO PEEK\nUNPOKABLE", 6, 6},
      {"DRAWLAST", 0, 0},
  };
  for (const Row& r : rows) {
    memset(q->TextureStatus, 0, sizeof q->TextureStatus);
    memset(q->BumpStatus, 0, sizeof q->BumpStatus);
    CObject3D* o = MakeCube("o", 1, 20);
    o->AnimString = strdup(r.text);
    q->StatusIT(o);
    EXPECT_EQ(q->TextureStatus[20], r.texture) << r.text;
    EXPECT_EQ(q->BumpStatus[20], r.bump) << r.text;
    DeleteObject(o);
  }
}

TEST_F(Slots, StatusWordsOfTheFirstObjectStayAndBadIndicesAreSkipped) {
  CObject3D* a = MakeCube("a", 1, 30);
  CObject3D* b = MakeCube("b", 1, 30);
  a->AnimString = strdup("TEXTURE COMPRESSED");
  b->AnimString = strdup("NO PEEK");
  a->Faces[0].nT = -5;
  a->Faces[1].nT = 448;
  q->StatusIT(a);
  q->StatusIT(b);
  EXPECT_EQ(q->TextureStatus[30], 1);
  EXPECT_EQ(q->BumpStatus[30], 2);
  q->IgnoreTextureKeywords = 1;
  q->TextureStatus[30] = 0;
  q->StatusIT(a);
  EXPECT_EQ(q->TextureStatus[30], 0);
  DeleteObject(a);
  DeleteObject(b);
}

TEST_F(Slots, SlotNumbersOutsideTheTableAreRefused) {
  char pixels[16] = {};
  for (int slot : {-1, 448, 100000}) {
    q->InitTexture(slot, pixels, 2, 2);
    q->InitBump(slot, pixels, 2, 2);
    q->EraseTexture(slot);
    q->EraseBump(slot);
    q->BlankBumpMap(slot, 2, 2);
    q->SaveBackupTexture(slot);
    q->LoadBackupTexture(slot);
    q->FreeTexture(slot);
    q->FreeBackupTexture(slot);
  }
  q->InitTexture(0, pixels, 0, 2);  // no image of that size
  EXPECT_EQ(q->Textures[0].Present, 0);
}

TEST(ReducedCopies, NearestPixelsOfTheSource) {
  const int w = 2048, h = 1536;
  std::vector<unsigned char> img(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &img[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = x & 255, p[1] = x >> 8, p[2] = y & 255, p[3] = y >> 8;
    }
  unsigned char* r = QEL::StrechRGBATo512(img.data(), w, h);
  ASSERT_NE(r, nullptr);
  struct Row {
    int j, k;
  } rows[] = {{0, 0}, {0, 1}, {1, 2}, {2, 0}, {511, 511}, {100, 300}};
  for (const Row& c : rows) {
    const unsigned char* p = r + (static_cast<size_t>(c.j) * 512 + c.k) * 4;
    EXPECT_EQ(p[0] + 256 * p[1], 4 * c.k) << c.j << "," << c.k;  // columns 0, 4, 8 ...
    EXPECT_EQ(p[2] + 256 * p[3], 3 * c.j) << c.j << "," << c.k;  // rows 0, 3, 6 ...
  }
  free(r);
  unsigned char grey[4] = {1, 2, 3, 4};
  unsigned char* g = QEL::StrechGrayTo512(grey, 2, 2);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g[0], 1);
  EXPECT_EQ(g[256], 2);
  EXPECT_EQ(g[512 * 256], 3);
  free(g);
  EXPECT_EQ(QEL::StrechRGBATo512(img.data(), 0, 5), nullptr);
  EXPECT_EQ(QEL::StrechGrayTo512(grey, 4, -1), nullptr);
}
