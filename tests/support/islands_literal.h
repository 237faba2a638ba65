// Island detection as its steps read: the occupied blocks of the grid become
// two triangles each, corners are welded against the window of the previous
// block row, triangles are joined across reversed edges, and each component's
// corners give its rectangle. The reference the library's grid flood is
// compared with. The weld's window (the corners from i - row - 4 on) misses
// the corner above when the previous block row has many blocks right of it
// and this row many left of it, which splits side-sharing blocks; fullWindow
// compares with every earlier corner instead.
#pragma once

#include <map>
#include <utility>
#include <vector>

namespace literal {

struct IslandRect {
  int left, top, right, bottom;
  bool operator==(const IslandRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

inline std::vector<IslandRect> IslandsLiteral(const unsigned char* mask, int W, int H, int n, bool fullWindow) {
  std::vector<IslandRect> out;
  if (n <= 0 || W / n <= 0 || H / n <= 0) return out;
  const int bw = W / n, bh = H / n;
  std::vector<float> vx, vy;
  std::vector<int> tri;  // three corners a triangle
  int row = 0;
  for (int i = 0; i < n; ++i) {
    int inRow = 0;
    for (int j = 0; j < n; ++j) {
      bool full = false;
      for (int y = bh * i; y < bh * (i + 1) && !full; ++y)
        for (int x = bw * j; x < bw * (j + 1) && !full; ++x) full = mask[(size_t)y * W + x] != 0;
      if (!full) continue;
      ++inRow;
      const int base = (int)vx.size();
      const float cx[4] = {(float)(bw * j), (float)(bw * (j + 1)), (float)(bw * (j + 1)), (float)(bw * j)};
      const float cy[4] = {(float)(bh * i), (float)(bh * i), (float)(bh * (i + 1)), (float)(bh * (i + 1))};
      for (int c = 0; c < 4; ++c) vx.push_back(cx[c]), vy.push_back(cy[c]);
      const int t[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
      tri.insert(tri.end(), t, t + 6);
    }
    if (4 * inRow > row) row = 4 * inRow;
  }
  // The weld: the first close corner of the window, as it was itself replaced.
  const int nv = (int)vx.size();
  std::vector<int> repl(nv);
  for (int i = 0; i < nv; ++i) {
    repl[i] = i;
    for (int j = fullWindow || i - row - 4 < 0 ? 0 : i - row - 4; j < i; ++j) {
      const float dx = vx[i] - vx[j], dy = vy[i] - vy[j];
      if (dx * dx + dy * dy < 0.00001f) {
        repl[i] = repl[j];
        break;
      }
    }
  }
  for (int& c : tri) c = repl[c];
  // The first triangle holding each directed edge.
  const int nt = (int)tri.size() / 3;
  std::map<std::pair<int, int>, int> first;
  for (int t = 0; t < nt; ++t)
    for (int e = 0; e < 3; ++e) first.emplace(std::make_pair(tri[3 * t + e], tri[3 * t + (e + 1) % 3]), t);
  std::vector<int> comp(nt, 0);
  int count = 0;
  for (int t0 = 0; t0 < nt; ++t0) {
    if (comp[t0]) continue;
    comp[t0] = ++count;
    std::vector<int> stack(1, t0);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    while (!stack.empty()) {
      const int t = stack.back();
      stack.pop_back();
      for (int e = 0; e < 3; ++e) {
        const int a = tri[3 * t + e], b = tri[3 * t + (e + 1) % 3];
        x0 = std::min(x0, vx[a]), x1 = std::max(x1, vx[a]);
        y0 = std::min(y0, vy[a]), y1 = std::max(y1, vy[a]);
        auto it = first.find(std::make_pair(b, a));
        if (it != first.end() && !comp[it->second]) {
          comp[it->second] = count;
          stack.push_back(it->second);
        }
      }
    }
    IslandRect r{(int)x0, (int)y0, (int)x1, (int)y1};
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > W) r.right = W;
    if (r.bottom > H) r.bottom = H;
    if (r.left < r.right && r.top < r.bottom) out.push_back(r);
  }
  return out;
}

}  // namespace literal
