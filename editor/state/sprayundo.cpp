// Spray undo: rebuilding a slot's image from its base image and the strokes
// kept, and the refresh of the changed rectangle.
#include "editor/state/sprayundo.h"

#include <stdlib.h>  // Required for: malloc, free
#include <string.h>  // Required for: memcpy

#include "editor/state/hooks_undo.h"  // Required for: AddNTHook
#include "render/api.h"               // Required for: Render
#include "scene/qel.h"                // Required for: Scene

undo_spray_mgr undo_manager[SPRAY_SLOTS][2];

static int Min(int a, int b) { return a < b ? a : b; }
static int Max(int a, int b) { return a > b ? a : b; }

// Frees every stroke of the store: the list empty, no current stroke.
static void FreeStrokes(undo_spray_mgr& m) {
  for (SprayStroke* s = m.first; s;) {
    SprayStroke* next = s->next;
    free(s->pixels);
    delete s;
    s = next;
  }
  m.first = m.last = m.cursor = nullptr;
  m.count = 0;
  m.current = -1;
}

// The dirty rectangle grown by (x, y, w, h).
static void Widen(undo_spray_mgr& m, int x, int y, int w, int h) {
  m.dirtyX0 = Min(m.dirtyX0, x);
  m.dirtyY0 = Min(m.dirtyY0, y);
  m.dirtyX1 = (int)Max(m.dirtyX1, (int)Min((long long)x + w, 0x7fffffff));
  m.dirtyY1 = (int)Max(m.dirtyY1, (int)Min((long long)y + h, 0x7fffffff));
}

// A new snapshot at the end of the list: the dirty rectangle clipped to the
// image and its pixels, or an empty one (it still counts) when nothing of it
// lies inside or the image is not the store's; then the oldest snapshot past
// SPRAY_SNAPSHOTS goes, and the dirty rectangle is empty again.
static void Snapshot(undo_spray_mgr& m, const char* pixels, int width, int height, int bytes) {
  m.current = -1;
  SprayStroke* s = new SprayStroke{1, 0, 0, 0, 0, nullptr, nullptr, m.last};
  if (m.last)
    m.last->next = s;
  else
    m.first = s;
  m.last = s;
  ++m.count;
  const int x0 = Max(m.dirtyX0, 0), x1 = Min(m.dirtyX1, m.width);
  const int y0 = Max(m.dirtyY0, 0), y1 = Min(m.dirtyY1, m.height);
  const bool same = pixels && width == m.width && height == m.height && bytes == m.bytesPerPixel;
  if (same && x0 < x1 && y0 < y1) {
    const size_t bpp = (size_t)bytes, w = (size_t)(x1 - x0);
    s->pixels = (unsigned char*)malloc(w * (size_t)(y1 - y0) * bpp);
    if (s->pixels) {
      for (int j = y0; j < y1; ++j)
        memcpy(s->pixels + (size_t)(j - y0) * w * bpp, pixels + ((size_t)j * (size_t)width + (size_t)x0) * bpp,
               w * bpp);
      *s = SprayStroke{0, x0, y0, x1 - x0, y1 - y0, s->pixels, nullptr, s->prev};
    }
  }
  if (m.count > SPRAY_SNAPSHOTS) {
    SprayStroke* old = m.first;
    m.first = old->next;
    if (m.first)
      m.first->prev = nullptr;
    else
      m.last = nullptr;
    free(old->pixels);
    delete old;
    --m.count;
  }
  m.dirtyX0 = m.width;
  m.dirtyY0 = m.height;
  m.dirtyX1 = m.dirtyY1 = 0;
}

bool undo_spray_mgr::start(int index, const char* pixels, int w, int h, int bytes) {
  if (index < 0 || index >= SPRAY_SLOTS || !pixels || w < 1 || h < 1 || (bytes != 1 && bytes != 4)) return false;
  const size_t size = (size_t)w * (size_t)h * (size_t)bytes;
  unsigned char* copy = (unsigned char*)malloc(size);
  if (!copy) return false;
  memcpy(copy, pixels, size);
  release();
  slot = index;
  base = copy;
  width = w;
  height = h;
  bytesPerPixel = bytes;
  dirtyX0 = w;
  dirtyY0 = h;
  dirtyX1 = dirtyY1 = 0;
  return true;
}

float undo_spray_mgr::save(int x, int y, int w, int h, char* pixels, int width_, int height_, int bytes) {
  Widen(*this, x, y, w, h);
  const float area = (float)((long long)dirtyX1 - dirtyX0) * (float)((long long)dirtyY1 - dirtyY0);
  if (lastArea >= 0 && area > 3 * lastArea) {
    Snapshot(*this, pixels, width_, height_, bytes);
    lastArea = -1;
    return -1;
  }
  if (lastArea < 0) lastArea = area;
  return area;
}

void undo_spray_mgr::saveinstant(int x, int y, int w, int h, char* pixels, int width_, int height_, int bytes) {
  Widen(*this, x, y, w, h);
  Snapshot(*this, pixels, width_, height_, bytes);
}

void undo_spray_mgr::actual(int index, char* pixels, int width_, int height_, int bytes) {
  if (dirtyX0 >= dirtyX1 || dirtyY0 >= dirtyY1) return;
  Snapshot(*this, pixels, width_, height_, bytes);
  slot = index;
}

void undo_spray_mgr::release() {
  free(base);
  base = nullptr;
  FreeStrokes(*this);
  bytesPerPixel = -1;
  slot = -1;
  width = height = 0;
  lastArea = -1;  // a later start records its first area anew
}

void undo_spray_mgr::apply(int n) {
  if (slot < 0 || slot >= SPRAY_SLOTS || !base || width < 1 || height < 1) return;
  if (bytesPerPixel != 1 && bytesPerPixel != 4) return;
  const TextureSlot& t = bytesPerPixel == 1 ? Scene.BumpMaps[slot] : Scene.Textures[slot];
  // The slot must still hold the image the store was started on.
  if (!t.Pixels || t.Width != width || t.Height != height) return;
  const size_t bpp = (size_t)bytesPerPixel, row = (size_t)width * bpp;
  unsigned char* dst = t.Pixels;
  memcpy(dst, base, row * (size_t)height);
  int minX = width, minY = height, maxX = 0, maxY = 0;
  int i = 0;
  for (cursor = first; cursor; cursor = cursor->next, ++i) {
    const SprayStroke& s = *cursor;
    if (i < count - n) {
      if (s.skip != 0 || !s.pixels || s.w < 1 || s.rows < 1) continue;
      // Pasted within the image only; the stroke's own rows are w pixels long.
      const int x0 = Max(s.x, 0), x1 = Min((int)Min((long long)s.x + s.w, width), width);
      for (int j = 0; j < s.rows; ++j) {
        const long long yy = (long long)s.y + j;
        if (yy < 0 || yy >= height || x0 >= x1) continue;
        memcpy(dst + (size_t)yy * row + (size_t)x0 * bpp,
               s.pixels + ((size_t)j * (size_t)s.w + (size_t)(x0 - s.x)) * bpp, (size_t)(x1 - x0) * bpp);
      }
    } else {
      minX = Min(minX, s.x);
      minY = Min(minY, s.y);
      maxX = (int)Max(maxX, (int)Min((long long)s.x + s.w, 0x7fffffff));
      maxY = (int)Max(maxY, (int)Min((long long)s.y + s.rows, 0x7fffffff));
    }
  }
  cursor = nullptr;
  const int left = minX < SPRAY_MARGIN ? 0 : minX - SPRAY_MARGIN;
  const int top = minY < SPRAY_MARGIN ? 0 : minY - SPRAY_MARGIN;
  const int right = (int)Min((long long)maxX + SPRAY_MARGIN, width - 1);
  const int bottom = (int)Min((long long)maxY + SPRAY_MARGIN, height - 1);
  const int w = right - left, h = bottom - top;
  if (w < 1 || h < 1 || left >= width || top >= height) return;
  if (bytesPerPixel == 4) {
    unsigned char* rect = (unsigned char*)malloc((size_t)w * (size_t)h * 4);
    if (!rect) return;
    for (int j = 0; j < h; ++j)
      memcpy(rect + (size_t)j * w * 4, dst + ((size_t)(top + j) * width + left) * 4, (size_t)w * 4);
    Render.ModifyTextureFromMem4_RGB(slot, left, top, w, h, (char*)rect);
    free(rect);
  } else {
    Scene.FastBumpMap(slot, (char*)dst, left, top, w, h);
  }
}

void undo_spray_mgr::undo(int n) {
  if (count <= 0 || slot < 0) return;
  if (n < 0) n = 0;
  apply(n);
  if (count < n) {
    FreeStrokes(*this);
  } else {
    for (int k = 0; k < n; ++k) {
      current = -1;
      if (!last) break;
      SprayStroke* s = last;
      last = s->prev;
      if (last)
        last->next = nullptr;
      else
        first = nullptr;
      free(s->pixels);
      delete s;
      --count;
    }
    if (count == 0) first = last = nullptr;
  }
  if (AddNTHook) AddNTHook(slot);
}

void FreeSprayUndo() {
  for (auto& pair : undo_manager)
    for (undo_spray_mgr& store : pair) store.release();
}
