// The spray tool's own undo: per texture slot and layer, the image as it was
// when painting began and the strokes since, each with the pixels it left;
// undoing rebuilds the image without the last strokes and refreshes only the
// area that changed.
#pragma once

enum { SPRAY_SLOTS = 448, SPRAY_MARGIN = 10 };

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

  // Undoes the last n strokes.
  void undo(int n);
  // Rebuilds the slot's pixels without the last n strokes and refreshes the
  // changed rectangle, widened by SPRAY_MARGIN and clipped to the image.
  void apply(int n);
  // Releases the base image and every stroke: the store is no longer in use.
  void release();
};

// Per texture slot: the texture store, then the bump store.
extern undo_spray_mgr undo_manager[SPRAY_SLOTS][2];

// Releases every store of both layers.
void FreeSprayUndo();
