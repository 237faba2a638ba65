// Metaball sets: the sources, the potential and its normal, and the
// polygonisation of the iso-level through the shared sweep.
#include "mesh/volumes/metaballs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define METABALLS_AVX 1
#define METABALLS_AVX_FN __attribute__((target("avx")))
#endif

#include "mesh/volumes/isosurface.h"

CMetaballs METABALLS;

IsoSurfaceBufferFunction IsoSurfaceBufferHook = nullptr;

CMetaballs::CMetaballs() {
  for (CMetaBall& b : Balls) b.negative = 0;
  for (CMetaTube& t : Tubes) t.negative = 0;
}

CMetaballs::~CMetaballs() {}

bool CMetaballs::AddMetaball(const CVector& centre, float radius) {
  if (nBalls < 0 || nBalls >= METABALLS_MAX_BALLS) return false;
  Balls[nBalls++] = CMetaBall{centre, radius, 0};
  return true;
}

bool CMetaballs::SubMetaball(const CVector& centre, float radius) {
  if (nBalls < 0 || nBalls >= METABALLS_MAX_BALLS) return false;
  Balls[nBalls++] = CMetaBall{centre, radius, 1};
  return true;
}

bool CMetaballs::AddMetaballTube(const CVector& a, const CVector& b, float va, float vb) {
  if (nTubes < 0 || nTubes >= METABALLS_MAX_TUBES) return false;
  Tubes[nTubes++] = CMetaTube{a, b, va, vb, 0};
  return true;
}

bool CMetaballs::SubMetaballTube(const CVector& a, const CVector& b, float va, float vb) {
  if (nTubes < 0 || nTubes >= METABALLS_MAX_TUBES) return false;
  Tubes[nTubes++] = CMetaTube{a, b, va, vb, 1};
  return true;
}

void CMetaballs::SetEquipotentielle(float level, float scale) {
  Equipotentielle = level;
  Scale = scale * 0.01f;
}

float dist(const CVector& a, const CVector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

float DistancePointSegment(const CVector& p, const CVector& a, const CVector& b) {
  const CVector ab = b - a;
  const float t = (p - a).dot(ab);
  if (t <= 0) return dist(p, a);
  const float L = ab.dot(ab);
  if (L <= t) return dist(p, b);
  const CVector q = a + (t / L) * ab;
  return dist(p, q);
}

float PotentielPointSegment(const CVector& p, const CVector& a, const CVector& b, float va, float vb) {
  const CVector ab = b - a;
  const float t = (p - a).dot(ab);
  if (t <= 0) return va;
  const float L = ab.dot(ab);
  if (L <= t) return vb;
  return va + t * (vb - va) / L;
}

namespace {

int MetaballsCount(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

// The sources of a set laid out by component, with each tube's b - a and its
// squared length, for the field at several points at once: each point's sum
// takes the terms in Potentiel's order, each term by Potentiel's operations,
// so every value is Potentiel's to the bit.
struct PreparedField {
  std::vector<float> cx, cy, cz, cr;
  std::vector<float> ax, ay, az, ux, uy, uz, uu, bx, by, bz, va, vb, dv;
  std::vector<float> bsign, tsign;  // -1 for the negative sources: -s is s times -1, to the bit
  size_t balls = 0, tubes = 0;

  explicit PreparedField(const CMetaballs& m) {
    const int nb = MetaballsCount(m.nBalls, METABALLS_MAX_BALLS), nt = MetaballsCount(m.nTubes, METABALLS_MAX_TUBES);
    for (int i = 0; i < nb; ++i) {
      const CMetaBall& b = m.Balls[i];
      cx.push_back(b.centre.x), cy.push_back(b.centre.y), cz.push_back(b.centre.z), cr.push_back(b.radius);
      bsign.push_back(b.negative ? -1.0f : 1.0f);
    }
    for (int i = 0; i < nt; ++i) {
      const CMetaTube& t = m.Tubes[i];
      const CVector ab = t.b - t.a;
      ax.push_back(t.a.x), ay.push_back(t.a.y), az.push_back(t.a.z);
      ux.push_back(ab.x), uy.push_back(ab.y), uz.push_back(ab.z), uu.push_back(ab.dot(ab));
      bx.push_back(t.b.x), by.push_back(t.b.y), bz.push_back(t.b.z);
      va.push_back(t.va), vb.push_back(t.vb), dv.push_back(t.vb - t.va);
      tsign.push_back(t.negative ? -1.0f : 1.0f);
    }
    balls = cx.size(), tubes = ax.size();
    // Whole groups of four sources; the terms of the padding are never added.
    for (auto* v : {&cx, &cy, &cz, &cr, &bsign}) v->resize((balls + 3) / 4 * 4, 1.0f);
    for (auto* v : {&ax, &ay, &az, &ux, &uy, &uz, &uu, &bx, &by, &bz, &va, &vb, &dv, &tsign})
      v->resize((tubes + 3) / 4 * 4, 1.0f);
  }

  // The field at n points (at most ISOSURFACE_VALUES_BATCH).
  void Values(const CVector* p, int n, float* out) const {
    if (n == 1) {
      out[0] = Value(p[0]);
      return;
    }
#if defined(METABALLS_AVX)
    if (avx_) {
      for (int h = 0; h < n; h += 8) PointsAvx(p + h, n - h < 8 ? n - h : 8, out + h);
      return;
    }
#endif
    for (int h = 0; h < n; h += kLanes) Points(p + h, n - h < kLanes ? n - h : kLanes, out + h);
  }

  // The field at any number of points.
  void Many(const CVector* p, size_t n, float* out) const {
    for (size_t h = 0; h < n; h += ISOSURFACE_VALUES_BATCH)
      Values(p + h, n - h < (size_t)ISOSURFACE_VALUES_BATCH ? (int)(n - h) : ISOSURFACE_VALUES_BATCH, out + h);
  }

  // The field at one point.
  float Value(const CVector& p) const {
#if defined(__SSE2__)
    return Grouped(p);
#else
    float f = 0;
    for (size_t i = 0; i < balls; ++i) {
      const float x = p.x - cx[i], y = p.y - cy[i], z = p.z - cz[i];
      f += bsign[i] * (cr[i] / (x * x + y * y + z * z));
    }
    for (size_t i = 0; i < tubes; ++i) {
      const float dx = p.x - ax[i], dy = p.y - ay[i], dz = p.z - az[i];
      const float t = dx * ux[i] + dy * uy[i] + dz * uz[i];
      float d, pot;
      if (t <= 0) {
        d = dx * dx + dy * dy + dz * dz, pot = va[i];
      } else if (uu[i] <= t) {
        const float ex = p.x - bx[i], ey = p.y - by[i], ez = p.z - bz[i];
        d = ex * ex + ey * ey + ez * ez, pot = vb[i];
      } else {
        const float k = t / uu[i];
        const float qx = p.x - (ax[i] + k * ux[i]), qy = p.y - (ay[i] + k * uy[i]), qz = p.z - (az[i] + k * uz[i]);
        d = qx * qx + qy * qy + qz * qz, pot = va[i] + t * dv[i] / uu[i];
      }
      f += tsign[i] * (pot / d);
    }
    return f;
#endif
  }

 private:
#if defined(METABALLS_AVX)
  const bool avx_ = __builtin_cpu_supports("avx");

  static METABALLS_AVX_FN __m256 Sq8(__m256 x, __m256 y, __m256 z) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y)), _mm256_mul_ps(z, z));
  }
  static METABALLS_AVX_FN __m256 Select8(__m256 m, __m256 a, __m256 b) {
    return _mm256_or_ps(_mm256_and_ps(m, a), _mm256_andnot_ps(m, b));
  }

  // Points with eight lanes: the operations of Points, lane by lane.
  METABALLS_AVX_FN void PointsAvx(const CVector* p, int n, float* out) const {
    alignas(32) float lx[8], ly[8], lz[8];
    for (int j = 0; j < 8; ++j) {
      const CVector& q = p[j < n ? j : 0];
      lx[j] = q.x, ly[j] = q.y, lz[j] = q.z;
    }
    const __m256 px = _mm256_load_ps(lx), py = _mm256_load_ps(ly), pz = _mm256_load_ps(lz), zero = _mm256_setzero_ps();
    __m256 f = zero;
    for (size_t i = 0; i < balls; ++i) {
      const __m256 x = _mm256_sub_ps(px, _mm256_set1_ps(cx[i])), y = _mm256_sub_ps(py, _mm256_set1_ps(cy[i]));
      const __m256 z = _mm256_sub_ps(pz, _mm256_set1_ps(cz[i]));
      f = _mm256_add_ps(f, _mm256_mul_ps(_mm256_set1_ps(bsign[i]), _mm256_div_ps(_mm256_set1_ps(cr[i]), Sq8(x, y, z))));
    }
    for (size_t i = 0; i < tubes; ++i) {
      const __m256 x0 = _mm256_set1_ps(ax[i]), y0 = _mm256_set1_ps(ay[i]), z0 = _mm256_set1_ps(az[i]);
      const __m256 abx = _mm256_set1_ps(ux[i]), aby = _mm256_set1_ps(uy[i]), abz = _mm256_set1_ps(uz[i]);
      const __m256 L = _mm256_set1_ps(uu[i]), v0 = _mm256_set1_ps(va[i]);
      const __m256 dx = _mm256_sub_ps(px, x0), dy = _mm256_sub_ps(py, y0), dz = _mm256_sub_ps(pz, z0);
      const __m256 t =
          _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, abx), _mm256_mul_ps(dy, aby)), _mm256_mul_ps(dz, abz));
      const __m256 before = _mm256_cmp_ps(t, zero, _CMP_LE_OS);
      const __m256 after = _mm256_andnot_ps(before, _mm256_cmp_ps(L, t, _CMP_LE_OS));
      __m256 d = Sq8(dx, dy, dz), pot = v0;
      if (_mm256_movemask_ps(after)) {
        const __m256 ex = _mm256_sub_ps(px, _mm256_set1_ps(bx[i])), ey = _mm256_sub_ps(py, _mm256_set1_ps(by[i]));
        const __m256 ez = _mm256_sub_ps(pz, _mm256_set1_ps(bz[i]));
        d = Select8(after, Sq8(ex, ey, ez), d), pot = Select8(after, _mm256_set1_ps(vb[i]), pot);
      }
      const __m256 ends = _mm256_or_ps(before, after);
      if (_mm256_movemask_ps(ends) != 255) {
        const __m256 k = _mm256_div_ps(t, L);
        const __m256 qx = _mm256_sub_ps(px, _mm256_add_ps(x0, _mm256_mul_ps(k, abx)));
        const __m256 qy = _mm256_sub_ps(py, _mm256_add_ps(y0, _mm256_mul_ps(k, aby)));
        const __m256 qz = _mm256_sub_ps(pz, _mm256_add_ps(z0, _mm256_mul_ps(k, abz)));
        const __m256 pm = _mm256_add_ps(v0, _mm256_div_ps(_mm256_mul_ps(t, _mm256_set1_ps(dv[i])), L));
        d = Select8(ends, d, Sq8(qx, qy, qz)), pot = Select8(ends, pot, pm);
      }
      f = _mm256_add_ps(f, _mm256_mul_ps(_mm256_set1_ps(tsign[i]), _mm256_div_ps(pot, d)));
    }
    alignas(32) float r[8];
    _mm256_store_ps(r, f);
    for (int j = 0; j < n; ++j) out[j] = r[j];
  }
#endif
#if defined(__SSE2__)
  static constexpr int kLanes = 4;

  // The field at n points (at most four), one a lane (the lanes past n repeat
  // the first point).
  void Points(const CVector* p, int n, float* out) const {
    float lx[4], ly[4], lz[4];
    for (int j = 0; j < 4; ++j) {
      const CVector& q = p[j < n ? j : 0];
      lx[j] = q.x, ly[j] = q.y, lz[j] = q.z;
    }
    const __m128 px = _mm_loadu_ps(lx), py = _mm_loadu_ps(ly), pz = _mm_loadu_ps(lz), zero = _mm_setzero_ps();
    __m128 f = zero;
    for (size_t i = 0; i < balls; ++i) {
      const __m128 x = _mm_sub_ps(px, _mm_set1_ps(cx[i])), y = _mm_sub_ps(py, _mm_set1_ps(cy[i]));
      const __m128 z = _mm_sub_ps(pz, _mm_set1_ps(cz[i]));
      f = _mm_add_ps(f, _mm_mul_ps(_mm_set1_ps(bsign[i]), _mm_div_ps(_mm_set1_ps(cr[i]), Sq(x, y, z))));
    }
    for (size_t i = 0; i < tubes; ++i) {
      const __m128 x0 = _mm_set1_ps(ax[i]), y0 = _mm_set1_ps(ay[i]), z0 = _mm_set1_ps(az[i]);
      const __m128 abx = _mm_set1_ps(ux[i]), aby = _mm_set1_ps(uy[i]), abz = _mm_set1_ps(uz[i]);
      const __m128 L = _mm_set1_ps(uu[i]), v0 = _mm_set1_ps(va[i]);
      const __m128 dx = _mm_sub_ps(px, x0), dy = _mm_sub_ps(py, y0), dz = _mm_sub_ps(pz, z0);
      const __m128 t = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, abx), _mm_mul_ps(dy, aby)), _mm_mul_ps(dz, abz));
      const __m128 before = _mm_cmple_ps(t, zero), after = _mm_andnot_ps(before, _mm_cmple_ps(L, t));
      __m128 d = Sq(dx, dy, dz), pot = v0;
      // Only the cases some lane takes (most sources lie beyond one end for
      // every point of a batch).
      if (_mm_movemask_ps(after)) {
        const __m128 ex = _mm_sub_ps(px, _mm_set1_ps(bx[i])), ey = _mm_sub_ps(py, _mm_set1_ps(by[i]));
        const __m128 ez = _mm_sub_ps(pz, _mm_set1_ps(bz[i]));
        d = Select(after, Sq(ex, ey, ez), d), pot = Select(after, _mm_set1_ps(vb[i]), pot);
      }
      const __m128 ends = _mm_or_ps(before, after);
      if (_mm_movemask_ps(ends) != 15)
        Middle(px, py, pz, x0, y0, z0, abx, aby, abz, t, L, v0, _mm_set1_ps(dv[i]), ends, &d, &pot);
      f = _mm_add_ps(f, _mm_mul_ps(_mm_set1_ps(tsign[i]), _mm_div_ps(pot, d)));
    }
    float r[4];
    _mm_storeu_ps(r, f);
    for (int j = 0; j < n; ++j) out[j] = r[j];
  }

  static __m128 Sq(__m128 x, __m128 y, __m128 z) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
  }
  static __m128 Select(__m128 m, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
  // A tube's distance and strength at the projection of p on it, taken in the
  // lanes outside ends (t is the projection's dot product, L the squared length).
  static void Middle(__m128 px, __m128 py, __m128 pz, __m128 x0, __m128 y0, __m128 z0, __m128 abx, __m128 aby,
                     __m128 abz, __m128 t, __m128 L, __m128 v0, __m128 dv, __m128 ends, __m128* d, __m128* pot) {
    const __m128 k = _mm_div_ps(t, L);
    const __m128 qx = _mm_sub_ps(px, _mm_add_ps(x0, _mm_mul_ps(k, abx)));
    const __m128 qy = _mm_sub_ps(py, _mm_add_ps(y0, _mm_mul_ps(k, aby)));
    const __m128 qz = _mm_sub_ps(pz, _mm_add_ps(z0, _mm_mul_ps(k, abz)));
    const __m128 pm = _mm_add_ps(v0, _mm_div_ps(_mm_mul_ps(t, dv), L));
    *d = Select(ends, *d, Sq(qx, qy, qz)), *pot = Select(ends, *pot, pm);
  }

  // The field at one point: the terms of four sources at once, added in order.
  float Grouped(const CVector& p) const {
    const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), pz = _mm_set1_ps(p.z), zero = _mm_setzero_ps();
    float f = 0, r[4];
    for (size_t i = 0; i < balls; i += 4) {
      const __m128 x = _mm_sub_ps(px, _mm_loadu_ps(&cx[i])), y = _mm_sub_ps(py, _mm_loadu_ps(&cy[i]));
      const __m128 z = _mm_sub_ps(pz, _mm_loadu_ps(&cz[i]));
      _mm_storeu_ps(r, _mm_mul_ps(_mm_loadu_ps(&bsign[i]), _mm_div_ps(_mm_loadu_ps(&cr[i]), Sq(x, y, z))));
      for (size_t j = 0; j < 4 && i + j < balls; ++j) f += r[j];
    }
    for (size_t i = 0; i < tubes; i += 4) {
      const __m128 x0 = _mm_loadu_ps(&ax[i]), y0 = _mm_loadu_ps(&ay[i]), z0 = _mm_loadu_ps(&az[i]);
      const __m128 abx = _mm_loadu_ps(&ux[i]), aby = _mm_loadu_ps(&uy[i]), abz = _mm_loadu_ps(&uz[i]);
      const __m128 L = _mm_loadu_ps(&uu[i]);
      const __m128 dx = _mm_sub_ps(px, x0), dy = _mm_sub_ps(py, y0), dz = _mm_sub_ps(pz, z0);
      const __m128 t =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, abx), _mm_mul_ps(dy, aby)), _mm_mul_ps(dz, abz));
      const __m128 before = _mm_cmple_ps(t, zero), after = _mm_andnot_ps(before, _mm_cmple_ps(L, t));
      const __m128 v0 = _mm_loadu_ps(&va[i]);
      const __m128 ex = _mm_sub_ps(px, _mm_loadu_ps(&bx[i])), ey = _mm_sub_ps(py, _mm_loadu_ps(&by[i]));
      const __m128 ez = _mm_sub_ps(pz, _mm_loadu_ps(&bz[i]));
      __m128 d = Select(after, Sq(ex, ey, ez), Sq(dx, dy, dz));
      __m128 pot = Select(after, _mm_loadu_ps(&vb[i]), v0);
      const __m128 ends = _mm_or_ps(before, after);
      if (_mm_movemask_ps(ends) != 15)
        Middle(px, py, pz, x0, y0, z0, abx, aby, abz, t, L, v0, _mm_loadu_ps(&dv[i]), ends, &d, &pot);
      _mm_storeu_ps(r, _mm_mul_ps(_mm_loadu_ps(&tsign[i]), _mm_div_ps(pot, d)));
      for (size_t j = 0; j < 4 && i + j < tubes; ++j) f += r[j];
    }
    return f;
  }
#else
  static constexpr int kLanes = 1;
  void Points(const CVector* p, int, float* out) const { out[0] = Value(p[0]); }
#endif
};

// The vertex between two corners that cross the level, the field read by value.
template <class Value>
CVector Crossing(float iso, Value value, const CVector& P, const CVector& Q, float vP, float vQ, int steps) {
  CVector A = P, B = Q;
  float vA = vP, vB = vQ;
  if (vP < iso) A = Q, vA = vQ, B = P, vB = vP;
  if (!((vA > iso && iso > vB) || (vA < iso && iso < vB))) return A;
  const float small2 = SMALLF2;
  CVector X = A + ((iso - vA) / (vB - vA)) * (B - A);
  float f = IsoClampValue(value(X));
  for (int s = 0; s < steps; ++s) {
    if (std::fabs(f - iso) <= small2) break;
    if (f >= iso)
      A = X, vA = f;
    else
      B = X, vB = f;
    X = A + ((iso - vA) / (vB - vA)) * (B - A);
    f = IsoClampValue(value(X));
  }
  if (f >= iso) return X + ((iso - f) / (vB - f)) * (B - X);
  return A + ((iso - vA) / (f - vA)) * (X - A);
}

// An edge whose crossing is wanted: its ends as the sweep gives them.
struct CrossingAsk {
  CVector P, Q;
  float vP, vQ;
};

// Crossing of every edge of ask into out, the field read by values (any number
// of points at once): each edge takes Crossing's steps, the points of the
// edges still walking read together at each step.
template <class Values>
void Crossings(float iso, Values values, const CrossingAsk* ask, size_t n, int steps, CVector* out) {
  struct Walk {
    CVector A, B, X;
    float vA, vB, f;
  };
  const float small2 = SMALLF2;
  const size_t kChunk = 512;
  std::vector<Walk> w;
  std::vector<int> open, next;
  std::vector<CVector> at;
  std::vector<float> got;
  for (size_t c0 = 0; c0 < n; c0 += kChunk) {
    const size_t m = n - c0 < kChunk ? n - c0 : kChunk;
    w.resize(m);
    open.clear();
    at.clear();
    for (size_t e = 0; e < m; ++e) {
      const CrossingAsk& a = ask[c0 + e];
      Walk& k = w[e];
      k.A = a.P, k.B = a.Q, k.vA = a.vP, k.vB = a.vQ;
      if (a.vP < iso) k.A = a.Q, k.vA = a.vQ, k.B = a.P, k.vB = a.vP;
      if (!((k.vA > iso && iso > k.vB) || (k.vA < iso && iso < k.vB))) {
        out[c0 + e] = k.A;
        continue;
      }
      k.X = k.A + ((iso - k.vA) / (k.vB - k.vA)) * (k.B - k.A);
      open.push_back((int)e);
      at.push_back(k.X);
    }
    std::vector<int> walking(open);
    for (int s = 0;; ++s) {
      got.resize(at.size());
      values(at.data(), at.size(), got.data());
      for (size_t q = 0; q < open.size(); ++q) w[(size_t)open[q]].f = IsoClampValue(got[q]);
      if (s == steps) break;
      next.clear();
      at.clear();
      for (int e : open) {
        Walk& k = w[(size_t)e];
        if (std::fabs(k.f - iso) <= small2) continue;
        if (k.f >= iso)
          k.A = k.X, k.vA = k.f;
        else
          k.B = k.X, k.vB = k.f;
        k.X = k.A + ((iso - k.vA) / (k.vB - k.vA)) * (k.B - k.A);
        next.push_back(e);
        at.push_back(k.X);
      }
      open.swap(next);
      if (open.empty()) break;
    }
    for (int e : walking) {
      const Walk& k = w[(size_t)e];
      out[c0 + (size_t)e] = k.f >= iso ? k.X + ((iso - k.f) / (k.vB - k.f)) * (k.B - k.X)
                                       : k.A + ((iso - k.vA) / (k.f - k.vA)) * (k.X - k.A);
    }
  }
}

// The seven points of a central difference at p (p first) and the unit
// gradient their field values give.
void DifferencePoints(const CVector& p, CVector* q) {
  const float h = SMALLF2;
  for (int k = 0; k < 7; ++k) q[k] = p;
  q[1].x += h, q[2].x -= h, q[3].y += h, q[4].y -= h, q[5].z += h, q[6].z -= h;
}
CVector DifferenceGradient(const float* v) {
  CVector g = {v[1] - v[2], v[3] - v[4], v[5] - v[6]};
  g.Normalise();
  return g;
}

// The direction of the balls' summed gradient at p, not yet normalised.
CVector BallsGradient(const CMetaballs& m, const CVector& p) {
  CVector g = {0, 0, 0};
  const int nb = MetaballsCount(m.nBalls, METABALLS_MAX_BALLS);
  for (int i = 0; i < nb; ++i) {
    const CMetaBall& b = m.Balls[i];
    const CVector d = p - b.centre;
    const float d2 = d.dot(d);
    const float k = 2 * b.radius / (d2 * d2);
    g = b.negative ? g + k * d : g - k * d;
  }
  return g;
}

// The normal at p of a set with tubes: central differences, the seven points
// read by values (p first), then the side the field falls to.
template <class Values>
CVector TubesNormal(Values values, const CVector& p) {
  CVector q[7];
  DifferencePoints(p, q);
  float v[8];
  values(q, 7, v);
  CVector g = DifferenceGradient(v);
  const CVector r = p + 0.1f * g;
  float w;
  values(&r, 1, &w);
  if (w > v[0]) g.neg();
  return g;
}

}  // namespace

float CMetaballs::Potentiel(const CVector& p) const {
  float f = 0;
  const int nb = MetaballsCount(nBalls, METABALLS_MAX_BALLS), nt = MetaballsCount(nTubes, METABALLS_MAX_TUBES);
  for (int i = 0; i < nb; ++i) {
    const CMetaBall& b = Balls[i];
    const float s = b.radius / dist(p, b.centre);
    f += b.negative ? -s : s;
  }
  for (int i = 0; i < nt; ++i) {
    const CMetaTube& t = Tubes[i];
    const float s = PotentielPointSegment(p, t.a, t.b, t.va, t.vb) / DistancePointSegment(p, t.a, t.b);
    f += t.negative ? -s : s;
  }
  return f;
}

CVector CMetaballs::Gradiant(const CVector& p) const {
  if (nTubes != 0)
    return TubesNormal(
        [this](const CVector* q, int n, float* v) {
          for (int j = 0; j < n; ++j) v[j] = Potentiel(q[j]);
        },
        p);
  const float f0 = Potentiel(p);
  CVector g = BallsGradient(*this, p);
  g.Normalise();
  const CVector q = p + 0.1f * g;
  if (Potentiel(q) > f0) g.neg();
  return g;
}

void CMetaballs::Init() {
  const float e = Extent;
  WorldMin.Init(e, e, e);
  WorldMax.Init(-e, -e, -e);
  const float iso = Equipotentielle;
  auto widen = [this](const CVector& c, float m) {
    const float lo[3] = {c.x - m, c.y - m, c.z - m}, hi[3] = {c.x + m, c.y + m, c.z + m};
    float* mn[3] = {&WorldMin.x, &WorldMin.y, &WorldMin.z};
    float* mx[3] = {&WorldMax.x, &WorldMax.y, &WorldMax.z};
    for (int a = 0; a < 3; ++a) {
      if (lo[a] < *mn[a]) *mn[a] = lo[a];
      if (hi[a] > *mx[a]) *mx[a] = hi[a];
    }
  };
  if (iso > 0) {
    const int nb = MetaballsCount(nBalls, METABALLS_MAX_BALLS), nt = MetaballsCount(nTubes, METABALLS_MAX_TUBES);
    for (int i = 0; i < nb; ++i) widen(Balls[i].centre, Balls[i].radius / iso);
    for (int i = 0; i < nt; ++i) {
      widen(Tubes[i].a, 2 * Tubes[i].va / iso);
      widen(Tubes[i].b, Tubes[i].vb / iso);
    }
  }
  WorldMin = WorldMin - CVector{1, 1, 1};
  WorldMax = WorldMax + CVector{1, 1, 1};
  if (CellSize > 0) {
    // Bounds past 2^28 cells are kept there; such grids are refused later.
    auto cell = [](float w, float cs) {
      const float c = w / cs;
      if (!(c > -268435456.0f)) return -268435456;
      if (!(c < 268435456.0f)) return 268435456;
      return (int)c;
    };
    CellMin[0] = cell(WorldMin.x, CellSize), CellMin[1] = cell(WorldMin.y, CellSize), CellMin[2] = cell(WorldMin.z, CellSize);
    CellMax[0] = cell(WorldMax.x, CellSize), CellMax[1] = cell(WorldMax.y, CellSize), CellMax[2] = cell(WorldMax.z, CellSize);
  }
}

CVector CMetaballs::EquiPotentielle(const CVector& P, const CVector& Q, float vP, float vQ, int steps) const {
  return Crossing(Equipotentielle, [this](const CVector& x) { return Potentiel(x); }, P, Q, vP, vQ, steps);
}

namespace {

// The set as a field for the sweep. Its vertices are shared only at one
// place: shared within SMALLF, as the search within the column starts and
// layers would have them, two crossings of different edges near one point
// made one vertex in some cells and two in others, and the mesh cracks there.
// A grid edge is shared by up to four cells, and each asks for its crossing:
// the placements are kept by edge. The sweep asks only for edges whose ends lie
// strictly on both sides of the level (never a value that is not a number), where
// the placement does not depend on the ends' order, so the key takes them sorted.
// The sweep tells the field every crossing first, and they are placed together,
// the points of many edges read at once.
struct MetaballsField {
  const CMetaballs* set;
  const PreparedField* sources;
  int steps;
  struct EdgeKey {
    uint32_t c[6];
    bool operator==(const EdgeKey& o) const { return std::memcmp(c, o.c, sizeof c) == 0; }
  };
  struct EdgeHash {
    size_t operator()(const EdgeKey& k) const {
      uint64_t h = 0x9e3779b97f4a7c15ULL;
      for (uint32_t v : k.c) h = (h ^ v) * 0xff51afd7ed558ccdULL;
      return (size_t)(h ^ (h >> 32));
    }
  };
  // The wanted edges, in the order first asked, and their placements; a
  // table of their indices by key (open addressing, -1 free) finds each one.
  std::vector<CrossingAsk> asked;
  std::vector<CVector> placed;
  std::vector<int> slots;
  void ExactSharing() {}
  float Value(const CVector& p) const { return sources->Value(p); }
  void Values(const CVector* p, int n, float* out) const { sources->Values(p, n, out); }
  static EdgeKey Key(const CVector& P, const CVector& Q) {
    uint32_t a[3], b[3];
    std::memcpy(a, &P.x, 4), std::memcpy(a + 1, &P.y, 4), std::memcpy(a + 2, &P.z, 4);
    std::memcpy(b, &Q.x, 4), std::memcpy(b + 1, &Q.y, 4), std::memcpy(b + 2, &Q.z, 4);
    EdgeKey k;
    const bool swap = std::lexicographical_compare(b, b + 3, a, a + 3);
    std::copy(swap ? b : a, (swap ? b : a) + 3, k.c);
    std::copy(swap ? a : b, (swap ? a : b) + 3, k.c + 3);
    return k;
  }
  // The slot of k: its own, or the free one where it would go.
  size_t Slot(const EdgeKey& k) const {
    const size_t mask = slots.size() - 1;
    size_t i = EdgeHash()(k) & mask;
    while (slots[i] >= 0) {
      const CrossingAsk& a = asked[(size_t)slots[i]];
      if (Key(a.P, a.Q) == k) break;
      i = (i + 1) & mask;
    }
    return i;
  }
  int Want(const CVector& P, float vP, const CVector& Q, float vQ) {
    if (2 * (asked.size() + 1) > slots.size()) Grow();
    const size_t i = Slot(Key(P, Q));
    if (slots[i] >= 0) return slots[i];
    slots[i] = (int)asked.size();
    asked.push_back({P, Q, vP, vQ});
    return slots[i];
  }
  void Grow() {
    std::vector<int> old(slots.empty() ? 1024 : 2 * slots.size(), -1);
    old.swap(slots);
    for (int j : old)
      if (j >= 0) slots[Slot(Key(asked[(size_t)j].P, asked[(size_t)j].Q))] = j;
  }
  void PlaceWanted() {
    std::vector<int>().swap(slots);
    placed.resize(asked.size());
    Crossings(
        set->Equipotentielle, [this](const CVector* p, size_t n, float* v) { sources->Many(p, n, v); },
        asked.data(), asked.size(), steps, placed.data());
    std::vector<CrossingAsk>().swap(asked);
  }
  CVector Placed(int id) const { return placed[(size_t)id]; }
  CVector Place(const CVector& P, float vP, const CVector& Q, float vQ, float) const {
    return Crossing(
        set->Equipotentielle, [this](const CVector& x) { return sources->Value(x); }, P, Q, vP, vQ, steps);
  }
};

}  // namespace

namespace {

// Gradiant of every point, the field read by many points at once: with tubes
// the seven points of TubesNormal of a run of points together, then their
// orientation points; without, Gradiant's sum and its two field values.
void VertexNormals(const CMetaballs& m, const PreparedField& sources, const CVector* p, size_t n, CVector* out) {
  const size_t kRun = 256;
  std::vector<CVector> at;
  std::vector<float> v, w;
  for (size_t r0 = 0; r0 < n; r0 += kRun) {
    const size_t k = n - r0 < kRun ? n - r0 : kRun;
    at.clear();
    if (m.nTubes != 0) {
      at.resize(7 * k);
      for (size_t i = 0; i < k; ++i) DifferencePoints(p[r0 + i], &at[7 * i]);
      v.resize(at.size());
      sources.Many(at.data(), at.size(), v.data());
      at.clear();
      for (size_t i = 0; i < k; ++i) {
        const CVector g = DifferenceGradient(&v[7 * i]);
        out[r0 + i] = g;
        at.push_back(p[r0 + i] + 0.1f * g);
      }
      w.resize(k);
      sources.Many(at.data(), k, w.data());
      for (size_t i = 0; i < k; ++i)
        if (w[i] > v[7 * i]) out[r0 + i].neg();
      continue;
    }
    for (size_t i = 0; i < k; ++i) {
      const CVector& q = p[r0 + i];
      CVector g = BallsGradient(m, q);
      g.Normalise();
      out[r0 + i] = g;
      at.push_back(q);
    }
    for (size_t i = 0; i < k; ++i) at.push_back(p[r0 + i] + 0.1f * out[r0 + i]);
    v.resize(2 * k);
    sources.Many(at.data(), 2 * k, v.data());
    for (size_t i = 0; i < k; ++i)
      if (v[k + i] > v[i]) out[r0 + i].neg();
  }
}

}  // namespace

int64_t CMetaballs::Calculate() {
  if (nBalls <= 0 && nTubes <= 0) {
    Result.nVertices = Result.nFaces = 0;
    return -1;
  }
  const int steps = VertexBuffer ? 1 : Iter;
  auto empty = [this]() {
    if (Built) Result.Free();
    Result.Init(0, 0);
    Built = 1;
    Centre.Init(0, 0, 0);
    Result.Coo = Centre;
    strcpy(Result.Name, "Metaballs");
    if (VB && IsoSurfaceBufferHook) IsoSurfaceBufferHook(&VB, nullptr, Normals, 1);
    nCells = 0;
    return 0;
  };
  if (!(Equipotentielle > 0) || !(CellSize > 0)) return empty();
  Init();
  int mn[3], mx[3];
  for (int a = 0; a < 3; ++a) mn[a] = CellMin[a] - 3, mx[a] = CellMax[a] + 3;
  const PreparedField sources(*this);
  MetaballsField field{this, &sources, steps, {}, {}, {}};
  IsoSurfaceSweep<MetaballsField> sweep;
  if (!sweep.Begin(mn, mx, CellSize)) return empty();
  const int nb = MetaballsCount(nBalls, METABALLS_MAX_BALLS), nt = MetaballsCount(nTubes, METABALLS_MAX_TUBES);
  for (int i = 0; i < nb; ++i)
    if (!sweep.Activate(Balls[i].centre)) return empty();
  for (int i = 0; i < nt; ++i)
    for (int s = 0; s < 20; ++s) {
      const CMetaTube& t = Tubes[i];
      const CVector p = t.a + ((float)s * 0.05f) * (t.b - t.a);
      if (!sweep.Activate(p)) return empty();
    }
  sweep.Evaluate(field);
  if (!sweep.Sweep(field, Equipotentielle)) return empty();
  nCells = sweep.cells;

  const int nv = (int)sweep.vertices.size(), nf = (int)(sweep.faces.size() / 3);
  if (Built) Result.Free();
  Result.Init(nv, nf);
  Built = 1;
  Centre.Init(0, 0, 0);
  if (Centring && nv > 0) {
    CVector s = {0, 0, 0};
    for (const CVector& v : sweep.vertices) s = s + v;
    Centre.Init(s.x / (float)nv, s.y / (float)nv, s.z / (float)nv);
  }
  for (int i = 0; i < nf; ++i) Result.Faces[i].Init(sweep.faces[3 * i], sweep.faces[3 * i + 1], sweep.faces[3 * i + 2]);
  for (int i = 0; i < nv; ++i) Result.Vertices[i].Stok = sweep.vertices[i] - Centre;
  Result.SetFaces();
  std::vector<CVector> normals((size_t)nv);
  VertexNormals(*this, sources, sweep.vertices.data(), (size_t)nv, normals.data());
  for (int i = 0; i < nv; ++i) {
    const CVector n = normals[(size_t)i];
    CVertex& v = Result.Vertices[i];
    v.Norm = n;
    if (Normals)
      v.Map.Init(n.x / 2 + 0.5f, n.y / 2);
    else
      v.Map.Init((n.x + n.z) / 4 + 0.5f, n.y / 2 + 0.5f);
  }
  Result.Coo = Centre;
  strcpy(Result.Name, "Metaballs");
  if (VertexBuffer && IsoSurfaceBufferHook) IsoSurfaceBufferHook(&VB, &Result, Normals, 0);
  return nCells;
}

void CMetaballs::Free() {
  Built = 0;
  if (VertexBuffer && VB && IsoSurfaceBufferHook) IsoSurfaceBufferHook(&VB, nullptr, Normals, 1);
  Result.Free();
}
