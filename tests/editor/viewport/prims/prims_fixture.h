// The primitives' tests: the view fixture inside a frame, with readers of the
// 2D line batch and the quad batch (pixels back in target coordinates) and a
// record of the render states set.
#pragma once

#include <utility>
#include <vector>

#include "../view_fixture.h"

struct Stroke {
  float x1, y1, z1, x2, y2, z2;
  float r, g, b;
};

struct Rect {
  float x, y, w, h, z;
  float r, g, b, a;
};

class PrimsTest : public ViewTest {
 protected:
  static std::vector<std::pair<int, int>>& States() {
    static std::vector<std::pair<int, int>> seen;
    return seen;
  }
  static void Observe(int kind, int value) { States().push_back({kind, value}); }

  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    States().clear();
    Render.paramsObserver = Observe;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    Render.LoadWorldMatrixId();
    Render.END();
    ViewTest::TearDown();
  }

  // The strokes waiting in the 2D line batch, in order.
  static std::vector<Stroke> Strokes() {
    std::vector<Stroke> out;
    const float sx = Render.screen.m[12], sy = Render.screen.m[13];
    for (int v = 0; v + 1 < Render.lines2DCount; v += 2) {
      const float* p = Render.lines2D.positions + 3 * v;
      const float* c = Render.lines2D.colours + 4 * v;
      out.push_back({p[0] + sx, p[1] + sy, p[2], p[3] + sx, p[4] + sy, p[5], c[0], c[1], c[2]});
    }
    return out;
  }
  // The quads waiting in the quad batch.
  static std::vector<Rect> Rects() {
    std::vector<Rect> out;
    const float sx = Render.screen.m[12], sy = Render.screen.m[13];
    for (int q = 0; q < Render.quadCount; ++q) {
      const float* p = Render.quads.positions + 3 * 4 * q;
      const float* c = Render.quads.colours + 4 * 4 * q;
      out.push_back({p[0] + sx, p[1] + sy, p[3] - p[0], p[7] - p[1], p[2], c[0], c[1], c[2], c[3]});
    }
    return out;
  }
  static CMatrix Moved(float x, float y, float z) {
    CMatrix m;
    m.Id();
    m.Translation(x, y, z);
    return m;
  }
};
