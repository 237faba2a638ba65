// The spray tool's own undo: per texture slot and layer, the image as it was
// when painting began and the rectangles painted since, each with the pixels
// it held when taken; undoing rebuilds the image without the last ones and
// refreshes only the area that changed. The painting feeds the stores.
#pragma once

enum { SPRAY_SLOTS = 448, SPRAY_MARGIN = 10, SPRAY_SNAPSHOTS = 1024 };

// One stroke: the rectangle (x, y, w, rows) and its pixels after the stroke,
// rows of w pixels. Nodes are made with new and pixels with malloc; the store
// owns both.
struct SprayStroke {
  int skip;  // 0: pasted back when rebuilding
  int x, y;
  int w, rows;
  unsigned char* pixels;
  SprayStroke* next;
  SprayStroke* prev;
};

// One store. slot -1: not in use. bytesPerPixel 1: the slot's bump map, 4: its
// texture (RGBA). base (malloc) is width x height x bytesPerPixel bytes.
class undo_spray_mgr {
 public:
  int slot = -1;
  unsigned char* base = nullptr;
  int width = 0, height = 0;
  SprayStroke* first = nullptr;
  SprayStroke* last = nullptr;
  SprayStroke* cursor = nullptr;
  int count = 0;
  int current = -1;
  int bytesPerPixel = -1;
  // The rectangle painted since the last snapshot; empty: (width, height, 0, 0).
  int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = 0, dirtyY1 = 0;
  // The dirty area at the last throttled call; -1 after a snapshot.
  float lastArea = -1.0f;

  // First use for slot `index`: a copy of the image (width x height x bytes, 4
  // a texture, 1 a bump map) becomes the base, no snapshot, the dirty
  // rectangle empty. False (the store stays unused) without an image or memory.
  bool start(int index, const char* pixels, int width, int height, int bytes);
  // Before a brush stamp over (x, y, w, h): the dirty rectangle grows; once it
  // has more than tripled since the last call that recorded it, a snapshot of
  // the image as it is (returns -1), else the area (recorded when none was).
  float save(int x, int y, int w, int h, char* pixels, int width, int height, int bytes);
  // Before a flood fill: the dirty rectangle grows and a snapshot is taken.
  void saveinstant(int x, int y, int w, int h, char* pixels, int width, int height, int bytes);
  // At the end of a painting frame: a snapshot of the dirty rectangle as the
  // frame left it, when anything was painted; the store then belongs to slot.
  void actual(int slot, char* pixels, int width, int height, int bytes);

  // Undoes the last n strokes.
  void undo(int n);
  // Rebuilds the slot's pixels without the last n strokes and refreshes the
  // changed rectangle, widened by SPRAY_MARGIN and clipped to the image.
  void apply(int n);
  // Releases the base image and every stroke: the store is no longer in use
  // (no area recorded).
  void release();
};

// Per texture slot: the texture store, then the bump store.
extern undo_spray_mgr undo_manager[SPRAY_SLOTS][2];

// Releases every store of both layers.
void FreeSprayUndo();
