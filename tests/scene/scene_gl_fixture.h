// Scene drawing in pixels on the OpenGL device: a fresh rendering interface and a
// heap scene per test, and the screen read back (and kept as a PNG in
// <artifacts>/scene/).
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <math.h>
#include <string>
#include <vector>

#include "../platform/duzod_gl_fixture.h"
#include "../render/interface_fixture.h"  // FreeBuiltins
#include "image/imagedata.h"
#include "image/png.h"
#include "render/api.h"
#include "scene/qel.h"

// The window's RGBA pixels, top row first; empty when nothing could be read.
inline std::vector<unsigned char> ReadScreen(C3DAPI* api, const char* name) {
  IMAGE_DATAS image = {};
  api->GetScreenRAW(&image);
  std::vector<unsigned char> p;
  if (!image.data) return p;
  p.assign(image.data, image.data + (size_t)image.width * image.height * 4);
  mkdir(VELMORA_ARTIFACTS, 0755);
  mkdir(VELMORA_ARTIFACTS "/scene", 0755);
  QUICKSAVE_PNG((std::string(VELMORA_ARTIFACTS "/scene/") + name + ".png").c_str(), &image, 1);
  free(image.data);
  return p;
}

// Screen-space polygons of the shadow tests.
struct Point2 {
  double x, y;
};

// The convex hull of points, counter-clockwise (monotone chain).
inline std::vector<Point2> Hull(std::vector<Point2> p) {
  std::sort(p.begin(), p.end(), [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](const Point2& o, const Point2& a, const Point2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<Point2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

// Signed distance of q inside a counter-clockwise convex polygon: positive inside.
inline double Inside(const std::vector<Point2>& poly, const Point2& q) {
  double d = 1e30;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point2& a = poly[i];
    const Point2& b = poly[(i + 1) % poly.size()];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double s = (ex * (q.y - a.y) - ey * (q.x - a.x)) / sqrt(ex * ex + ey * ey);
    d = std::min(d, s);
  }
  return d;
}

class SceneGL : public DuzodGL {
 protected:
  C3DAPI* api = nullptr;
  C3DAPI* previous = nullptr;
  QEL* q = nullptr;
  void SetUp() override {
    DuzodGL::SetUp();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    api = new C3DAPI;
    q = new QEL;
  }
  // Subclasses release what they gave the scene first.
  void TearDown() override {
    if (q) {
      q->Renderer = nullptr;
      delete q;
      q = nullptr;
    }
    if (api->videoReady) api->FreeVideo();
    delete api;
    FreeBuiltins();
    TheClass3DAPI = previous;
    DuzodGL::TearDown();
  }
};
