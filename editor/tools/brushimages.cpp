// The brush image library: the PNG files of "<data folder>/Brushes", their grey
// pixels for the brush and the thumbnail's texture.
#include "editor/tools/brushimages.h"

#include <dirent.h>  // Required for: opendir(), readdir()
#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: ceilf()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strcmp(), memcmp()

#include <algorithm>  // Required for: std::sort
#include <string>
#include <vector>

#include "foundation/globals.h"  // Required for: ExecutablePath
#include "foundation/text.h"     // Required for: getExt()
#include "image/imagedata.h"     // Required for: ReadWholeFile(), ImageBytes()
#include "image/png.h"           // Required for: READ_PNG_FROM_MEM()
#include "platform/kit/log.h"    // Required for: kit::LogLine()
#include "render/api.h"          // Required for: Render

brush Brushes[BRUSH_IMAGES];
int nBrushes = 0;
int selectedBrushes = 0;

namespace {

// Brush images are small; a larger file is not read.
constexpr size_t kMaxFileBytes = 64u << 20;

bool libraryRead = false;

void LogBrushes(const char* text) { kit::LogLine("info", text); }

// The size an intact PNG header announces; false when the bytes hold none.
bool HeaderSize(const unsigned char* p, size_t size, unsigned* w, unsigned* h) {
  static const unsigned char kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
  if (size < 24 || memcmp(p, kSignature, 8) != 0 || memcmp(p + 12, "IHDR", 4) != 0) return false;
  *w = B00(p + 16);
  *h = B00(p + 20);
  return true;
}

// Brought into 0..1 by whole steps; what is not a number becomes 0.
float Wrap(float t) {
  if (!(t == t)) return 0.0f;
  if (t > 1.0f) t -= ceilf(t - 1.0f);
  if (t < 0.0f) t += ceilf(-t);
  return t >= 0.0f && t <= 1.0f ? t : 0.0f;  // infinities
}

void Release(brush& b) {
  if (b.grey != b.rgba) free(b.grey);
  free(b.rgba);
  b = brush();
}

// Removes entry i, whose pixels never loaded, from the library.
void Drop(int i) {
  char line[1100];
  snprintf(line, sizeof line, "brush image left out, it does not decode: %s", Brushes[i].path);
  LogBrushes(line);
  for (int k = i; k + 1 < nBrushes; k++) Brushes[k] = Brushes[k + 1];
  Brushes[nBrushes - 1] = brush();
  nBrushes--;
}

void BlackThumbnail() {
  static unsigned char black[8 * 8 * 4];
  for (int i = 0; i < 8 * 8; i++) black[i * 4 + 3] = 255;
  Render.CreateTexture(BRUSH_THUMBNAIL_SLOT, BRUSH_THUMBNAIL_SIDE, BRUSH_THUMBNAIL_SIDE, (char*)black, 8, 8, 0);
}

}  // namespace

void brush::load() {
  if (rgba) return;
  size_t size = 0;
  unsigned char* file = ReadWholeFile(path, &size, kMaxFileBytes);
  if (!file) return;
  unsigned w = 0, h = 0;
  IMAGE_DATAS im = {};
  if (HeaderSize(file, size, &w, &h) && size <= (size_t)INT_MAX)
    READ_PNG_FROM_MEM((const char*)file, (int)size, &im, 0);
  free(file);
  // A refused file reads as a placeholder of another size than its header's (an
  // 8 x 8 colour file that is refused cannot be told from a white one).
  const size_t count = ImageBytes(im.width, im.height, 1);
  if (!im.data || count == 0 || (unsigned)im.width != w || (unsigned)im.height != h) {
    free(im.data);
    return;
  }
  unsigned char* made = (unsigned char*)malloc(im.grayscale ? count * 4 : count);
  if (!made) {
    free(im.data);
    return;
  }
  if (im.grayscale) {
    for (size_t i = 0; i < count; i++) memset(made + i * 4, im.data[i], 4);
    grey = im.data;
    rgba = made;
  } else {
    for (size_t i = 0; i < count; i++) {
      const unsigned char* p = im.data + i * 4;
      made[i] = (unsigned char)(int)(0.3f * p[0] + 0.6f * p[1] + 0.1f * p[2]);
    }
    rgba = im.data;
    grey = made;
  }
  width = im.width;
  height = im.height;
}

void LoadBrushes() {
  if (libraryRead) return;
  libraryRead = true;
  std::vector<std::string> names;
  char folder[VELMORA_PATH_SIZE + 16];
  snprintf(folder, sizeof folder, "%s/Brushes", ExecutablePath);
  if (ExecutablePath[0])
    if (DIR* d = opendir(folder)) {
      while (dirent* e = readdir(d))
        if (strcmp(getExt(e->d_name), "PNG") == 0) names.push_back(e->d_name);
      closedir(d);
    }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return strcmp(a.c_str(), b.c_str()) < 0; });
  if (names.size() > BRUSH_IMAGES) {
    char line[VELMORA_PATH_SIZE + 96];
    snprintf(line, sizeof line, "%d brush images of %s left out: the library holds %d.",
             (int)(names.size() - BRUSH_IMAGES), folder, (int)BRUSH_IMAGES);
    LogBrushes(line);
    names.resize(BRUSH_IMAGES);
  }
  for (const std::string& name : names) {
    if (nBrushes >= BRUSH_IMAGES) break;
    brush& b = Brushes[nBrushes];
    const int n = snprintf(b.path, sizeof b.path, "%s/%s", folder, name.c_str());
    if (n < 0 || n >= (int)sizeof b.path) {
      b = brush();
      LogBrushes("brush image left out: its path is too long");
      continue;
    }
    nBrushes++;
  }
  selectedBrushes = 0;
  SelectBrush(0);
}

void SelectBrush(int index) {
  Render.FreeTexture(BRUSH_THUMBNAIL_SLOT);
  while (nBrushes > 0) {
    index %= nBrushes;
    if (index < 0) index += nBrushes;
    Brushes[index].load();
    if (Brushes[index].rgba) break;
    Drop(index);
  }
  if (nBrushes <= 0) {
    selectedBrushes = 0;
    BlackThumbnail();
    return;
  }
  selectedBrushes = index;
  const brush& b = Brushes[index];
  Render.CreateTexture(BRUSH_THUMBNAIL_SLOT, BRUSH_THUMBNAIL_SIDE, BRUSH_THUMBNAIL_SIDE, (char*)b.rgba, b.width,
                       b.height, 0);
}

float BrushWeight(float a, float b) {
  if (selectedBrushes < 0 || selectedBrushes >= nBrushes) return 1.0f;
  const brush& image = Brushes[selectedBrushes];
  if (!image.grey || image.width < 1 || image.height < 1) return 1.0f;
  const float u = Wrap(0.5f * a + 0.5f), v = Wrap(0.5f * b + 0.5f);
  int column = (int)(u * (float)(image.width - 1)), row = (int)((float)(image.height - 1) * v);
  column = std::min(std::max(column, 0), image.width - 1);
  row = std::min(std::max(row, 0), image.height - 1);
  return 1.0f - (float)image.grey[(size_t)row * (size_t)image.width + (size_t)column] / 255.0f;
}

void FreeBrushes() {
  for (brush& b : Brushes) Release(b);
  nBrushes = 0;
  selectedBrushes = 0;
  libraryRead = false;
  Render.FreeTexture(BRUSH_THUMBNAIL_SLOT);
}
