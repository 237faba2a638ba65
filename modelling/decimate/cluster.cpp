// Vertex clustering on a 256-cubed grid over the object's box, with a new colour
// texture of one 2 x 2 texel patch per rebuilt face.
#include "modelling/decimate/cluster.h"

#include <limits.h>  // Required for: INT_MAX, LLONG_MAX
#include <math.h>    // Required for: sqrt(), fmodf()
#include <stdint.h>  // Required for: uint32_t, uint64_t
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), memset()

#include <new>       // Required for: std::nothrow
#include <algorithm>  // Required for: std::sort(), std::fill()
#include <vector>     // Required for: std::vector

#include "mesh/object/object3d.h"

#if defined(__linux__)
#endif

namespace {

enum { kCells = 256, kMaxSide = 16384 };

// (int)(size x t) mod size by a true modulo; a value that is not a number
// reads 0, one past the int range wraps by fmodf first.
inline int Wrap(float t, int size) {
  float s = (float)size * t;
  if (s >= 0.0f && s < (float)size) return (int)s;  // the common case: no division
  if (!(s > -1.0e9f && s < 1.0e9f)) {
    if (s != s || s - s != 0.0f) return 0;  // NaN or infinite
    s = fmodf(s, (float)size);
  }
  int i = (int)s % size;
  return i < 0 ? i + size : i;
}

// The grid coordinate of c on one axis of the box: 0 to 255; an axis without
// extent (or a value that is not a number) uses 0.
inline int Axis(float c, float lo, float hi) {
  const float e = hi - lo;
  if (!(e > 0.0f)) return 0;
  const float k = (c - lo) * 255.0f / e;
  if (!(k > 0.0f)) return 0;
  if (k >= 255.0f) return 255;
  return (int)k;
}

// The representative of every vertex: the first vertex, in index order, of
// its cell. The vertices are ordered by key with a stable two-pass radix sort,
// so each run of one key starts with its cell's first vertex.
void Representatives(const std::vector<int>& key, std::vector<int>& rep) {
  const size_t n = key.size();
  std::vector<int> order(n), tmp(n);
  std::vector<size_t> at(4097);
  for (int pass = 0; pass < 2; ++pass) {
    const int shift = 12 * pass;
    const std::vector<int>& from = order;
    std::fill(at.begin(), at.end(), 0);
    for (size_t i = 0; i < n; ++i) ++at[(size_t)((key[pass ? (size_t)from[i] : i] >> shift) & 4095) + 1];
    for (size_t b = 1; b <= 4096; ++b) at[b] += at[b - 1];
    for (size_t i = 0; i < n; ++i) {
      const int v = pass ? from[i] : (int)i;
      tmp[at[(size_t)((key[(size_t)v] >> shift) & 4095)]++] = v;
    }
    order.swap(tmp);
  }
  for (size_t i = 0; i < n;) {
    const int first = order[i], k = key[(size_t)first];
    for (; i < n && key[(size_t)order[i]] == k; ++i) rep[(size_t)order[i]] = first;
  }
}

// One rebuilt face by its first two representatives as a pair (lo, hi), its
// third c and its rank among the rebuilt faces. Equal tags with equal pairs
// mean equal third representatives, so (lo, hi, c) tells repeats.
struct Rebuilt {
  int hi, c, rank;
};

// A collapsed face: its index and its corners' representatives.
struct Collapsed {
  int face;
  int r[3];
};

inline bool Before(const Rebuilt& x, const Rebuilt& y) {
  return x.hi != y.hi ? x.hi < y.hi : x.c != y.c ? x.c < y.c : x.rank < y.rank;
}

// Marks kept[rank] for the first of every repeat group among the collapsed
// faces (in rank order): they are gathered by the lower of their first two
// representatives, each bucket in rank order.
void KeepFirsts(const std::vector<Collapsed>& col, int nv, std::vector<char>& kept) {
  const size_t m = col.size();
  auto lower = [](const Collapsed& f) { return f.r[0] < f.r[1] ? f.r[0] : f.r[1]; };
  std::vector<int> at((size_t)nv + 2, 0);
  for (size_t i = 0; i < m; ++i) ++at[(size_t)lower(col[i]) + 2];
  for (size_t v = 2; v < at.size(); ++v) at[v] += at[v - 1];
  std::vector<Rebuilt> bucket(m);
  for (size_t i = 0; i < m; ++i) {
    const Collapsed& f = col[i];
    bucket[(size_t)at[(size_t)lower(f) + 1]++] = Rebuilt{f.r[0] < f.r[1] ? f.r[1] : f.r[0], f.r[2], (int)i};
  }
  // Buckets [at[v], at[v + 1]) now hold lower = v in rank order.
  for (int v = 0; v < nv; ++v) {
    Rebuilt* b = bucket.data() + at[(size_t)v];
    const int size = at[(size_t)v + 1] - at[(size_t)v];
    if (size <= 16) {
      for (int i = 0; i < size; ++i) {
        bool repeat = false;
        for (int j = 0; j < i && !repeat; ++j) repeat = b[j].hi == b[i].hi && b[j].c == b[i].c;
        kept[(size_t)b[i].rank] = !repeat;
      }
    } else {
      std::sort(b, b + size, Before);
      for (int i = 0; i < size; ++i) kept[(size_t)b[i].rank] = i == 0 || b[i].hi != b[i - 1].hi || b[i].c != b[i - 1].c;
    }
  }
}

inline const unsigned char* Texel(const ClusterImage& image, float u, float v) {
  return image.Pixels + ClusterTexelOffset(image.Width, image.Height, u, v);
}

const unsigned char kWhite[4] = {255, 255, 255, 255};

// The image of texture index nt; null when it holds no texture.
inline const ClusterImage* Slot(const ClusterImage* slots, int nSlots, int nt) {
  if (!slots || nt < 0 || nt >= nSlots) return nullptr;
  const ClusterImage& s = slots[nt];
  return s.Pixels && s.Width > 0 && s.Height > 0 ? &s : nullptr;
}

inline const unsigned char* Sample(const ClusterImage* image, const CVector2& m) {
  return image ? Texel(*image, m.x, m.y) : kWhite;
}

}  // namespace

long long ClusterTexelOffset(int width, int height, float u, float v) {
  // Offsets of an image past 2^61 texels would not fit: texel 0.
  if (width <= 0 || height <= 0 || (long long)width * height > LLONG_MAX / 4) return 0;
  const long long x = Wrap(u, width), y = Wrap(v, height);
  return 4 * (x + (long long)width * y);
}

void ClusterSample(const ClusterImage& image, float u, float v, int* r, int* g, int* b) {
  const ClusterImage* s = image.Pixels && image.Width > 0 && image.Height > 0 ? &image : nullptr;
  const unsigned char* p = Sample(s, CVector2{{u}, {v}});
  if (r) *r = p[0];
  if (g) *g = p[1];
  if (b) *b = p[2];
}

bool Delaunay(CObject3D* obj, const ClusterImage* slots, int nSlots, int newSlot, ClusterTexture* texture) {
  if (texture) *texture = ClusterTexture{nullptr, 0, 0};
  if (obj) obj->awake();
  if (!obj || newSlot < 0 || newSlot > SHRT_MAX || obj->nVertices <= 0 || !obj->Vertices || obj->nFaces < 0 ||
      !AllFaceCornersValid(*obj))
    return false;
  const int nv = obj->nVertices, nf = obj->nFaces;
  CVertex* V = obj->Vertices;
  const CFace* F = obj->Faces;

  CVector mn, mx;
  Box(obj, mn, mx);

  // Cells and representatives, in index order; the representative's colour
  // sums the samples of its cell's vertices and its count is theirs.
  const ClusterImage* t0 = nf > 0 ? Slot(slots, nSlots, F[0].nT) : nullptr;
  std::vector<int> key((size_t)nv), rep((size_t)nv), count((size_t)nv, 0);
  std::vector<float> sum((size_t)nv * 3);
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    key[(size_t)i] = Axis(p.x, mn.x, mx.x) + kCells * Axis(p.y, mn.y, mx.y) + kCells * kCells * Axis(p.z, mn.z, mx.z);
  }
  Representatives(key, rep);
  for (int i = 0; i < nv; ++i) {
    const int r = rep[(size_t)i];
    const unsigned char* c = Sample(t0, V[i].Map);
    float* s = &sum[(size_t)r * 3];
    if (r == i) {
      s[0] = c[0], s[1] = c[1], s[2] = c[2];
    } else {
      s[0] += c[0], s[1] += c[1], s[2] += c[2];
    }
    ++count[(size_t)r];
  }

  // Collapsed faces (a corner merged), in index order, with the
  // representatives of their corners, and which of them are kept.
  std::vector<Collapsed> col;
  col.reserve((size_t)nf);  // untouched room costs no pages
  for (int i = 0; i < nf; ++i) {
    const CFace& f = F[i];
    const int r0 = rep[(size_t)f.v0], r1 = rep[(size_t)f.v1], r2 = rep[(size_t)f.v2];
    if (r0 != f.v0 || r1 != f.v1 || r2 != f.v2) col.push_back(Collapsed{i, {r0, r1, r2}});
  }
  const int collapsed = (int)col.size(), copied = nf - collapsed;
  if ((long long)nv + 3LL * collapsed > INT_MAX) return false;
  int side = 0, kept = 0;
  std::vector<char> first((size_t)collapsed);
  if (collapsed > 0) {
    const int n = (int)(sqrt((double)collapsed) * 0.0625 + 0.9375);
    side = 32 * n;
    if (n <= 0 || side > kMaxSide) return false;
    KeepFirsts(col, nv, first);
    for (char c : first) kept += c;
  }

  unsigned char* pixels = nullptr;
  if (side > 0) {
    const size_t bytes = (size_t)side * (size_t)side * 4;
    pixels = (unsigned char*)malloc(bytes);
    if (!pixels) return false;
    memset(pixels, 255, bytes);
  }
  // Every entry of both arrays is written whole below.
  const int nvNew = nv + 3 * collapsed, nfNew = copied + kept;
  CVertex* nvArray = new (std::nothrow) CVertex[nvNew > 0 ? nvNew : 1];
  CFace* nfArray = new (std::nothrow) CFace[nfNew > 0 ? nfNew : 1];
  if (!nvArray || !nfArray) {
    delete[] nvArray;
    delete[] nfArray;
    free(pixels);
    return false;
  }
  memcpy(nvArray, V, sizeof(CVertex) * (size_t)nv);

  // One pass in index order: copied faces first in the new array, kept rebuilt
  // faces after them. A rebuilt face takes three copies of its representatives
  // on the texel centres of its cell, which is painted whether it is kept or not.
  const int row = side / 2;
  const float T = (float)side;
  int next = nv, fc = 0, fr = copied;
  for (int i = 0, k = 0; i < nf; ++i) {
    const CFace& f = F[i];
    if (k >= collapsed || col[(size_t)k].face != i) {
      nfArray[fc++] = f;
      continue;
    }
    const int* r = col[(size_t)k].r;
    const bool keepIt = first[(size_t)k] != 0;
    const int cx = k % row, cy = k / row;
    ++k;
    const float mu[3] = {(2 * cx + 0.5f) / T, (2 * cx + 1.5f) / T, (2 * cx + 0.5f) / T};
    const float mv[3] = {(2 * cy + 0.5f) / T, (2 * cy + 0.5f) / T, (2 * cy + 1.5f) / T};
    for (int j = 0; j < 3; ++j) {
      CVertex& d = nvArray[next + j];
      const size_t s = (size_t)r[j];
      d = V[s];
      d.tag = key[s];
      d.tag2 = 0;
      d.Diffuse.Init(sum[s * 3], sum[s * 3 + 1], sum[s * 3 + 2]);
      d.flags = (short)(unsigned short)count[s];
      d.Map.x = mu[j];
      d.Map.y = mv[j];
    }
    const ClusterImage* own = Slot(slots, nSlots, f.nT);
    const unsigned char* c0 = Sample(own, V[f.v0].Map);
    const unsigned char* c1 = Sample(own, V[f.v1].Map);
    const unsigned char* c2 = Sample(own, V[f.v2].Map);
    unsigned char* p00 = pixels + 4 * ((size_t)2 * cx + (size_t)side * (size_t)(2 * cy));
    unsigned char* p10 = p00 + 4;
    unsigned char* p01 = p00 + 4 * (size_t)side;
    unsigned char* p11 = p01 + 4;
    for (int ch = 0; ch < 3; ++ch) {
      p00[ch] = c0[ch];
      p10[ch] = c1[ch];
      p01[ch] = c2[ch];
      p11[ch] = (unsigned char)((c1[ch] + c2[ch]) >> 1);
    }
    p00[3] = p10[3] = p01[3] = p11[3] = 255;
    if (keepIt) {
      CFace n{};
      n.Init(next, next + 1, next + 2);
      n.nT = (short)newSlot;
      n.tag = (int)((unsigned)r[0] + (unsigned)r[1] + (unsigned)r[2]);
      n.nL = r[0];
      n.nLV = r[1];
      nfArray[fr++] = n;
    }
    next += 3;
  }

  std::vector<int> source;
  if (KeyCount(obj) > 0) {
    source.resize((size_t)nvNew);
    for (int i = 0; i < nv; ++i) source[(size_t)i] = i;
    for (size_t k = 0, j = (size_t)nv; k < col.size(); ++k)
      for (int c = 0; c < 3; ++c) source[j++] = col[k].r[c];
  }
  ReplaceArrays(obj, nvArray, nvNew, nfArray, nfNew);
  if (!source.empty()) RemapKeys(obj, nv, source.data());
  obj->SetFaces();
  obj->CalculateNormals(-1);
  obj->Modified = 1;
  if (texture) {
    *texture = ClusterTexture{pixels, side, collapsed};
  } else {
    free(pixels);
  }
  return true;
}
