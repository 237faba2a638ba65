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

#include "foundation/hugepages.h"  // Required for: AdviseHugePages()
#include "mesh/object/object3d.h"
#include "mesh/topology/normals.h"  // Required for: PlainFaceNormal(), PlainVertexNormal()

namespace {

enum { kCells = 256, kMaxSide = 16384, kAhead = 8 };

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
// its cell. Small meshes order the vertices by key with a stable two-pass
// radix sort, so each run of one key starts with its cell's first vertex;
// large ones mark the cells in use in one bit per cell, and a cell's rank
// among the marked ones indexes its first vertex.
void Representatives(const std::vector<int>& key, std::vector<int>& rep) {
  const size_t n = key.size();
  if (n >= 65536) {
    const size_t words = (size_t)kCells * kCells * kCells / 64;
    std::vector<uint64_t> bits(words, 0);
    for (size_t i = 0; i < n; ++i) bits[(size_t)key[i] >> 6] |= 1ull << (key[i] & 63);
    std::vector<int> before(words);
    int cells = 0;
    for (size_t w = 0; w < words; ++w) before[w] = cells, cells += __builtin_popcountll(bits[w]);
    std::vector<int> firstOf((size_t)cells, -1);
    for (size_t i = 0; i < n; ++i) {
      const size_t w = (size_t)key[i] >> 6;
      const int b = key[i] & 63;
      int& f = firstOf[(size_t)before[w] + (size_t)__builtin_popcountll(bits[w] & ((1ull << b) - 1))];
      if (f < 0) f = (int)i;
      rep[i] = f;
    }
    return;
  }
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

// The texels (R, G, B, A) a collapsed face's own texture shows at its corners.
struct Patch {
  unsigned char c[3][4];
};

// A representative's cell: the colour sum and count of its vertices, and its key.
struct Cell {
  float sum[3];
  int key, count;
};

// A vertex's position and mapping.
struct Point {
  CVector p;
  CVector2 m;
};

inline bool Before(const Rebuilt& x, const Rebuilt& y) {
  return x.hi != y.hi ? x.hi < y.hi : x.c != y.c ? x.c < y.c : x.rank < y.rank;
}

// Marks kept[rank] for the first of every repeat group among the collapsed
// faces (in rank order): they are gathered by the lower of their first two
// representatives, each bucket in rank order.
void KeepFirsts(const HugeVector<Collapsed>& col, int nv, std::vector<char>& kept) {
  const size_t m = col.size();
  auto lower = [](const Collapsed& f) { return f.r[0] < f.r[1] ? f.r[0] : f.r[1]; };
  auto higher = [](const Collapsed& f) { return f.r[0] < f.r[1] ? f.r[1] : f.r[0]; };
  std::vector<int> at((size_t)nv + 2, 0);
  for (size_t i = 0; i < m; ++i) ++at[(size_t)lower(col[i]) + 2];
  for (size_t v = 2; v < at.size(); ++v) at[v] += at[v - 1];
  std::vector<int> bucket(m);
  for (size_t i = 0; i < m; ++i) bucket[(size_t)at[(size_t)lower(col[i]) + 1]++] = (int)i;
  // Buckets [at[v], at[v + 1]) now hold the ranks of lower = v in order.
  std::vector<Rebuilt> big;
  for (int v = 0; v < nv; ++v) {
    const int* b = bucket.data() + at[(size_t)v];
    const int size = at[(size_t)v + 1] - at[(size_t)v];
    if (size <= 16) {
      for (int i = 0; i < size; ++i) {
        const Collapsed& f = col[(size_t)b[i]];
        const int hi = higher(f), c = f.r[2];
        bool repeat = false;
        for (int j = 0; j < i && !repeat; ++j) repeat = higher(col[(size_t)b[j]]) == hi && col[(size_t)b[j]].r[2] == c;
        kept[(size_t)b[i]] = !repeat;
      }
    } else {
      big.resize((size_t)size);
      for (int i = 0; i < size; ++i) {
        const Collapsed& f = col[(size_t)b[i]];
        big[(size_t)i] = Rebuilt{higher(f), f.r[2], b[i]};
      }
      std::sort(big.begin(), big.end(), Before);
      for (int i = 0; i < size; ++i)
        kept[(size_t)big[(size_t)i].rank] =
            i == 0 || big[(size_t)i].hi != big[(size_t)i - 1].hi || big[(size_t)i].c != big[(size_t)i - 1].c;
    }
  }
}

inline long long TexelOffset(int width, int height, float u, float v) {
  // Offsets of an image past 2^61 texels would not fit: texel 0.
  if (width <= 0 || height <= 0 || (long long)width * height > LLONG_MAX / 4) return 0;
  const long long x = Wrap(u, width), y = Wrap(v, height);
  return 4 * (x + (long long)width * y);
}

inline const unsigned char* Texel(const ClusterImage& image, float u, float v) {
  return image.Pixels + TexelOffset(image.Width, image.Height, u, v);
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

long long ClusterTexelOffset(int width, int height, float u, float v) { return TexelOffset(width, height, u, v); }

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
      (obj->nFaces > 0 && !obj->Faces))
    return false;
  const int nv = obj->nVertices, nf = obj->nFaces;
  const CVertex* V = obj->Vertices;
  CFace* F = obj->Faces;

  // Positions and mappings in compact records (the later passes reach them at
  // random), and the box as Box() makes it.
  HugeVector<Point> pts((size_t)nv);
  CVector mn{10000000.0f, 10000000.0f, 10000000.0f}, mx{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    pts[(size_t)i] = Point{p, V[i].Map};
    if (p.x > mx.x) mx.x = p.x;
    if (p.x < mn.x) mn.x = p.x;
    if (p.y > mx.y) mx.y = p.y;
    if (p.y < mn.y) mn.y = p.y;
    if (p.z > mx.z) mx.z = p.z;
    if (p.z < mn.z) mn.z = p.z;
  }

  // Cells and representatives, in index order; the representative's colour
  // sums the samples of its cell's vertices and its count is theirs.
  const ClusterImage* t0 = nf > 0 ? Slot(slots, nSlots, F[0].nT) : nullptr;
  std::vector<int> key((size_t)nv), rep((size_t)nv);
  for (int i = 0; i < nv; ++i) {
    const CVector& p = pts[(size_t)i].p;
    key[(size_t)i] = Axis(p.x, mn.x, mx.x) + kCells * Axis(p.y, mn.y, mx.y) + kCells * kCells * Axis(p.z, mn.z, mx.z);
  }
  Representatives(key, rep);
  HugeVector<Cell> cell((size_t)nv);
  // Each vertex's texel in that texture, which the faces showing it reuse.
  std::vector<uint32_t> seen((size_t)nv);
  for (int i = 0; i < nv; ++i) {
    const int r = rep[(size_t)i];
    const unsigned char* c = Sample(t0, pts[(size_t)i].m);
    memcpy(&seen[(size_t)i], c, 4);
    Cell& s = cell[(size_t)r];
    if (r == i) {
      s.sum[0] = c[0], s.sum[1] = c[1], s.sum[2] = c[2];
      s.key = key[(size_t)i], s.count = 1;
    } else {
      s.sum[0] += c[0], s.sum[1] += c[1], s.sum[2] += c[2];
      ++s.count;
    }
  }

  // Collapsed faces (a corner merged), in index order, with the
  // representatives of their corners and the texels their own texture shows
  // at the corners' mappings; then which of them are kept.
  HugeVector<Collapsed> col;
  HugeVector<Patch> patch;
  col.reserve((size_t)nf);  // untouched room costs no pages
  patch.reserve((size_t)nf);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = F[i];
    if ((unsigned)f.v0 >= (unsigned)nv || (unsigned)f.v1 >= (unsigned)nv || (unsigned)f.v2 >= (unsigned)nv)
      return false;
    const int r0 = rep[(size_t)f.v0], r1 = rep[(size_t)f.v1], r2 = rep[(size_t)f.v2];
    if (r0 == f.v0 && r1 == f.v1 && r2 == f.v2) continue;
    col.push_back(Collapsed{i, {r0, r1, r2}});
    const ClusterImage* own = Slot(slots, nSlots, f.nT);
    Patch t;
    if (own == t0) {
      memcpy(t.c[0], &seen[(size_t)f.v0], 4);
      memcpy(t.c[1], &seen[(size_t)f.v1], 4);
      memcpy(t.c[2], &seen[(size_t)f.v2], 4);
    } else {
      memcpy(t.c[0], Sample(own, pts[(size_t)f.v0].m), 4);
      memcpy(t.c[1], Sample(own, pts[(size_t)f.v1].m), 4);
      memcpy(t.c[2], Sample(own, pts[(size_t)f.v2].m), 4);
    }
    patch.push_back(t);
  }
  const int collapsed = (int)col.size(), copied = nf - collapsed;
  if ((long long)nv + 3LL * collapsed > INT_MAX) return false;
  int side = 0, kept = 0;
  std::vector<char> first((size_t)collapsed);
  if (collapsed > 0) {
    int n = (int)(sqrt((double)collapsed) * 0.0625 + 0.9375);
    // The rounding falls one short just above a square of 16 n cells: the
    // side grows so that every cell has its texels.
    if (256LL * n * n < collapsed) ++n;
    side = 32 * n;
    if (n <= 0 || side > kMaxSide) return false;
    KeepFirsts(col, nv, first);
    for (char c : first) kept += c;
  }

  unsigned char* pixels = nullptr;
  if (side > 0) {
    pixels = (unsigned char*)malloc((size_t)side * (size_t)side * 4);
    if (!pixels) return false;
    AdviseHugePages(pixels, (size_t)side * (size_t)side * 4);
  }
  // Every vertex is written whole below. The faces are rebuilt in their own
  // array, which never has fewer entries than the result.
  const int nvNew = nv + 3 * collapsed, nfNew = copied + kept;
  CVertex* W = new (std::nothrow) CVertex[nvNew > 0 ? nvNew : 1];
  if (W) AdviseHugePages(W, sizeof(CVertex) * (size_t)(nvNew > 0 ? nvNew : 1));
  CFace* G = nf > 0 ? F : new (std::nothrow) CFace[1];
  if (!W || !G) {
    delete[] W;
    free(pixels);
    return false;
  }

  // The copied faces move to the front of the array in index order (to places
  // already read), with their normals; the sums of those normals in face order
  // make the old vertices' normals, since no rebuilt face uses an old vertex.
  // With key frames the whole normal pass runs at the end instead, from the
  // vertices' own normals.
  const bool plain = KeyCount(obj) == 0;
  HugeVector<CVector> nsum(plain ? (size_t)nv : 0, CVector{0, 0, 0});
  // (i, k) steps to the next copied face; a second cursor kAhead copied faces
  // ahead fetches their records meanwhile, the copied faces being scattered.
  auto toCopied = [&](int& i, int& k) {
    for (; i < nf && k < collapsed && col[(size_t)k].face == i; ++i) ++k;
  };
  auto fetch = [&](int& i, int& k) {
    toCopied(i, k);
    if (i >= nf) return;
    const char* f = (const char*)(F + i);
    __builtin_prefetch(f);
    __builtin_prefetch(f + 64);
    __builtin_prefetch(f + sizeof(CFace) - 1);
    ++i;
  };
  int ai = 0, ak = 0;
  for (int a = 0; a < kAhead; ++a) fetch(ai, ak);
  for (int i = 0, k = 0, fc = 0;; ++i) {
    toCopied(i, k);
    if (i >= nf) break;
    fetch(ai, ak);
    CFace& d = G[fc];
    if (fc != i) d = F[i];
    ++fc;
    CVector n;
    const int found = PlainFaceNormal(pts[(size_t)d.v0].p, pts[(size_t)d.v1].p, pts[(size_t)d.v2].p, n);
    d.Norm = n;
    d.v[0] = W + d.v0;
    d.v[1] = W + d.v1;
    d.v[2] = W + d.v2;
    if (found && plain) {
      nsum[(size_t)d.v0] += n;
      nsum[(size_t)d.v1] += n;
      nsum[(size_t)d.v2] += n;
    }
  }
  for (int i = 0; i < nv; ++i) {
    CVertex& d = W[i];
    d = V[i];
    if (plain) {
      PlainVertexNormal(nsum[(size_t)i]);
      d.Norm = nsum[(size_t)i];
    }
  }

  // A rebuilt face takes three copies of its representatives on the texel
  // centres of its cell, which is painted whether the face is kept or not; the
  // copies are used by that face alone. Kept faces follow the copied ones.
  const int row = side / 2;
  const float T = (float)side;
  const CFace blank = CFace();
  // Texel centres (i + 0.5) / side; the cell (cx, cy) is (k % row, k / row).
  std::vector<float> centre((size_t)side + 1);
  for (int i = 0; i <= side; ++i) centre[(size_t)i] = ((float)i + 0.5f) / T;
  for (int k = 0, next = nv, fr = copied, cx = 0, cy = 0; k < collapsed; ++k, next += 3) {
    // The representatives' records a few faces ahead are fetched meanwhile.
    if (k + kAhead < collapsed)
      for (const int a : col[(size_t)k + kAhead].r) {
        const char* v = (const char*)(V + a);
        __builtin_prefetch(v);
        __builtin_prefetch(v + sizeof(CVertex) - 1);
        __builtin_prefetch(&cell[(size_t)a]);
      }
    const int* r = col[(size_t)k].r;
    const bool keepIt = first[(size_t)k] != 0;
    // A dropped face's copies have no face: their normals are zero.
    CVector n{0, 0, 0}, vn{0, 0, 0};
    if (keepIt && PlainFaceNormal(pts[(size_t)r[0]].p, pts[(size_t)r[1]].p, pts[(size_t)r[2]].p, n)) {
      vn += n;
      PlainVertexNormal(vn);
    }
    const float u0 = centre[(size_t)2 * cx], u1 = centre[(size_t)2 * cx + 1];
    const float v0 = centre[(size_t)2 * cy], v1 = centre[(size_t)2 * cy + 1];
    const float mu[3] = {u0, u1, u0}, mv[3] = {v0, v0, v1};
    for (int j = 0; j < 3; ++j) {
      CVertex& d = W[next + j];
      const size_t s = (size_t)r[j];
      const Cell& e = cell[s];
      d = V[s];
      d.tag = e.key;
      d.tag2 = 0;
      d.Diffuse.Init(e.sum[0], e.sum[1], e.sum[2]);
      d.flags = (short)(unsigned short)e.count;
      d.Map.x = mu[j];
      d.Map.y = mv[j];
      if (plain) d.Norm = vn;
    }
    {
      const unsigned char(*c)[4] = patch[(size_t)k].c;
      unsigned char* p00 = pixels + 4 * ((size_t)2 * cx + (size_t)side * (size_t)(2 * cy));
      unsigned char* p10 = p00 + 4;
      unsigned char* p01 = p00 + 4 * (size_t)side;
      unsigned char* p11 = p01 + 4;
      for (int ch = 0; ch < 3; ++ch) {
        p00[ch] = c[0][ch];
        p10[ch] = c[1][ch];
        p01[ch] = c[2][ch];
        p11[ch] = (unsigned char)((c[1][ch] + c[2][ch]) >> 1);
      }
      p00[3] = p10[3] = p01[3] = p11[3] = 255;
    }
    if (++cx == row) cx = 0, ++cy;
    if (keepIt) {
      CFace& e = G[fr++];
      e = blank;
      e.Init(next, next + 1, next + 2);
      e.v[0] = W + next;
      e.v[1] = W + next + 1;
      e.v[2] = W + next + 2;
      e.Norm = n;
      e.nT = (short)newSlot;
      e.tag = (int)((unsigned)r[0] + (unsigned)r[1] + (unsigned)r[2]);
      e.nL = r[0];
      e.nLV = r[1];
    }
  }
  // The texels of the cells no face took are white.
  if (side > 0 && collapsed < row * row) {
    const size_t full = (size_t)(collapsed / row), rest = (size_t)(collapsed % row), S = (size_t)side;
    for (size_t y = 2 * full; y < 2 * full + 2; ++y) memset(pixels + 4 * (2 * rest + S * y), 255, 4 * (S - 2 * rest));
    memset(pixels + 4 * S * (2 * full + 2), 255, 4 * S * (S - 2 * full - 2));
  }

  std::vector<int> source;
  if (!plain) {
    source.resize((size_t)nvNew);
    for (int i = 0; i < nv; ++i) source[(size_t)i] = i;
    for (size_t k = 0, j = (size_t)nv; k < col.size(); ++k)
      for (int c = 0; c < 3; ++c) source[j++] = col[k].r[c];
  }
  ReplaceArrays(obj, W, nvNew, G, nfNew);
  if (!plain) {
    RemapKeys(obj, nv, source.data());
    obj->CalculateNormals(-1);
  }
  obj->Modified = 1;
  if (texture) {
    *texture = ClusterTexture{pixels, side, collapsed};
  } else {
    free(pixels);
  }
  return true;
}
