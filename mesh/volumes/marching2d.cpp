// Bitmap outlines: the two cell builders, their crossing walks, the height
// profiles of the relief builder and the 6 x 6 smoothing filter.
#include "mesh/volumes/marching2d.h"

#include <math.h>    // Required for: sinf(), floorf()
#include <stdint.h>  // Required for: int64_t

#include <vector>

#include "foundation/rsqrt.h"
#include "mesh/object/object3d.h"

int W_MARCHING = 0;
int H_MARCHING = 0;

namespace {

constexpr int64_t kOutlineMaxBitmapBytes = int64_t(256) << 20;

// Weights of tex_smooth, rows dy = -3 .. 2, columns dx = -3 .. 2.
constexpr int kOutlineSmoothK[6][6] = {
    {0, 1, 1, 2, 1, 1}, {2, 1, 1, 0, 1, 2}, {0, 1, 2, 3, 5, 3},
    {3, 5, 3, 2, 1, 1}, {2, 1, 1, 3, 5, 6}, {3, 5, 6, 5, 3, 1},
};

// Grid corners and crossings of a cell, as the face tables name them.
enum OutlineSym : signed char { kTL, kTR, kBL, kBR, kT, kB, kL, kR, kD, kEnd = -1 };

// Several builders may run at once on different threads; the two globals are
// only informative, so they are stored without ordering.
void OutlineSetSize(int w, int h) {
  __atomic_store_n(&W_MARCHING, w, __ATOMIC_RELAXED);
  __atomic_store_n(&H_MARCHING, h, __ATOMIC_RELAXED);
}

float OutlineLength2D(float x, float y) {
  const float l2 = x * x + y * y;
  if (!(l2 >= 1.1754944e-38f)) return 0.0f;
  float r = RsqrtEstimate(l2);
  r = r * (1.5f - 0.5f * l2 * r * r);
  return l2 * r;
}

bool OutlineUsable(const char* pixels, int w, int h, int d) {
  if (!pixels || d <= 0 || w <= 0 || h <= 0) return false;
  return int64_t(w) * h * 4 <= kOutlineMaxBitmapBytes;
}

// One build: the bitmap, the grid and the growing vertex and face lists.
struct OutlineBuild {
  const unsigned char* px;
  int w, h, d, Q, R;
  std::vector<CVector> pos;
  std::vector<int> tri;
  int c = 0, r = 0;  // current cell

  unsigned Value(int x, int y) const { return px[4 * (int64_t(x) + int64_t(w) * y)]; }

  void Grid() {
    pos.reserve(size_t(Q) * R);
    for (int gr = 0; gr < R; ++gr)
      for (int gc = 0; gc < Q; ++gc) pos.push_back(CVector{float(d * gc), 0.0f, float(d * gr)});
  }

  int Corner(int s) const {
    const int cc = c + (s == kTR || s == kBR);
    const int rr = r + (s == kBL || s == kBR);
    return cc + Q * rr;
  }

  // The first pixel from the edge's start corner whose value differs from the
  // start corner's; the far corner when none closer does.
  int Crossing(int s) {
    int x = d * c, y = d * r, sx = 1, sy = 0;
    switch (s) {
      case kT: break;
      case kB: y += d; break;
      case kL: sx = 0, sy = 1; break;
      case kR: x += d, sx = 0, sy = 1; break;
      default: x += d, sx = -1, sy = 1; break;  // the diagonal from TR to BL
    }
    const unsigned v0 = Value(x, y);
    int k = 1;
    for (; k < d; ++k)
      if (Value(x + k * sx, y + k * sy) != v0) break;
    pos.push_back(CVector{float(x + k * sx), 0.0f, float(y + k * sy)});
    return int(pos.size()) - 1;
  }

  // One cut piece: its faces as symbol triples ended by kEnd. Each crossing it
  // names becomes one new vertex of this piece alone.
  void Piece(const signed char* faces) {
    int made[9];
    for (int& m : made) m = -1;
    for (int i = 0; faces[i] != kEnd; ++i) {
      const int s = faces[i];
      if (made[s] < 0) made[s] = s <= kBR ? Corner(s) : Crossing(s);
      tri.push_back(made[s]);
    }
  }
};

#define OUTLINE_F(a, b, c) a, b, c
// Marching2D: triangle A = (TL, TR, BL), filled mask bits TL 1, TR 2, BL 4.
const signed char kOutlineA[8][7] = {
    {kEnd},
    {OUTLINE_F(kTL, kT, kL), kEnd},
    {OUTLINE_F(kT, kTR, kD), kEnd},
    {OUTLINE_F(kTL, kTR, kD), OUTLINE_F(kTL, kD, kL), kEnd},
    {OUTLINE_F(kBL, kL, kD), kEnd},
    {OUTLINE_F(kTL, kT, kD), OUTLINE_F(kTL, kD, kBL), kEnd},
    {OUTLINE_F(kT, kTR, kBL), OUTLINE_F(kL, kT, kBL), kEnd},
    {OUTLINE_F(kTL, kTR, kBL), kEnd},
};
// Marching2D: triangle B = (TR, BR, BL), filled mask bits TR 1, BR 2, BL 4.
const signed char kOutlineB[8][7] = {
    {kEnd},
    {OUTLINE_F(kTR, kR, kD), kEnd},
    {OUTLINE_F(kBR, kB, kR), kEnd},
    {OUTLINE_F(kD, kTR, kBR), OUTLINE_F(kD, kBR, kB), kEnd},
    {OUTLINE_F(kBL, kD, kB), kEnd},
    {OUTLINE_F(kBL, kTR, kR), OUTLINE_F(kBL, kR, kB), kEnd},
    {OUTLINE_F(kD, kR, kBR), OUTLINE_F(kD, kBR, kBL), kEnd},
    {OUTLINE_F(kTR, kBR, kBL), kEnd},
};
// Marching2DCCC: filled mask bits TL 1, TR 2, BR 4, BL 8, with at least one
// crossed edge. The two saddles are two separate one-corner pieces.
const signed char kOutlineSquare[16][10] = {
    {kEnd},
    {OUTLINE_F(kTL, kT, kL), kEnd},
    {OUTLINE_F(kTR, kR, kT), kEnd},
    {OUTLINE_F(kTL, kTR, kR), OUTLINE_F(kTL, kR, kL), kEnd},
    {OUTLINE_F(kBR, kB, kR), kEnd},
    {kEnd},  // saddle TL, BR
    {OUTLINE_F(kB, kT, kTR), OUTLINE_F(kB, kTR, kBR), kEnd},
    {OUTLINE_F(kTL, kTR, kBR), OUTLINE_F(kTL, kB, kL), OUTLINE_F(kTL, kBR, kB), kEnd},
    {OUTLINE_F(kBL, kL, kB), kEnd},
    {OUTLINE_F(kTL, kT, kB), OUTLINE_F(kTL, kB, kBL), kEnd},
    {kEnd},  // saddle TR, BL
    {OUTLINE_F(kTL, kTR, kBL), OUTLINE_F(kR, kB, kTR), OUTLINE_F(kTR, kB, kBL), kEnd},
    {OUTLINE_F(kL, kR, kBR), OUTLINE_F(kL, kBR, kBL), kEnd},
    {OUTLINE_F(kTL, kBR, kBL), OUTLINE_F(kTL, kT, kR), OUTLINE_F(kTL, kR, kBR), kEnd},
    {OUTLINE_F(kBL, kTR, kBR), OUTLINE_F(kL, kT, kBL), OUTLINE_F(kT, kTR, kBL), kEnd},
    {kEnd},
};
const signed char kOutlineFull[] = {OUTLINE_F(kTL, kTR, kBL), OUTLINE_F(kTR, kBR, kBL), kEnd};
#undef OUTLINE_F

// Moves the lists into a working mesh: faces with the texture number, the
// remaining face values 0.
void OutlineFill(CObject3D& work, const OutlineBuild& b, int texture) {
  const int nv = int(b.pos.size());
  const int nf = int(b.tri.size() / 3);
  work.Init(nv, nf);
  for (int i = 0; i < nv; ++i) work.Vertices[i].Stok = b.pos[i];
  for (int f = 0; f < nf; ++f) {
    CFace& face = work.Faces[f];
    face.Init(b.tri[3 * f], b.tri[3 * f + 1], b.tri[3 * f + 2]);
    face.nT = short(texture);
    face.nT2 = 0;
    face.tag = 0;
    face.tag2 = 0;
  }
}

CObject3D* OutlineResult(CObject3D& work) {
  CObject3D* result = work.Duplicate2();
  result->Status = 2;
  result->Status2 = 2;
  result->Modified = 1;
  work.Free();
  return result;
}

// The relief of profile 7: a U x V sample of the bitmap, smoothed.
std::vector<unsigned char> OutlineRelief(const OutlineBuild& b, int bright, int* U, int* V) {
  const float share = float(bright) / float(int64_t(b.w) * b.h);
  const float s = share * share * 0.5f;
  *U = int(s * float(b.w)) > b.w / 16 ? int(s * float(b.w)) : b.w / 16;
  *V = int(s * float(b.h)) > b.h / 16 ? int(s * float(b.h)) : b.h / 16;
  const size_t n = size_t(*U) * size_t(*V);
  std::vector<unsigned char> sample(n), relief(n);
  for (int j = 0; j < *V; ++j)
    for (int i = 0; i < *U; ++i)
      sample[size_t(i) + size_t(*U) * j] = b.px[4 * (int64_t(b.w) * i / *U + int64_t(b.w) * (int64_t(b.h) * j / *V))];
  if (n > 0) tex_smooth(reinterpret_cast<char*>(sample.data()), reinterpret_cast<char*>(relief.data()), *U, *V);
  return relief;
}

float OutlineTent(float t) { return t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t; }

void OutlineProfile(CObject3D& work, int profile, const std::vector<unsigned char>& relief, int U, int V) {
  if (profile < 1 || profile > 7) return;
  float minx = 1000.0f, minz = 1000.0f, maxx = -1000.0f, maxz = -1000.0f;
  for (int i = 0; i < work.nVertices; ++i) {
    const CVector& p = work.Vertices[i].Stok;
    if (p.x < minx) minx = p.x;
    if (p.z < minz) minz = p.z;
    if (p.x > maxx) maxx = p.x;
    if (p.z > maxz) maxz = p.z;
  }
  for (int i = 0; i < work.nVertices; ++i) {
    CVertex& v = work.Vertices[i];
    const float nx = (v.Stok.x - minx) * 2.0f / (maxx - minx) - 1.0f;
    const float nz = (v.Stok.z - minz) * 2.0f / (maxz - minz) - 1.0f;
    float r = OutlineLength2D(nx, nz);
    if (r > 1.0f) r = 1.0f;
    const float tx = (v.Stok.x - minx) / (maxx - minx);
    const float tz = (v.Stok.z - minz) / (maxz - minz);
    float y = 0.0f;
    switch (profile) {
      case 1: y = 0.75f - 1.5f * r; break;
      case 2: y = 1.5f * OutlineTent(tx) - 0.75f; break;
      case 3: y = 1.5f * OutlineTent(tz) - 0.75f; break;
      case 4: y = 1.5f * sinf(1.5707964f * r + 1.5707964f) - 0.75f; break;
      case 5: y = 1.5f * sinf(3.1415927f * tx) - 0.75f; break;
      case 6: y = 1.5f * sinf(3.1415927f * tz) - 0.75f; break;
      default: {
        int value = 0;  // an empty relief has nothing to look up
        if (U > 0 && V > 0) {
          int i7 = int(floorf(v.Map.x * float(U - 1)));
          int j7 = int(floorf(v.Map.y * float(V - 1)));
          i7 = i7 < 0 ? 0 : (i7 > U - 1 ? U - 1 : i7);
          j7 = j7 < 0 ? 0 : (j7 > V - 1 ? V - 1 : j7);
          value = relief[size_t(i7) + size_t(U) * j7];
        }
        y = float(value) * 0.0058823535f - 0.75f;
        break;
      }
    }
    v.Stok.y = y;
  }
}

}  // namespace

CObject3D* Marching2D(char* pixels, int w, int h, int d, int texture, int profile) {
  if (!OutlineUsable(pixels, w, h, d)) return nullptr;
  OutlineSetSize(w, h);
  OutlineBuild b{reinterpret_cast<const unsigned char*>(pixels), w, h, d, w / d, h / d, {}, {}};
  if (b.Q < 2 || b.R < 2) return nullptr;
  int bright = 0;
  if (profile == 7)
    for (int64_t i = 0; i < int64_t(w) * h; ++i) bright += b.px[4 * i] > 128;
  b.Grid();
  for (b.r = 0; b.r < b.R - 1; ++b.r)
    for (b.c = 0; b.c < b.Q - 1; ++b.c) {
      const bool tl = b.Value(d * b.c, d * b.r) != 0, tr = b.Value(d * (b.c + 1), d * b.r) != 0;
      const bool bl = b.Value(d * b.c, d * (b.r + 1)) != 0, br = b.Value(d * (b.c + 1), d * (b.r + 1)) != 0;
      b.Piece(kOutlineA[tl | tr << 1 | bl << 2]);
      b.Piece(kOutlineB[tr | br << 1 | bl << 2]);
    }
  if (b.tri.empty()) return nullptr;

  CObject3D work;
  OutlineFill(work, b, texture);
  for (int i = 0; i < work.nVertices; ++i) {
    CVertex& v = work.Vertices[i];
    v.Map.x = v.Stok.x / float(w);
    v.Map.y = v.Stok.z / float(h);
    v.Stok.x = 8.0f * v.Map.x;
    v.Stok.z = 8.0f * v.Map.y;
  }
  int U = 0, V = 0;
  std::vector<unsigned char> relief;
  if (profile == 7) relief = OutlineRelief(b, bright, &U, &V);
  OutlineProfile(work, profile, relief, U, V);
  work.SetFaces();
  work.CalculateNormals(-1);
  work.Centered();
  return OutlineResult(work);
}

CObject3D* Marching2DCCC(char* pixels, int w, int h, int d) {
  if (!OutlineUsable(pixels, w, h, d)) return nullptr;
  OutlineSetSize(w, h);
  OutlineBuild b{reinterpret_cast<const unsigned char*>(pixels), w, h, d, w / d, h / d, {}, {}};
  if (b.Q < 2 || b.R < 2) return nullptr;
  b.Grid();
  for (b.r = 0; b.r < b.R - 1; ++b.r)
    for (b.c = 0; b.c < b.Q - 1; ++b.c) {
      const unsigned tl = b.Value(d * b.c, d * b.r), tr = b.Value(d * (b.c + 1), d * b.r);
      const unsigned bl = b.Value(d * b.c, d * (b.r + 1)), br = b.Value(d * (b.c + 1), d * (b.r + 1));
      if (tl == tr && tr == br && br == bl) {
        if (tl == 255) b.Piece(kOutlineFull);
        continue;
      }
      const int mask = (tl == 255) | (tr == 255) << 1 | (br == 255) << 2 | (bl == 255) << 3;
      if (mask == 5) {
        b.Piece(kOutlineSquare[1]);
        b.Piece(kOutlineSquare[4]);
      } else if (mask == 10) {
        b.Piece(kOutlineSquare[2]);
        b.Piece(kOutlineSquare[8]);
      } else {
        b.Piece(kOutlineSquare[mask]);
      }
    }
  if (b.tri.empty()) return nullptr;

  CObject3D work;
  OutlineFill(work, b, 0);
  for (int i = 0; i < work.nVertices; ++i) {
    CVertex& v = work.Vertices[i];
    v.Map.x = (v.Stok.x - float(w / 2)) / float(w);
    v.Map.y = (v.Stok.z - float(h / 2)) / float(h);
    v.Stok.x = 8.0f * v.Map.x;
    v.Stok.z = 8.0f * v.Map.y;
  }
  work.SetFaces();
  work.CalculateNormals(-1);
  return OutlineResult(work);
}

void tex_smooth(char* src, char* dst, int w, int h) {
  if (!src || !dst || w < 1 || h < 1) return;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int sum = 0, weight = 0;
      for (int dy = -3; dy <= 2; ++dy) {
        const int y = j + dy;
        if (y < 0 || y >= h) continue;
        for (int dx = -3; dx <= 2; ++dx) {
          const int x = i + dx;
          if (x < 0 || x >= w) continue;
          const int k = kOutlineSmoothK[dy + 3][dx + 3];
          sum += k * s[x + int64_t(w) * y];
          weight += k;
        }
      }
      dst[i + int64_t(w) * j] = char(sum / weight);
    }
}

float Point(char* pixels, int x, int y, int alongX, int) {
  const int w = __atomic_load_n(&W_MARCHING, __ATOMIC_RELAXED);
  const int h = __atomic_load_n(&H_MARCHING, __ATOMIC_RELAXED);
  if (!pixels || x < 0 || y < 0 || x >= w || y >= h) return float(alongX ? x : y);
  const unsigned char* px = reinterpret_cast<const unsigned char*>(pixels);
  const unsigned char v0 = px[4 * (x + int64_t(w) * y)];
  if (alongX) {
    int k = x + 1;
    while (k < w && px[4 * (k + int64_t(w) * y)] == v0) ++k;
    return float(k);
  }
  int k = y + 1;
  while (k < h && px[4 * (x + int64_t(w) * k)] == v0) ++k;
  return float(k);
}

void PointD(char* pixels, int x, int y, int dx, int dy, float* ox, float* oy) {
  const int w = __atomic_load_n(&W_MARCHING, __ATOMIC_RELAXED);
  const int h = __atomic_load_n(&H_MARCHING, __ATOMIC_RELAXED);
  if (!pixels || !ox || !oy || (dx == 0 && dy == 0) || x < 0 || y < 0 || x >= w || y >= h) return;
  const unsigned char* px = reinterpret_cast<const unsigned char*>(pixels);
  const unsigned char v0 = px[4 * (x + int64_t(w) * y)];
  int64_t cx = x, cy = y;
  for (;;) {
    cx += dx, cy += dy;
    if (cx < 0 || cy < 0 || cx >= w || cy >= h) return;
    if (px[4 * (cx + int64_t(w) * cy)] != v0) break;
  }
  *ox = float(cx - dx / 2);
  *oy = float(cy - dy / 2);
}
