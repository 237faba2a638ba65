// Vertex clustering on a 256-cubed grid over the object's box, with a new colour
// texture of one 2 x 2 texel patch per rebuilt face.
#include "modelling/decimate/cluster.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: sqrt(), fmodf()
#include <stdint.h>  // Required for: uint32_t, uint64_t
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), memset()

#include <new>     // Required for: std::nothrow
#include <vector>  // Required for: std::vector

#include "mesh/object/object3d.h"

namespace {

enum { kCells = 256, kMaxSide = 16384 };

// (int)(size x t) mod size by a true modulo; a value that is not a number
// reads 0, one past the int range wraps by fmodf first.
inline int Wrap(float t, int size) {
  float s = (float)size * t;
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

inline uint32_t Mix(uint32_t k) {
  k ^= k >> 16;
  k *= 0x7feb352dU;
  k ^= k >> 15;
  k *= 0x846ca68bU;
  k ^= k >> 16;
  return k;
}

// The cells in use, by key: each holds the index of its first vertex.
class CellTable {
 public:
  explicit CellTable(int n) {
    size_t size = 16;
    while (size < (size_t)n * 2) size <<= 1;
    mask_ = size - 1;
    keys_.assign(size, -1);
    reps_.resize(size);
  }
  // The representative of key's cell; i becomes it when the cell is empty.
  int Find(int key, int i) {
    size_t h = Mix((uint32_t)key) & mask_;
    while (keys_[h] != -1) {
      if (keys_[h] == key) return reps_[h];
      h = (h + 1) & mask_;
    }
    keys_[h] = key;
    reps_[h] = i;
    return i;
  }

 private:
  size_t mask_;
  std::vector<int> keys_;
  std::vector<int> reps_;
};

// The rebuilt faces kept so far, by their tag and their first two
// representatives taken as a pair: a face whose tag and pair match one of
// them is a repeat.
class FaceTable {
 public:
  explicit FaceTable(int n) {
    size_t size = 16;
    while (size < (size_t)n * 2) size <<= 1;
    mask_ = size - 1;
    slots_.assign(size, Entry{-1, 0, 0});
  }
  // True when (tag, {a, b}) is new, and records it.
  bool Insert(int tag, int a, int b) {
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    const uint64_t k = ((uint64_t)(uint32_t)lo << 32 | (uint32_t)hi) * 0x9E3779B97F4A7C15ULL ^ (uint32_t)tag;
    size_t h = (size_t)(k >> 20) & mask_;
    while (slots_[h].lo != -1) {
      const Entry& e = slots_[h];
      if (e.lo == lo && e.hi == hi && e.tag == tag) return false;
      h = (h + 1) & mask_;
    }
    slots_[h] = Entry{lo, hi, tag};
    return true;
  }

 private:
  struct Entry {
    int lo, hi, tag;
  };
  size_t mask_;
  std::vector<Entry> slots_;
};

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
  if (width <= 0 || height <= 0) return 0;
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
  std::vector<int> key((size_t)nv), rep((size_t)nv), count((size_t)nv);
  std::vector<float> sum((size_t)nv * 3);
  {
    CellTable cells(nv);
    for (int i = 0; i < nv; ++i) {
      const CVector& p = V[i].Stok;
      const int k = Axis(p.x, mn.x, mx.x) + kCells * Axis(p.y, mn.y, mx.y) + kCells * kCells * Axis(p.z, mn.z, mx.z);
      const int r = cells.Find(k, i);
      const unsigned char* c = Sample(t0, V[i].Map);
      key[(size_t)i] = k;
      rep[(size_t)i] = r;
      float* s = &sum[(size_t)r * 3];
      if (r == i) {
        s[0] = c[0], s[1] = c[1], s[2] = c[2];
        count[(size_t)i] = 1;
      } else {
        s[0] += c[0], s[1] += c[1], s[2] += c[2];
        ++count[(size_t)r];
      }
    }
  }

  // Collapsed faces (a corner merged) and which of them are kept.
  std::vector<char> keep((size_t)nf, 1);
  int collapsed = 0, kept = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = F[i];
    if (rep[(size_t)f.v0] == f.v0 && rep[(size_t)f.v1] == f.v1 && rep[(size_t)f.v2] == f.v2) continue;
    keep[(size_t)i] = 0;
    ++collapsed;
  }
  const int copied = nf - collapsed;
  if ((long long)nv + 3LL * collapsed > INT_MAX) return false;
  int side = 0;
  if (collapsed > 0) {
    const int n = (int)(sqrt((double)collapsed) * 0.0625 + 0.9375);
    side = 32 * n;
    if (n <= 0 || side > kMaxSide) return false;
    FaceTable seen(collapsed);
    for (int i = 0; i < nf; ++i) {
      const CFace& f = F[i];
      if (keep[(size_t)i]) continue;
      const int a = rep[(size_t)f.v0], b = rep[(size_t)f.v1], c = rep[(size_t)f.v2];
      const int tag = (int)((unsigned)a + (unsigned)b + (unsigned)c);
      if (seen.Insert(tag, a, b)) {
        keep[(size_t)i] = 2;
        ++kept;
      }
    }
  }

  unsigned char* pixels = nullptr;
  if (side > 0) {
    const size_t bytes = (size_t)side * (size_t)side * 4;
    pixels = (unsigned char*)malloc(bytes);
    if (!pixels) return false;
    memset(pixels, 255, bytes);
  }
  const int nvNew = nv + 3 * collapsed, nfNew = copied + kept;
  CVertex* nvArray = new (std::nothrow) CVertex[nvNew > 0 ? nvNew : 1];
  CFace* nfArray = new (std::nothrow) CFace[nfNew > 0 ? nfNew : 1]();
  if (!nvArray || !nfArray) {
    delete[] nvArray;
    delete[] nfArray;
    free(pixels);
    return false;
  }
  memcpy(nvArray, V, sizeof(CVertex) * (size_t)nv);

  int fc = 0;
  for (int i = 0; i < nf; ++i)
    if (keep[(size_t)i] == 1) nfArray[fc++] = F[i];

  // Rebuilt faces: three copies of the representatives on the texel centres of
  // the face's cell, which is painted whether the face is kept or not.
  const int row = side / 2;
  const float T = (float)side;
  int next = nv, k = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = F[i];
    if (keep[(size_t)i] == 1) continue;
    const int cx = k % row, cy = k / row;
    ++k;
    const int corner[3] = {f.v0, f.v1, f.v2};
    const int r[3] = {rep[(size_t)f.v0], rep[(size_t)f.v1], rep[(size_t)f.v2]};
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
    const unsigned char* c0 = Sample(own, V[corner[0]].Map);
    const unsigned char* c1 = Sample(own, V[corner[1]].Map);
    const unsigned char* c2 = Sample(own, V[corner[2]].Map);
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
    if (keep[(size_t)i] == 2) {
      CFace& n = nfArray[fc++];
      n.Init(next, next + 1, next + 2);
      n.nT = (short)newSlot;
      n.tag = (int)((unsigned)r[0] + (unsigned)r[1] + (unsigned)r[2]);
      n.nL = r[0];
      n.nLV = r[1];
    }
    next += 3;
  }

  std::vector<int> source;
  if (KeyCount(obj) > 0) {
    source.resize((size_t)nvNew);
    for (int i = 0; i < nv; ++i) source[(size_t)i] = i;
    for (int i = 0, j = nv; i < nf; ++i) {
      if (keep[(size_t)i] == 1) continue;
      const CFace& f = F[i];
      source[(size_t)j++] = rep[(size_t)f.v0];
      source[(size_t)j++] = rep[(size_t)f.v1];
      source[(size_t)j++] = rep[(size_t)f.v2];
    }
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
