// Breadth-first flood fill over a character grid.
#include "scriptapi/data/floodfill.h"

#include <string.h>

#include <vector>

#include "scriptapi/builtin.h"

int BFSvalid(int x, int y, int w, int h) { return x < w && x >= 0 && y >= 0 && y < h ? 1 : 0; }

int BFS(char* grid, int w, int h, int x, int y, char c, bool mask_mode, bool diagonal) {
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
