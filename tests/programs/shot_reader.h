// What the program tests read back from a run of the editor: a text file
// whole, and a capture the editor logged ("capture NAME pass P window WxH view
// WxH title T file PATH"), its view being the bottom rows of the window.
#pragma once

#include <math.h>
#include <stdio.h>

#include <string>

#include "image/imagedata.h"
#include "image/png.h"

inline std::string ReadText(const std::string& path) {
  std::string s;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char b[4096];
    for (size_t n; (n = fread(b, 1, sizeof b, f)) > 0;) s.append(b, n);
    fclose(f);
  }
  return s;
}

struct Shot {
  IMAGE_DATAS image = {};
  int top = 0, w = 0, h = 0;
  Shot() = default;
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  ~Shot() { ImageFree(&image); }
  bool Read(const std::string& log, const std::string& name) {
    const size_t at = log.find("capture " + name + " ");
    if (at == std::string::npos) return false;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    int pass, ww, wh;
    char title[256], path[4096];
    if (sscanf(line.c_str() + name.size() + 9, "pass %d window %dx%d view %dx%d title %255s file %4095s", &pass, &ww,
               &wh, &w, &h, title, path) != 7)
      return false;
    READ_PNG(path, &image, 0);
    if (!image.data || image.width < w || image.height < h) return false;
    top = image.height - h;
    return true;
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  // The pixel at (x, y) of the view, clamped to its edges.
  const unsigned char* At(int x, int y) const {
    x = x < 0 ? 0 : x >= w ? w - 1 : x;
    y = y < 0 ? 0 : y >= h ? h - 1 : y;
    return image.data + ((size_t)(top + y) * image.width + x) * 4;
  }
};

inline int Round(float v) { return (int)lroundf(v); }

// Some pixel within r of (x, y) passes.
template <typename Test>
bool Around(const Shot& s, float x, float y, int r, Test test) {
  for (int dy = -r; dy <= r; dy++)
    for (int dx = -r; dx <= r; dx++)
      if (test(s.At(Round(x) + dx, Round(y) + dy))) return true;
  return false;
}
