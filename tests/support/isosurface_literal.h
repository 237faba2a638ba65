// The iso-surface polygonisation step by step, as plainly as it reads: one
// sample array over the whole grid, vertex, face and tag arrays sized to the
// cell count, and the row starts; the metaball bounds, activation and
// evaluation before it. The tests compare the library's sweep with it.
// Non-finite samples are clamped, and a corner on the level counts as below,
// ends its edges to corners above and drops the triangles that close up, as in
// the library.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "mesh/volumes/metaballs.h"

struct IsoLiteralResult {
  std::vector<CVector> vertices;
  std::vector<int> faces;
  int cells = 0;
};

inline float IsoLiteralDist(const CVector& a, const CVector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

// The cell sweep over a full sample array: cells mn .. mx - 1 per axis at cell
// size cs, grid point (i, j, k) at ((k - kmin)(ny + 1) + (j - jmin))(nx + 1) +
// (i - imin), place(P, vP, Q, vQ) the vertex between two corners that cross;
// vertex, face and tag arrays sized to the cell count, and the row starts.
template <class Place>
class IsoLiteralCells {
 public:
  // exact: a vertex is reused only at its very place, from anywhere (the
  // metaballs' sharing); otherwise within SMALLF, from the row start on, on
  // this or the previous layer.
  IsoLiteralCells(const int mn[3], const int mx[3], float cs, float iso, const std::vector<float>& samples, Place place,
                  bool exact = false)
      : samples_(samples), place_(place), iso_(iso), cs_(cs), exact_(exact) {
    for (int a = 0; a < 3; ++a) mn_[a] = mn[a], mx_[a] = mx[a], n_[a] = mx[a] - mn[a];
  }

  // False when the mesh holds more vertices or faces than cells.
  bool Run(IsoLiteralResult& out) {
    const int64_t N = int64_t(n_[0]) * n_[1] * n_[2];
    vert_.assign((size_t)N, CVector{0, 0, 0});
    tag_.assign((size_t)N, 0);
    face_.assign((size_t)N * 3, 0);
    nv_ = nf_ = 0;
    std::vector<int> rowstart((size_t)n_[1] + 1, 0);
    static const int tet[5][4] = {{4, 1, 7, 2}, {0, 1, 4, 2}, {5, 7, 4, 1}, {3, 1, 2, 7}, {6, 2, 4, 7}};
    static const int tri[5][3][4] = {{{1, 7, 4, 2}, {7, 2, 4, 1}, {2, 4, 7, 1}},
                                     {{1, 4, 0, 2}, {4, 2, 0, 1}, {2, 0, 4, 1}},
                                     {{7, 4, 5, 1}, {4, 1, 5, 7}, {1, 5, 4, 7}},
                                     {{1, 2, 3, 7}, {2, 7, 3, 1}, {7, 3, 2, 1}},
                                     {{2, 4, 6, 7}, {4, 7, 6, 2}, {7, 6, 4, 2}}};
    static const int base[3][8] = {{0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}};
    for (int x = mn_[0]; x <= mx_[0] - 1; ++x)
      for (int y = mn_[1]; y <= mx_[1] - 1; ++y) {
        search_ = rowstart[(size_t)(y - mn_[1])];
        rowstart[(size_t)(y - mn_[1])] = nv_;
        for (int z = mn_[2]; z <= mx_[2] - 1; ++z) {
          cur_ = (int16_t)(z - mn_[2]);
          int off[3][8];
          for (int c = 0; c < 8; ++c) {
            off[0][c] = base[0][c] ^ (x & 1);
            off[1][c] = base[1][c] ^ (y & 1);
            off[2][c] = base[2][c] ^ (z & 1);
          }
          parity_ = (x ^ y ^ z) & 1;
          int count = 0;
          for (int c = 0; c < 8; ++c) {
            const int gx = x + off[0][c], gy = y + off[1][c], gz = z + off[2][c];
            pos_[c].Init((float)gx * cs_, (float)gy * cs_, (float)gz * cs_);
            val_[c] = At(gx - mn_[0], gy - mn_[1], gz - mn_[2]);
            if (val_[c] > iso_) ++count;
          }
          level_ = false;
          for (int c = 0; c < 8; ++c)
            if (val_[c] == iso_) level_ = true;
          if (count < 1 || count > 7) continue;
          for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) edges_[i][j] = -1;
          for (int t = 0; t < 5; ++t) {
            CalcTetrahedron(tet[t][0], tet[t][1], tet[t][2], tet[t][3]);
            for (int c = 0; c < 3; ++c) CalcTetrahedronTri(tri[t][c][0], tri[t][c][1], tri[t][c][2], tri[t][c][3]);
          }
          if (overflow_) return false;
        }
      }
    out.vertices.assign(vert_.begin(), vert_.begin() + nv_);
    out.faces.assign(face_.begin(), face_.begin() + 3 * nf_);
    out.cells = (int)N;
    return true;
  }

 private:
  const std::vector<float>& samples_;
  Place place_;
  float iso_ = 0, cs_ = 0;
  int mn_[3], mx_[3], n_[3];
  std::vector<CVector> vert_;
  std::vector<int16_t> tag_;
  std::vector<int> face_;
  int nv_ = 0, nf_ = 0;
  int search_ = 0;
  int16_t cur_ = 0;
  int parity_ = 0;
  int edges_[8][8];
  CVector pos_[8];
  float val_[8];
  bool overflow_ = false;
  bool level_ = false;
  bool exact_ = false;
  std::map<std::tuple<float, float, float>, int> at_;  // the vertices by place (exact)

  float At(int i, int j, int k) const { return samples_[((size_t)k * (n_[1] + 1) + j) * (n_[0] + 1) + i]; }

  // A corner on the level counts as below, and ends its edges to corners above.
  bool Cross(int p, int q) const { return (val_[p] > iso_) != (val_[q] > iso_); }

  int UploadVertices(const CVector& p) {
    if (exact_) {
      auto it = at_.find(std::make_tuple(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f));
      if (it != at_.end()) return it->second;
    } else {
      for (int i = nv_ - 1; i >= search_; --i) {
        const int16_t d = (int16_t)(cur_ - tag_[i]);
        if ((d == 0 || d == 1) && IsoLiteralDist(vert_[i], p) < SMALLF) return i;
      }
    }
    if (nv_ >= (int)vert_.size()) {
      overflow_ = true;
      return 0;
    }
    vert_[nv_] = p;
    tag_[nv_] = cur_;
    if (exact_) at_[std::make_tuple(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f)] = nv_;
    return nv_++;
  }

  int CalculateIntersectionSegment(int i, int j) {
    if (edges_[i][j] != -1) return edges_[i][j];
    CVector v;
    if (val_[i] == iso_)
      v = pos_[i];
    else if (val_[j] == iso_)
      v = pos_[j];
    else
      v = place_(pos_[i], val_[i], pos_[j], val_[j]);
    const int n = UploadVertices(v);
    edges_[i][j] = edges_[j][i] = n;
    return n;
  }

  bool Forward(int k) const { return 1 == (((parity_ == 1) ^ !(val_[k] > iso_)) ? 1 : 0); }

  void UploadTriangle(int k, int a, int b, int c) {
    if (level_ && (a == b || b == c || c == a)) return;
    if (nf_ >= (int)face_.size() / 3) {
      overflow_ = true;
      return;
    }
    int* f = &face_[(size_t)nf_ * 3];
    f[0] = a;
    if (Forward(k))
      f[1] = b, f[2] = c;
    else
      f[1] = c, f[2] = b;
    ++nf_;
  }

  void UploadQuad(int k, int a, int b, int c, int d) {
    if (Forward(k)) {
      UploadTriangleAsIs(a, b, c);
      UploadTriangleAsIs(a, c, d);
    } else {
      UploadTriangleAsIs(a, c, b);
      UploadTriangleAsIs(a, d, c);
    }
  }

  void UploadTriangleAsIs(int a, int b, int c) {
    if (level_ && (a == b || b == c || c == a)) return;
    if (nf_ >= (int)face_.size() / 3) {
      overflow_ = true;
      return;
    }
    int* f = &face_[(size_t)nf_ * 3];
    f[0] = a, f[1] = b, f[2] = c;
    ++nf_;
  }

  void CalcTetrahedron(int a, int b, int c, int d) {
    const int n = (int)Cross(a, b) + (int)Cross(a, c) + (int)Cross(a, d);
    if (n == 3) {
      const int e0 = CalculateIntersectionSegment(a, b);
      const int e1 = CalculateIntersectionSegment(a, c);
      const int e2 = CalculateIntersectionSegment(a, d);
      UploadTriangle(a, e0, e1, e2);
    } else if (n == 2) {
      int k, p, q;
      if (!Cross(a, d))
        k = d, p = b, q = c;
      else if (!Cross(a, b))
        k = b, p = c, q = d;
      else
        k = c, p = d, q = b;
      const int l0 = CalculateIntersectionSegment(a, p);
      const int l1 = CalculateIntersectionSegment(a, q);
      const int l2 = CalculateIntersectionSegment(q, k);
      const int l3 = CalculateIntersectionSegment(k, p);
      UploadQuad(k, l0, l1, l2, l3);
    }
  }

  void CalcTetrahedronTri(int k, int x, int y, int z) {
    if (Cross(k, x) && Cross(k, y) && Cross(k, z)) {
      const int e0 = CalculateIntersectionSegment(k, x);
      const int e1 = CalculateIntersectionSegment(k, y);
      const int e2 = CalculateIntersectionSegment(k, z);
      UploadTriangle(k, e0, e1, e2);
    }
  }
};

// The metaball polygonisation: bounds, activation and evaluation, then the
// cell sweep.
class IsoLiteralSweep {
 public:
  explicit IsoLiteralSweep(CMetaballs& m) : m_(m) {}

  // The vertices in world coordinates and the faces; cells 0 when the grid is
  // refused or holds more vertices or faces than cells.
  IsoLiteralResult Run() {
    IsoLiteralResult out;
    const int steps = m_.VertexBuffer ? 1 : m_.Iter;
    const float iso = m_.Equipotentielle, cs = m_.CellSize;
    m_.Init();
    int mn[3], mx[3];
    for (int a = 0; a < 3; ++a) mn[a] = m_.CellMin[a] - 3, mx[a] = m_.CellMax[a] + 3;
    const int nx = mx[0] - mn[0], ny = mx[1] - mn[1], nz = mx[2] - mn[2];
    const int64_t N = int64_t(nx) * ny * nz;
    if (N <= 0 || N > 4000000) return out;
    std::vector<float> samples((size_t)(nx + 1) * (ny + 1) * (nz + 1), -1.0f);
    auto at = [&](int i, int j, int k) -> float& { return samples[((size_t)k * (ny + 1) + j) * (nx + 1) + i]; };
    // Activate around the ball centres and twenty points of each tube.
    std::vector<CVector> seeds;
    for (int i = 0; i < m_.nBalls; ++i) seeds.push_back(m_.Balls[i].centre);
    for (int i = 0; i < m_.nTubes; ++i)
      for (int s = 0; s < 20; ++s) {
        const CMetaTube& t = m_.Tubes[i];
        seeds.push_back(t.a + ((float)s * 0.05f) * (t.b - t.a));
      }
    for (const CVector& p : seeds) {
      const float c[3] = {p.x, p.y, p.z};
      int ci[3];
      for (int a = 0; a < 3; ++a) ci[a] = (int)(c[a] / cs - (float)mn[a]);
      for (int k = ci[2] - 4; k <= ci[2] + 3; ++k)
        for (int j = ci[1] - 4; j <= ci[1] + 3; ++j)
          for (int i = ci[0] - 4; i <= ci[0] + 3; ++i)
            if (i >= 0 && i <= nx - 1 && j >= 0 && j <= ny - 1 && k >= 0 && k <= nz - 1) at(i, j, k) = 0.0f;
    }
    // Evaluate the active points.
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
          if (at(i, j, k) == 0.0f) {
            CVector p;
            p.Init((float)(i + mn[0]) * cs, (float)(j + mn[1]) * cs, (float)(k + mn[2]) * cs);
            float v = m_.Potentiel(p);
            if (v != v) v = -FLT_MAX;
            if (v > FLT_MAX) v = FLT_MAX;
            if (v < -FLT_MAX) v = -FLT_MAX;
            at(i, j, k) = v;
          }
    const CMetaballs& m = m_;
    auto place = [&m, steps](const CVector& P, float vP, const CVector& Q, float vQ) {
      return m.EquiPotentielle(P, Q, vP, vQ, steps);
    };
    IsoLiteralCells<decltype(place)> cells(mn, mx, cs, iso, samples, place, true);
    if (!cells.Run(out)) return IsoLiteralResult{};
    return out;
  }

 private:
  CMetaballs& m_;
};

#include <random>

// A seeded set: balls (every tenth one negative) and short tubes in a box of
// side 10, iso-level 1, cell size cs.
inline void IsoSeededSet(CMetaballs& m, int balls, int tubes, unsigned seed, float cs) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-5, 5), off(-1, 1), str(0.05f, 0.3f);
  m.nBalls = m.nTubes = 0;
  for (int i = 0; i < balls; ++i) {
    const CVector c = {pos(rng), pos(rng), pos(rng)};
    const float r = str(rng);
    if (i % 10 == 9)
      m.SubMetaball(c, r * 0.3f);
    else
      m.AddMetaball(c, r);
  }
  for (int i = 0; i < tubes; ++i) {
    const CVector a = {pos(rng), pos(rng), pos(rng)};
    const CVector b = {a.x + off(rng), a.y + off(rng), a.z + off(rng)};
    const float va = str(rng) * 0.5f, vb = str(rng) * 0.5f;
    m.AddMetaballTube(a, b, va, vb);
  }
  m.SetEquipotentielle(1, 0.0001f);
  m.CellSize = cs;
}
