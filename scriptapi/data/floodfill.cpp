// Breadth-first flood fill over a character grid.
#include "scriptapi/data/floodfill.h"

#include <string.h>

#include <utility>
#include <vector>

#include "scriptapi/builtin.h"

int BFSvalid(int x, int y, int w, int h) { return x < w && x >= 0 && y >= 0 && y < h ? 1 : 0; }

namespace {

// The painting fill with a character other than the region's, run by run:
// each run of the row is painted whole, and one seed a run of the region's
// character is taken from the rows above and below (one column further on each
// side when diagonal). The same cells as the breadth-first walk, in another order.
int RunFill(char* grid, int w, int h, int x, int y, char c, bool diagonal) {
  const char s = grid[x + size_t(w) * y];
  std::vector<std::pair<int, int>> seeds;
  seeds.reserve(256);
  seeds.emplace_back(x, y);
  long long count = 0;
  while (!seeds.empty()) {
    const int sx = seeds.back().first, sy = seeds.back().second;
    seeds.pop_back();
    char* row = grid + size_t(w) * sy;
    if (row[sx] != s) continue;
    int left = sx, right = sx;
    while (left > 0 && row[left - 1] == s) --left;
    while (right + 1 < w && row[right + 1] == s) ++right;
    memset(row + left, (unsigned char)c, size_t(right - left + 1));
    count += right - left + 1;
    const int from = diagonal && left > 0 ? left - 1 : left;
    const int to = diagonal && right + 1 < w ? right + 1 : right;
    for (int ny = sy - 1; ny <= sy + 1; ny += 2) {
      if (ny < 0 || ny >= h) continue;
      const char* next = grid + size_t(w) * ny;
      for (int i = from; i <= to; ++i) {
        if (next[i] != s) continue;
        seeds.emplace_back(i, ny);
        while (i <= to && next[i] == s) ++i;
      }
    }
  }
  // The count is that of the mask, whose other cells are spaces.
  return c == ' ' ? int(size_t(w) * size_t(h)) : int(count);
}

}  // namespace

int BFS(char* grid, int w, int h, int x, int y, char c, bool mask_mode, bool diagonal) {
  if (!mask_mode && grid[x + size_t(w) * y] != c) return RunFill(grid, w, h, x, y, c, diagonal);
  const size_t cells = size_t(w) * size_t(h);
  std::vector<unsigned char> visited(cells, 0);
  std::vector<char> mask(cells, ' ');
  std::vector<int> queue;  // cell numbers; the front moves, so the queue is read in order
  queue.reserve(64);
  const char s = grid[x + size_t(w) * y];
  visited[x + size_t(w) * y] = 1;
  queue.push_back(x + w * y);
  static const int kSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const int steps = diagonal ? 8 : 4;
  for (size_t front = 0; front < queue.size(); ++front) {
    const int k = queue[front], cx = k % w, cy = k / w;
    grid[k] = c;
    mask[size_t(k)] = c;
    for (int n = 0; n < steps; ++n) {
      const int nx = cx + kSteps[n][0], ny = cy + kSteps[n][1];
      if (!BFSvalid(nx, ny, w, h)) continue;
      const int m = nx + w * ny;
      if (visited[size_t(m)] || grid[m] != s) continue;
      visited[size_t(m)] = 1;
      queue.push_back(m);
    }
  }
  if (mask_mode) memcpy(grid, mask.data(), cells);
  int count = 0;
  for (char m : mask) count += m == c;
  return count;
}

namespace {

int Fill(Variable* args, bool mask, bool diagonal) {
  const Variable& grid = args[0];
  const int x = ArgInt(args, 1), y = ArgInt(args, 2), w = ArgInt(args, 3), h = ArgInt(args, 4);
  if (!grid.text || grid.literal || grid.size <= 0 || w <= 0 || h <= 0) return 0;
  if ((long long)w * h > grid.size || !BFSvalid(x, y, w, h)) return 0;
  return BFS(grid.text, w, h, x, y, char(ArgInt(args, 5) & 0xff), mask, diagonal);
}

}  // namespace

int script_bfs1(Variable* args) { return Fill(args, false, false); }
int script_bfs2(Variable* args) { return Fill(args, true, false); }
int script_bfs1b(Variable* args) { return Fill(args, false, true); }
int script_bfs2b(Variable* args) { return Fill(args, true, true); }
