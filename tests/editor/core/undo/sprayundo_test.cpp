// Spray undo: the image rebuilt from the base and the strokes kept, the
// refreshed rectangle (the renderer's texture update, on the recording
// device), the clipping at the border, more strokes undone than held, and
// strokes or slots that do not fit the image.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "editor/state/sprayundo.h"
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

// The painting's feeds: a store started on the slot's image, throttled and
// instant snapshots, the frame's snapshot, the cap and the empty snapshots.
TEST_F(SprayUndo, ASingleClickIsOneSnapshotAndOneUndoGivesTheBase) {
  undo_spray_mgr& m = Store();
  TextureSlot& t = Scene.Textures[kSlot];
  memset(t.Pixels, 5, kSide * kSide * 4);
  ASSERT_TRUE(m.start(kSlot, (char*)t.Pixels, kSide, kSide, 4));
  EXPECT_FLOAT_EQ(m.save(10, 10, 4, 4, (char*)t.Pixels, kSide, kSide, 4), 16.0f);
  EXPECT_EQ(m.count, 0);  // the first call records the area only
  for (int y = 10; y < 14; ++y) memset(t.Pixels + (y * kSide + 10) * 4, 77, 16);
  m.actual(kSlot, (char*)t.Pixels, kSide, kSide, 4);
  ASSERT_EQ(m.count, 1);
  EXPECT_EQ(m.last->x, 10);
  EXPECT_EQ(m.last->w, 4);
  EXPECT_EQ(m.last->pixels[0], 77);
  m.actual(kSlot, (char*)t.Pixels, kSide, kSide, 4);  // nothing painted since
  EXPECT_EQ(m.count, 1);
  m.undo(1);
  EXPECT_EQ(Pixel(11, 11), 5);
  EXPECT_EQ(m.count, 0);
}

TEST_F(SprayUndo, ADragSnapshotsOnceItsAreaMoreThanTriples) {
  undo_spray_mgr& m = Store();
  char* image = (char*)Scene.Textures[kSlot].Pixels;
  ASSERT_TRUE(m.start(kSlot, image, kSide, kSide, 4));
  const struct {
    int x, y, w, h;
    float result;
    int count;
  } steps[] = {
      {10, 10, 4, 4, 16, 0},  // recorded
      {11, 11, 4, 4, 25, 0},  // 5 x 5: not past 3 x 16
      {10, 10, 8, 8, -1, 1},  // 8 x 8 = 64 > 48: a snapshot
      {10, 10, 2, 2, 4, 1},   // the dirty rectangle starts again, the area recorded anew
  };
  for (const auto& s : steps) {
    EXPECT_FLOAT_EQ(m.save(s.x, s.y, s.w, s.h, image, kSide, kSide, 4), s.result) << s.w;
    EXPECT_EQ(m.count, s.count) << s.w;
  }
}

// A store started again begins as a new one: the area its earlier use recorded
// does not make the first stamp of the new use a snapshot.
TEST_F(SprayUndo, AStoreStartedAgainRecordsItsFirstAreaAnew) {
  undo_spray_mgr& m = Store();
  char* image = (char*)Scene.Textures[kSlot].Pixels;
  ASSERT_TRUE(m.start(kSlot, image, kSide, kSide, 4));
  EXPECT_FLOAT_EQ(m.save(10, 10, 2, 2, image, kSide, kSide, 4), 4.0f);
  ASSERT_TRUE(m.start(kSlot, image, kSide, kSide, 4));
  EXPECT_FLOAT_EQ(m.save(10, 10, 4, 4, image, kSide, kSide, 4), 16.0f);
  EXPECT_EQ(m.count, 0);
}

TEST_F(SprayUndo, SnapshotsStopAt1024AndOutsideOnesAreEmptyButCount) {
  undo_spray_mgr& m = Store();
  char* image = (char*)Scene.Textures[kSlot].Pixels;
  ASSERT_TRUE(m.start(kSlot, image, kSide, kSide, 4));
  m.saveinstant(100, 100, 4, 4, image, kSide, kSide, 4);  // wholly outside
  ASSERT_EQ(m.count, 1);
  EXPECT_EQ(m.last->skip, 1);
  EXPECT_EQ(m.last->pixels, nullptr);
  m.saveinstant(-3, 62, 6, 6, image, kSide, kSide, 4);  // clipped to (0, 62)-(3, 64)
  EXPECT_EQ((std::vector<int>{m.last->x, m.last->y, m.last->w, m.last->rows}), (std::vector<int>{0, 62, 3, 2}));
  for (int i = 2; i < SPRAY_SNAPSHOTS + 1; ++i) m.saveinstant(i % 60, 0, 1, 1, image, kSide, kSide, 4);
  EXPECT_EQ(m.count, SPRAY_SNAPSHOTS);
  EXPECT_EQ(m.first->x, 0);  // the empty first one went
  EXPECT_EQ(m.first->rows, 2);
  int n = 0;
  for (SprayStroke* s = m.first; s; s = s->next) ++n;
  EXPECT_EQ(n, SPRAY_SNAPSHOTS);
  // A store never painted: nothing.
  undo_spray_mgr& unused = undo_manager[kSlot + 1][0];
  unused.undo(1);
  EXPECT_EQ(DuzodCountCalls("MTLUpdateTexture"), 0);
  EXPECT_FALSE(unused.start(kSlot + 1, nullptr, kSide, kSide, 4));
  EXPECT_EQ(unused.slot, -1);
}

}  // namespace
