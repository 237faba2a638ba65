// The implicit-surface polygonisation step by step, as plainly as it reads:
// eight formula runs a cell, vertex and face arrays sized to the cell count,
// sharing over the last k * k vertices from the oldest, bisection placement.
// The tests compare the library's sweep with it. A corner on the level counts
// as below, ends its edges to corners above and drops the triangles that close
// up, and non-finite values count as below, as in the library.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "mesh/volumes/scene/surfaces.h"

struct SurfacesLiteralResult {
  std::vector<CVector> vertices;  // world positions
  std::vector<int> faces;
  int cells = 0;
};

class SurfacesLiteralSweep {
 public:
  explicit SurfacesLiteralSweep(CSurfaces& s) : s_(s) {}

  // cells 0 when the grid holds more than 4,000,000 cells or more vertices or
  // faces than cells.
  SurfacesLiteralResult Run() {
    SurfacesLiteralResult out;
    iso_ = s_.Equipotentielle;
    cs_ = s_.CellSize;
    const int mn = (int)(-16.0f / cs_), mx = (int)(16.0f / cs_);
    const int k = mx - mn;
    const int64_t N = int64_t(k) * k * k;
    if (k <= 0 || N > 4000000) return out;
    vert_.assign((size_t)N, CVector{0, 0, 0});
    face_.assign((size_t)N * 3, 0);
    nv_ = nf_ = 0;
    static const int tet[5][4] = {{4, 1, 7, 2}, {0, 1, 4, 2}, {5, 7, 4, 1}, {3, 1, 2, 7}, {6, 2, 4, 7}};
    static const int tri[5][3][4] = {{{1, 7, 4, 2}, {7, 2, 4, 1}, {2, 4, 7, 1}},
                                     {{1, 4, 0, 2}, {4, 2, 0, 1}, {2, 0, 4, 1}},
                                     {{7, 4, 5, 1}, {4, 1, 5, 7}, {1, 5, 4, 7}},
                                     {{1, 2, 3, 7}, {2, 7, 3, 1}, {7, 3, 2, 1}},
                                     {{2, 4, 6, 7}, {4, 7, 6, 2}, {7, 6, 4, 2}}};
    static const int base[3][8] = {{0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}};
    for (int x = mn; x <= mx - 1; ++x) {
      window_ = k * k;
      for (int y = mn; y <= mx - 1; ++y)
        for (int z = mn; z <= mx - 1; ++z) {
          parity_ = (x ^ y ^ z) & 1;
          int count = 0;
          for (int c = 0; c < 8; ++c) {
            const int gx = x + (base[0][c] ^ (x & 1)), gy = y + (base[1][c] ^ (y & 1)), gz = z + (base[2][c] ^ (z & 1));
            pos_[c].Init((float)gx * cs_, (float)gy * cs_, (float)gz * cs_);
            val_[c] = Run(pos_[c]);
            if (val_[c] > iso_) ++count;
          }
          level_ = false;
          for (int c = 0; c < 8; ++c)
            if (val_[c] == iso_) level_ = true;
          if (count < 1 || count > 7) continue;
          for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) edges_[i][j] = -1;
          for (int t = 0; t < 5; ++t) {
            CalcTetrahedron(tet[t][0], tet[t][1], tet[t][2], tet[t][3], true);
            for (int c = 0; c < 3; ++c) CalcTetrahedron(tri[t][c][0], tri[t][c][1], tri[t][c][2], tri[t][c][3], false);
          }
          if (overflow_) return out;
        }
    }
    out.vertices.assign(vert_.begin(), vert_.begin() + nv_);
    out.faces.assign(face_.begin(), face_.begin() + 3 * nf_);
    out.cells = (int)N;
    return out;
  }

 private:
  CSurfaces& s_;
  float iso_ = 0, cs_ = 0;
  std::vector<CVector> vert_;
  std::vector<int> face_;
  int nv_ = 0, nf_ = 0, window_ = 0;
  int parity_ = 0;
  int edges_[8][8];
  CVector pos_[8];
  float val_[8];
  bool overflow_ = false;
  bool level_ = false;

  float Run(const CVector& p) {
    const float v = s_.Potentiel(p);
    return std::isfinite(v) ? v : NAN;
  }

  static CVector Mid(const CVector& a, const CVector& b) {
    CVector m;
    m.Init((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
    return m;
  }

  CVector EquiPotentielle(CVector P, float vP, CVector Q, float vQ) {
    if (!(vP >= 0)) vP = Run(P);
    if (!(vQ >= 0)) vQ = Run(Q);
    const bool pup = vP > iso_, pdown = !(vP >= iso_), qup = vQ > iso_, qdown = !(vQ >= iso_);
    if (!((pup && qdown) || (pdown && qup))) return vP >= iso_ ? P : Q;
    CVector lo = pup ? Q : P, hi = pup ? P : Q;
    CVector M = Mid(lo, hi);
    float w = Run(M);
    for (int i = 0; i < 32; ++i) {
      if (std::isnan(w) || std::fabs(w - iso_) <= s_.Tolerance) break;
      if (w >= iso_)
        hi = M;
      else
        lo = M;
      M = Mid(lo, hi);
      w = Run(M);
    }
    return w >= iso_ ? Mid(M, lo) : Mid(M, hi);
  }

  int UploadVertices(const CVector& p) {
    const int from = nv_ - window_ < 0 ? 0 : nv_ - window_;
    for (int i = from; i < nv_; ++i) {
      const float dx = vert_[i].x - p.x, dy = vert_[i].y - p.y, dz = vert_[i].z - p.z;
      if (dx * dx + dy * dy + dz * dz < SMALLF) return i;
    }
    if (nv_ >= (int)vert_.size()) {
      overflow_ = true;
      return 0;
    }
    vert_[nv_] = p;
    return nv_++;
  }

  bool Cross(int p, int q) const { return (val_[p] > iso_) != (val_[q] > iso_); }

  int CalculateIntersectionSegment(int i, int j) {
    if (edges_[i][j] != -1) return edges_[i][j];
    CVector v;
    if (val_[i] == iso_)
      v = pos_[i];
    else if (val_[j] == iso_)
      v = pos_[j];
    else
      v = EquiPotentielle(pos_[i], val_[i], pos_[j], val_[j]);
    const int n = UploadVertices(v);
    edges_[i][j] = edges_[j][i] = n;
    return n;
  }

  bool Forward(int k) const { return (parity_ == 1) != !(val_[k] > iso_); }

  void Store(int a, int b, int c) {
    if (level_ && (a == b || b == c || c == a)) return;
    if (nf_ >= (int)face_.size() / 3) {
      overflow_ = true;
      return;
    }
    face_[(size_t)nf_ * 3] = a, face_[(size_t)nf_ * 3 + 1] = b, face_[(size_t)nf_ * 3 + 2] = c;
    ++nf_;
  }

  // With quads allowed as the main call of a tetrahedron; without, the triangle
  // of a corner alone on its side.
  void CalcTetrahedron(int a, int b, int c, int d, bool quads) {
    const int n = (int)Cross(a, b) + (int)Cross(a, c) + (int)Cross(a, d);
    if (n == 3) {
      const int e0 = CalculateIntersectionSegment(a, b);
      const int e1 = CalculateIntersectionSegment(a, c);
      const int e2 = CalculateIntersectionSegment(a, d);
      if (Forward(a))
        Store(e0, e1, e2);
      else
        Store(e0, e2, e1);
    } else if (n == 2 && quads) {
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
      if (Forward(k)) {
        Store(l0, l1, l2);
        Store(l0, l2, l3);
      } else {
        Store(l0, l2, l1);
        Store(l0, l3, l2);
      }
    }
  }
};
