// Renderers on different threads are independent: each thread's drawing gives the
// bytes that the same drawing gives on one thread.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <thread>
#include <vector>

#include "render/software/softraster.h"

namespace {

// Every triangle kind, spans, lines and text from a seeded sequence; the surface's
// pixels and the coordinate buffer as bytes.
std::vector<unsigned char> DrawScene(uint32_t seed, bool coo) {
  const int w = 96, h = 80, tw = 32;
  uint32_t s = seed;
  auto next = [&](float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
  };
  std::vector<unsigned char> rgba(tw * tw * 4), mask(tw * tw);
  for (unsigned char& t : rgba) t = (unsigned char)next(0, 256);
  for (unsigned char& t : mask) t = (unsigned char)next(0, 256);

  CSoftwareRenderer r;
  r.SetScreen(w, h);
  r.AddSurface();
  r.SetRenderTarget(0);
  if (coo) r.Coo = new CVector2[w * h];
  r.Clear(0, r.ZFar);
  r.TextureWidth = r.TextureHeight = tw;
  for (int i = 0; i < 300; i++) {
    CVector p[3];
    CVector2 t[3];
    for (int k = 0; k < 3; k++) {
      p[k].Init(next(-10, w + 10), next(-10, h + 10), next(1, 2));
      t[k].Init(next(-1, 2), next(-1, 2));
    }
    const int colour = (int)(s | 0x01000000u);
    r.Texture = rgba.data();
    switch (i % 6) {
      case 0: {
        CVector2 a{}, b{}, c{};
        a.Init(p[0].x, p[0].y), b.Init(p[1].x, p[1].y), c.Init(p[2].x, p[2].y);
        r.Flat(a, b, c, colour, p[0].z);
        break;
      }
      case 1: r.PrimitiveFlatZ(p[0], p[1], p[2], colour); break;
      case 2:
        r.Texture = mask.data();
        r.PrimitiveFlatMapping(p[0], p[1], p[2], t[0], t[1], t[2], colour);
        break;
      case 3: r.PrimitiveFlatMappingRGB(p[0], p[1], p[2], t[0], t[1], t[2], colour); break;
      case 4: r.PrimitiveFlatMappingRGBBlend(p[0], p[1], p[2], t[0], t[1], t[2], colour); break;
      default:
        r.Fill((int)p[0].y, (int)p[0].x - 20, (int)p[1].x, colour, p[0].z);
        r.Line((int)p[0].x, (int)p[0].y, (int)p[1].x, (int)p[1].y, i, 2 * i, 3 * i);
        r.Print((int)p[2].x, (int)p[2].y, "Threads ~ 0123", 255, i & 255, 0);
        break;
    }
  }
  std::vector<unsigned char> out((size_t)w * h * sizeof(SoftPixel));
  memcpy(out.data(), r.Target, out.size());
  if (coo) {
    const unsigned char* c = (const unsigned char*)r.Coo;
    out.insert(out.end(), c, c + (size_t)w * h * sizeof(CVector2));
  }
  return out;
}

TEST(SoftThreads, RenderersOnThreadsGiveTheOneThreadBytes) {
  const int kThreads = 6;
  std::vector<std::vector<unsigned char>> want(kThreads), got(kThreads);
  for (int i = 0; i < kThreads; i++) want[i] = DrawScene(7u + (uint32_t)i / 2, i % 2 == 1);
  ASSERT_NE(want[0], std::vector<unsigned char>(want[0].size(), 0));
  ASSERT_NE(want[0], want[2]);

  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; i++)
    threads.emplace_back([i, &got] { got[i] = DrawScene(7u + (uint32_t)i / 2, i % 2 == 1); });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; i++) EXPECT_TRUE(got[i] == want[i]) << "thread " << i;
}

}  // namespace
