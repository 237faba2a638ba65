// Spray undo: the image rebuilt from the base and the strokes kept, the
// refreshed rectangle (the renderer's texture update, on the recording
// device), the clipping at the border, more strokes undone than held, and
// strokes or slots that do not fit the image.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "editor/core/undo/sprayundo.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "undo_fixture.h"

namespace {

const int kSlot = 3, kSide = 64;

class SprayUndo : public UndoTest {
 protected:
  static inline std::vector<int> marked;
  void SetUp() override {
    UndoTest::SetUp();
    marked.clear();
    AddNTHook = [](int slot) { marked.push_back(slot); };
    TextureSlot& t = Scene.Textures[kSlot];
    t.Width = t.Height = kSide;
    t.Pixels = (unsigned char*)calloc(kSide * kSide, 4);
    t.Present = 1;
    undo_spray_mgr& m = Store();
    m.slot = kSlot;
    m.bytesPerPixel = 4;
    m.width = m.height = kSide;
    m.base = (unsigned char*)calloc(kSide * kSide, 4);
    DuzodInstallRecording();
    std::vector<unsigned char> rgba(kSide * kSide * 4, 0);
    Render.CreateTexture(kSlot, kSide, kSide, (char*)rgba.data(), kSide, kSide, 0);
    DuzodClearLog();
  }
  void TearDown() override {
    Render.FreeTexture(kSlot);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    DuzodUninstallRecording();
    TextureSlot& t = Scene.Textures[kSlot];
    free(t.Pixels);
    t.Pixels = nullptr;
    t.Width = t.Height = 0;
    t.Present = 0;
    UndoTest::TearDown();  // the stores are released with the ring
  }
  static undo_spray_mgr& Store() { return undo_manager[kSlot][0]; }
  // A stroke painted into the slot and kept by the store.
  static void Paint(int x, int y, int w, int rows, unsigned char value) {
    undo_spray_mgr& m = Store();
    SprayStroke* s = new SprayStroke{0, x, y, w, rows, (unsigned char*)malloc((size_t)w * rows * 4), nullptr, m.last};
    memset(s->pixels, value, (size_t)w * rows * 4);
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < w; ++i)
        if (x + i >= 0 && x + i < kSide && y + j >= 0 && y + j < kSide)
          memset(Scene.Textures[kSlot].Pixels + ((y + j) * kSide + x + i) * 4, value, 4);
    if (m.last)
      m.last->next = s;
    else
      m.first = s;
    m.last = s;
    ++m.count;
    m.current = m.count - 1;
  }
  static int Pixel(int x, int y) { return Scene.Textures[kSlot].Pixels[(y * kSide + x) * 4]; }
  static std::vector<int> Refreshed() {
    const DuzodCall* c = DuzodFindCall("MTLUpdateTexture", 0);
    if (!c) return {};
    return {c->ints[1], c->ints[2], c->ints[3], c->ints[4]};
  }
};

TEST_F(SprayUndo, OneStrokeUndoneRefreshesItsRectangleWidened) {
  Paint(5, 5, 4, 4, 10);
  Paint(20, 20, 4, 4, 20);
  Paint(30, 40, 6, 3, 30);
  Store().undo(1);
  EXPECT_EQ(Pixel(6, 6), 10);
  EXPECT_EQ(Pixel(21, 21), 20);
  EXPECT_EQ(Pixel(31, 41), 0);
  // (30, 40) to (36, 43), 10 more on each side.
  EXPECT_EQ(Refreshed(), (std::vector<int>{20, 30, 26, 23}));
  EXPECT_EQ(DuzodCountCalls("MTLUpdateTexture"), 1);
  EXPECT_EQ(Store().count, 2);
  EXPECT_EQ(Store().current, -1);
  EXPECT_EQ(Store().last->x, 20);
  EXPECT_EQ(marked, (std::vector<int>{kSlot}));
}

TEST_F(SprayUndo, ABorderStrokeIsClipped) {
  Paint(0, 60, 8, 4, 40);
  Store().undo(1);
  // Left and top at 0 and 50; right and bottom at width - 1 and height - 1.
  EXPECT_EQ(Refreshed(), (std::vector<int>{0, 50, 18, 13}));
  EXPECT_EQ(Pixel(0, 63), 0);
  EXPECT_EQ(Store().count, 0);
  EXPECT_EQ(Store().first, nullptr);
}

TEST_F(SprayUndo, MoreStrokesThanHeldLeaveTheBase) {
  Paint(1, 1, 2, 2, 50);
  Paint(9, 9, 2, 2, 60);
  Store().undo(5);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) ASSERT_EQ(Pixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(Store().count, 0);
  EXPECT_EQ(Store().first, nullptr);
  EXPECT_EQ(Store().last, nullptr);
  EXPECT_EQ(Store().current, -1);
  Store().undo(1);  // nothing left: nothing refreshed, nothing marked
  EXPECT_EQ(DuzodCountCalls("MTLUpdateTexture"), 1);
  EXPECT_EQ(marked.size(), 1u);
}

TEST_F(SprayUndo, StrokesPastTheImageArePastedWithin) {
  Paint(-3, -2, 6, 5, 70);
  Paint(62, 61, 9, 9, 80);
  Paint(40, 40, 2, 2, 90);
  Store().undo(1);
  EXPECT_EQ(Pixel(0, 0), 70);
  EXPECT_EQ(Pixel(2, 2), 70);
  EXPECT_EQ(Pixel(63, 63), 80);
  EXPECT_EQ(Pixel(40, 40), 0);
}

TEST_F(SprayUndo, ASlotOfAnotherSizeIsLeftAlone) {
  Paint(5, 5, 4, 4, 10);
  Scene.Textures[kSlot].Width = 32;  // the slot was loaded again meanwhile
  Store().undo(1);
  Scene.Textures[kSlot].Width = kSide;
  EXPECT_EQ(Pixel(6, 6), 10);
  EXPECT_EQ(DuzodCountCalls("MTLUpdateTexture"), 0);
  EXPECT_EQ(Store().count, 0);  // the stroke is gone all the same
}

TEST_F(SprayUndo, TheBumpLayerRebuildsItsHeights) {
  TextureSlot& b = Scene.BumpMaps[kSlot];
  b.Width = b.Height = 16;
  b.Pixels = (unsigned char*)calloc(16 * 16, 1);
  undo_spray_mgr& m = undo_manager[kSlot][1];
  m.slot = kSlot;
  m.bytesPerPixel = 1;
  m.width = m.height = 16;
  m.base = (unsigned char*)calloc(16 * 16, 1);
  m.base[0] = 7;
  SprayStroke* s = new SprayStroke{0, 2, 2, 2, 2, (unsigned char*)malloc(4), nullptr, nullptr};
  memset(s->pixels, 99, 4);
  m.first = m.last = s;
  m.count = 1;
  memset(b.Pixels, 99, 16 * 16);
  m.undo(1);
  EXPECT_EQ(b.Pixels[0], 7);
  EXPECT_EQ(b.Pixels[2 * 16 + 2], 0);
  EXPECT_EQ(m.count, 0);
  free(b.Pixels);
  b.Pixels = nullptr;
  b.Width = b.Height = 0;
}

TEST_F(SprayUndo, FreeUndoReleasesEveryStore) {
  Paint(5, 5, 4, 4, 10);
  FreeUndo();
  EXPECT_EQ(Store().slot, -1);
  EXPECT_EQ(Store().base, nullptr);
  EXPECT_EQ(Store().count, 0);
  EXPECT_EQ(Store().bytesPerPixel, -1);
}

}  // namespace
