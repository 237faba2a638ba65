// The probe box, the tile cutters, the cross layouts and the panorama.
#include "modelling/generate/probes.h"

#include <math.h>    // Required for: cosf(), sinf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include "foundation/vector.h"  // Required for: SMALLF2
#include "mesh/object/object3d.h"

namespace {

struct TilePlace {
  int column, row;
  bool turned;
};

const TilePlace kVertical[PROBE_TILES] = {{0, 1, false}, {1, 1, false}, {2, 1, false},
                                          {1, 3, true},  {1, 2, true},  {1, 0, false}};
const TilePlace kHorizontal[PROBE_TILES] = {{0, 1, false}, {1, 1, false}, {2, 1, false},
                                            {3, 1, false}, {1, 2, true},  {1, 0, false}};

// The block of a tile that lies inside the picture, and the offset of its
// first pixel; null otherwise.
unsigned char* TileBlock(const unsigned char* pixels, int tx, int ty, int w, int h, int stride, int rows,
                         size_t* first) {
  if (!pixels || w < 1 || h < 1 || tx < 0 || ty < 0) return nullptr;
  const long long x0 = (long long)tx * w, y0 = (long long)ty * h;
  if (x0 + w > stride || y0 + h > rows) return nullptr;
  *first = (size_t)(y0 * stride + x0) * 4;
  return (unsigned char*)malloc((size_t)w * (size_t)h * 4);
}

// A coordinate times the tile side as a texel index within the tile.
int TexelIndex(float t, int T) {
  if (!(t >= 0.0f)) return 0;
  return t >= (float)T ? T - 1 : (int)t;
}

}  // namespace

CObject3D* Cube2(float sx, float sy, float sz) {
  static const signed char kCorners[6][4][3] = {
      {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},  // x = -1
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},      // z = +1
      {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},      // x = +1
      {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},  // z = -1
      {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},      // y = +1
      {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // y = -1
  };
  const float e = SMALLF2;
  const float map[4][2] = {{e, e}, {1 - e, e}, {1 - e, 1 - e}, {e, 1 - e}};
  const float half[3] = {sx * 0.5f, sy * 0.5f, sz * 0.5f};
  CObject3D* o = new CObject3D;
  o->Init(24, 12);
  naming(o->Name, "PROBE");
  for (int q = 0; q < 6; ++q) {
    for (int c = 0; c < 4; ++c) {
      CVertex& v = o->Vertices[4 * q + c];
      v.Stok.Init(kCorners[q][c][0] * half[0], kCorners[q][c][1] * half[1], kCorners[q][c][2] * half[2]);
      v.Map.Init(map[c][0], map[c][1]);
    }
    o->Carre(2 * q, 4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 3);
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag = 0;
    f.nL = 0;
    f.nT = 0;
  }
  o->SetRefTexture();
  o->InverseOrientation();
  return o;
}

unsigned char* CutXxX(const unsigned char* pixels, int tx, int ty, int w, int h, int stride, int rows) {
  size_t first;
  unsigned char* out = TileBlock(pixels, tx, ty, w, h, stride, rows, &first);
  if (!out) return nullptr;
  const size_t line = (size_t)w * 4;
  for (int r = 0; r < h; ++r) memcpy(out + r * line, pixels + first + (size_t)r * stride * 4, line);
  return out;
}

unsigned char* CutXxXi(const unsigned char* pixels, int tx, int ty, int w, int h, int stride, int rows) {
  size_t first;
  unsigned char* out = TileBlock(pixels, tx, ty, w, h, stride, rows, &first);
  if (!out) return nullptr;
  const size_t line = (size_t)w * 4;
  for (int r = 0; r < h; ++r) memcpy(out + (size_t)(h - 1 - r) * line, pixels + first + (size_t)r * stride * 4, line);
  return out;
}

unsigned char* CutXxXf(const unsigned char* pixels, int tx, int ty, int w, int h, int stride, int rows) {
  size_t first;
  unsigned char* out = TileBlock(pixels, tx, ty, w, h, stride, rows, &first);
  if (!out) return nullptr;
  unsigned char* d = out + (size_t)w * h * 4;  // one past the last pixel
  for (int r = 0; r < h; ++r) {
    const unsigned char* s = pixels + first + (size_t)r * stride * 4;
    for (int c = 0; c < w; ++c, s += 4) {
      d -= 4;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 255;
    }
  }
  return out;
}

int ProbeTileSize(int width, int height, bool vertical) {
  if (width < 1 || height < 1) return 0;
  const int a = vertical ? width / 3 : width / 4, b = vertical ? height / 4 : height / 3;
  return a == b ? a : 0;
}

bool CutProbeTiles(const unsigned char* pixels, int width, int height, bool vertical,
                   unsigned char* tiles[PROBE_TILES]) {
  for (int q = 0; q < PROBE_TILES; ++q) tiles[q] = nullptr;
  const int T = ProbeTileSize(width, height, vertical);
  if (T < 1 || !pixels) return false;
  const TilePlace* places = vertical ? kVertical : kHorizontal;
  for (int q = 0; q < PROBE_TILES; ++q) {
    const TilePlace& p = places[q];
    tiles[q] = p.turned ? CutXxXf(pixels, p.column, p.row, T, T, width, height)
                        : CutXxX(pixels, p.column, p.row, T, T, width, height);
    if (tiles[q]) continue;
    for (int k = 0; k < q; ++k) {
      free(tiles[k]);
      tiles[k] = nullptr;
    }
    return false;
  }
  return true;
}

unsigned char* ProbePanorama(const unsigned char* const tiles[PROBE_TILES], int T) {
  if (T < 1 || !tiles) return nullptr;
  for (int q = 0; q < PROBE_TILES; ++q)
    if (!tiles[q]) return nullptr;
  const int W = PROBE_PANORAMA_WIDTH, H = PROBE_PANORAMA_HEIGHT;
  unsigned char* out = (unsigned char*)malloc((size_t)W * H * 4);
  if (!out) return nullptr;
  CObject3D* box = Cube2(1, 1, 1);
  for (int q = 0; q < 6; ++q) box->Faces[2 * q].nT = box->Faces[2 * q + 1].nT = (short)q;
  // Tested in place: the box's own positions and normals as its world ones.
  for (int i = 0; i < box->nVertices; ++i) {
    box->Vertices[i].Calc = box->Vertices[i].Stok;
    box->Vertices[i].NormCalc = box->Vertices[i].Norm;
  }
  for (int i = 0; i < box->nFaces; ++i) box->Faces[i].NormCalc = box->Faces[i].Norm;

  const float pi = 3.14159265f;
  CVector origin{0.0f, 0.0f, 0.0f};
  unsigned char* d = out;
  for (int j = 0; j < H; ++j) {
    const float a = (float)j * pi / (float)H - pi / 2;
    const float ca = cosf(a), sa = sinf(a);
    for (int k = 0; k < W; ++k, d += 4) {
      const float b = 2 * pi * (float)k / (float)W;
      CVector D{4 * ca * cosf(b), 4 * sa, 4 * ca * sinf(b)};
      CVector from = origin, near = origin;
      d[0] = d[1] = d[2] = 0;
      d[3] = 255;
      if (!box->IntersectObjet(from, D, near)) continue;
      const int hit = box->HitFace;
      const CVector2 uv = box->CalculateMappingFromPointAndFace(hit, box->HitPoint);
      // Within the tile, whatever rounding does at its edges.
      const int column = TexelIndex(T * uv.x, T), row = TexelIndex(T * uv.y, T);
      const unsigned char* s = tiles[box->Faces[hit].nT] + ((size_t)row * T + column) * 4;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  DeleteObject(box);
  return out;
}
