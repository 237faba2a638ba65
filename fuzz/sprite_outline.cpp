// Fuzzes the outlines of 2D bodies from an image's opaque pixels. The input
// holds a 24-byte head (width and height 1 to 64, def, a flag, the four region
// fractions, the scale) and the RGBA pixels (short input: transparent). The
// outline goes onto a segment body of a world: every segment it reports is
// appended, and with a scale of at most 1e6 every end is finite. The world is stepped
// once with the body as a dynamic body.
#include <stdint.h>
#include <string.h>

#include <cmath>
#include <memory>
#include <vector>

#include "physics/physic2d.h"

namespace {

struct SpriteHead {
  uint8_t width, height;
  int8_t def;
  uint8_t flags;
  float x1, y1, x2, y2, scale;
};
static_assert(sizeof(SpriteHead) == 24, "head layout");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SpriteHead h;
  if (size < sizeof h) return 0;
  memcpy(&h, data, sizeof h);
  data += sizeof h;
  size -= sizeof h;
  const int w = 1 + h.width % 64, hh = 1 + h.height % 64;
  std::vector<unsigned char> pixels(size_t(w) * size_t(hh) * 4, 0);
  memcpy(pixels.data(), data, size < pixels.size() ? size : pixels.size());
  std::unique_ptr<CPhysic2D> world(new CPhysic2D);
  CPhysicObject2D* b = (h.flags & 1) ? world->addStatic() : world->addDynamic();
  const float scale = (h.flags & 2) ? h.scale : 1.0f;
  const int added = Physic2DAddSprite(b, pixels.data(), w, hh, h.x1, h.y1, h.x2, h.y2, h.def, scale);
  if (added != b->outline.Length) __builtin_trap();
  if (std::fabs(scale) <= 1e6f)
    for (CElement<CSeg2D>* e = b->outline.First; e; e = e->next)
      if (!std::isfinite(e->data.startX + e->data.startY + e->data.endX + e->data.endY)) __builtin_trap();
  // A region as fractions of the whole image appends nothing outside it.
  if (Physic2DAddSprite(b, pixels.data(), w, hh, 1.0f, 1.0f, 2.0f, 2.0f, h.def, scale) != 0) __builtin_trap();
  world->gravity = 10;
  world->subStepCount = 2;
  world->process(1.0f / 60);
  return 0;
}
