// Painting layouts: every flat face group gets a cell of its own in a square grid
// over the unit square, so that no two parts of the surface share texels.
#include <math.h>    // Required for: sqrtf()
#include <stdlib.h>  // Required for: malloc(), rand()
#include <string.h>  // Required for: memset()

#include <vector>  // Required for: std::vector (grid, faces of each group)

#include "mesh/mapping/mapping.h"
#include "mesh/object/object3d.h"

namespace {

const int kPicture = 2048;  // side of the layout picture in pixels
const float kBoundStart = 10000000.0f;

// Cell size and shift along one side: a margin of t texels keeps one texel of
// border on each side of the cell.
void Margin(float cell, int t, float& size, float& shift) {
  if (t > 0) {
    size = cell - 2.0f / (float)t;
    shift = 1.0f / (float)t;
  } else {
    size = cell;
    shift = 0.0f;
  }
}

// The first k-aligned block, in raster order, that lies wholly inside the grid
// and is wholly free. The grid only gains marks, so a block found not free never
// becomes free: the search resumes where the last one for the same k stopped.
class BlockSearch {
 public:
  BlockSearch(std::vector<unsigned char>& grid, int side) : grid_(grid), side_(side) {}

  bool Find(int k, int& col, int& row) {
    int& at = next_[k == 4 ? 2 : (k == 2 ? 1 : 0)];
    const int per = side_ / k;
    for (; at < per * per; ++at) {
      const int c = (at % per) * k, r = (at / per) * k;
      if (Free(c, r, k)) {
        col = c;
        row = r;
        return true;
      }
    }
    return false;
  }

 private:
  bool Free(int c, int r, int k) const {
    for (int y = 0; y < k; ++y)
      for (int x = 0; x < k; ++x)
        if (grid_[(size_t)(r + y) * (size_t)side_ + (size_t)(c + x)] != 0) return false;
    return true;
  }

  std::vector<unsigned char>& grid_;
  int side_;
  int next_[3] = {0, 0, 0};
};

int MaxFaceTag(const CObject3D& o) {
  int n = 0;
  for (int i = 0; i < o.nFaces; ++i)
    if (o.Faces[i].tag > n) n = o.Faces[i].tag;
  return n;
}

// Faces of groups 1 ... n, each list in face order.
std::vector<std::vector<int>> GroupFaces(const CObject3D& o, int n) {
  std::vector<std::vector<int>> g((size_t)n);
  for (int i = 0; i < o.nFaces; ++i) {
    const int t = o.Faces[i].tag;
    if (t >= 1 && t <= n) g[(size_t)t - 1].push_back(i);
  }
  return g;
}

// Every vertex of the faces gets its light-map position scaled into the cell.
void PlaceGroup(CObject3D* o, const std::vector<int>& faces, float cellU, float cellV, float offU, float offV) {
  for (int fi : faces) {
    const CFace& f = o->Faces[fi];
    for (int c : {f.v0, f.v1, f.v2}) {
      CVertex& p = o->Vertices[c];
      p.Map.Init(p.Map2.x * cellU + offU, p.Map2.y * cellV + offV);
    }
  }
}

void Finish(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) {
    o->Faces[i].tag = 0;
    o->Faces[i].tag2 = 0;
  }
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].tag = 0;
    o->Vertices[i].flags = 0;
  }
  o->Modified = 1;
}

// Places blocks of size k[g] on a grid of the given even side, growing the side by
// two until every block lies wholly inside it; returns the side used.
int PlaceBlocks(const std::vector<int>& k, int side, std::vector<int>& col, std::vector<int>& row) {
  const size_t n = k.size();
  col.assign(n, 0);
  row.assign(n, 0);
  for (;; side += 2) {
    std::vector<unsigned char> grid((size_t)side * (size_t)side, 0);
    BlockSearch search(grid, side);
    size_t g = 0;
    for (; g < n; ++g) {
      if (!search.Find(k[g], col[g], row[g])) break;
      setTEX(grid.data(), col[g], row[g], k[g], 0, side);
    }
    if (g == n) return side;
  }
}

}  // namespace

int seekTEX(unsigned char* grid, int stepc, int stepr, int side) {
  if (!grid || side <= 0 || stepc <= 0 || stepr <= 0) return -1;
  for (int r = 0; r < side; r += stepr)
    for (int c = 0; c < side; c += stepc)
      if (grid[(size_t)r * (size_t)side + (size_t)c] == 0) return c + r * 65536;
  return -1;
}

void setTEX(unsigned char* grid, int column, int row, int size, int, int side) {
  if (!grid || (size != 4 && size != 2 && size != 1)) return;
  for (int y = row; y < row + size; ++y)
    for (int x = column; x < column + size; ++x)
      if (x >= 0 && x < side && y >= 0 && y < side) grid[(size_t)y * (size_t)side + (size_t)x] = 1;
}

void CObject3D::PlanarMappingBoundPainting(int c, int d) {
  PaintingLayout = 1;
  SetFaces();
  CVector* rec = CalculateLightmapCoordinates(1);
  const int n = rec ? MaxFaceTag(*this) : 0;
  if (n > 0) {
    std::vector<float> size((size_t)n + 1, 0.0f);
    float sum = 0.0f;
    for (int g = 1; g <= n; ++g) {
      const CVector* p = rec + (size_t)g * 6;
      size[(size_t)g] = ((p[1] - p[0]).Norme() + (p[2] - p[0]).Norme()) * 0.5f;
      sum += size[(size_t)g];
    }
    const float mean = sum / (float)n;
    std::vector<int> k((size_t)n);
    int cells = 0;
    for (int g = 1; g <= n; ++g) {
      const float s = size[(size_t)g];
      k[(size_t)g - 1] = s > 2.0f * mean ? 4 : (s > mean ? 2 : 1);
      cells += k[(size_t)g - 1] * k[(size_t)g - 1];
    }
    const int t = (int)sqrtf((float)cells);
    std::vector<int> col, row;
    const int side = PlaceBlocks(k, t % 2 ? t + 1 : t + 2, col, row);

    const std::vector<std::vector<int>> faces = GroupFaces(*this, n);
    for (int g = 0; g < n; ++g) {
      const float cell = (float)k[(size_t)g] / (float)side;
      float cu, mu, cv, mv;
      Margin(cell, c, cu, mu);
      Margin(cell, d, cv, mv);
      PlaceGroup(this, faces[(size_t)g], cu, cv, (float)col[(size_t)g] / (float)side + mu,
                 (float)row[(size_t)g] / (float)side + mv);
    }
  }
  delete[] rec;
  Finish(this);
}

unsigned char* CObject3D::PlanarMappingBoundPaintingAvg(int c, int d) {
  PaintingLayout = 1;
  SetFaces();
  CVector* rec = CalculateLightmapCoordinatesAvg(1);
  const int n = rec ? MaxFaceTag(*this) : 0;
  // The smallest w with w * w > n: every group finds a cell.
  int w = (int)sqrtf((float)n) + 1;
  while ((long long)w * w <= n) ++w;
  while (w > 1 && (long long)(w - 1) * (w - 1) > n) --w;

  const size_t bytes = (size_t)kPicture * kPicture * 4;
  unsigned char* picture = (unsigned char*)malloc(bytes);
  if (picture) memset(picture, 255, bytes);

  const std::vector<std::vector<int>> faces = GroupFaces(*this, n);
  const float cell = 1.0f / (float)w;
  float bu, mu, bv, mv;
  Margin(cell, c, bu, mu);
  Margin(cell, d, bv, mv);
  for (int g = 0; g < n; ++g) {
    // Cells only fill up, in raster order: group g takes cell g.
    const int column = g % w, line = g / w;
    const std::vector<int>& list = faces[(size_t)g];
    PlaceGroup(this, list, bu, bv, (float)column * cell + mu, (float)line * cell + mv);

    float umin = kBoundStart, vmin = kBoundStart, umax = -kBoundStart, vmax = -kBoundStart;
    for (int fi : list) {
      const CFace& f = Faces[fi];
      for (int v : {f.v0, f.v1, f.v2}) {
        const CVector2 m = Vertices[v].Map;
        if (m.u < umin) umin = m.u;
        if (m.u > umax) umax = m.u;
        if (m.v < vmin) vmin = m.v;
        if (m.v > vmax) vmax = m.v;
      }
    }
    auto clamp01 = [](float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); };
    // Eight levels a channel; (r * 32) mod 256 without overflowing r * 32.
    const unsigned char r = (unsigned char)(((unsigned)rand() & 7u) << 5);
    const unsigned char gr = (unsigned char)(((unsigned)rand() & 7u) << 5);
    const unsigned char b = (unsigned char)(((unsigned)rand() & 7u) << 5);
    if (!picture) continue;
    const int x0 = (int)(clamp01(umin) * kPicture), x1 = (int)(clamp01(umax) * kPicture);
    const int y0 = (int)(clamp01(vmin) * kPicture), y1 = (int)(clamp01(vmax) * kPicture);
    for (int y = y0; y < y1 && y < kPicture; ++y) {
      for (int x = x0; x < x1 && x < kPicture; ++x) {
        unsigned char* px = picture + ((size_t)y * kPicture + (size_t)x) * 4;
        px[0] = r;
        px[1] = gr;
        px[2] = b;
        px[3] = 255;
      }
    }
  }
  delete[] rec;
  Finish(this);
  return picture;
}
