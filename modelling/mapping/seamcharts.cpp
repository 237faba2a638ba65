// Seam charts and group atlases: the crease-limited fill, charting, the
// checker tiles, their packing into one atlas with texcoo, the upright form
// and the repeat of a mapping every so many pixels.
#include "modelling/mapping/seamcharts.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: isfinite()
#include <stdlib.h>  // Required for: calloc(), free(), rand()

#include <new>     // Required for: std::nothrow
#include <vector>  // Required for: std::vector

#include "mesh/object/object3d.h"
#include "modelling/atlas/texcoo.h"         // Required for: texcoo, PTTS_PasteTexture()
#include "modelling/atlas/textureatlas.h"   // Required for: createTexturePacker()
#include "modelling/mapping/charts.h"       // Required for: OrientedMappingFaces()
#include "modelling/mapping/sphere.h"       // Required for: AppendVertexCopies()
#include "modelling/uvwrap.h"               // Required for: UNMOD()

namespace seam_charts {

// A checker tile: w x h RGBA texels, none when w or h is 0.
struct Tile {
  int w = 0, h = 0;
  unsigned char* pixels = nullptr;
};

bool Sound(const CObject3D* obj) { return obj && AllFaceCornersValid(*obj); }

bool Neighbour(const CObject3D* obj, int f) { return f >= 0 && f < obj->nFaces; }

// Fills the chart lists from the face tags 1 .. count (counting sort, so each
// chart's faces stay in index order). False when memory runs out.
bool List(const CObject3D* obj, int count, SeamCharts* out) {
  out->Free();
  out->first = new (std::nothrow) int[(size_t)count + 1]();
  out->faces = new (std::nothrow) int[(size_t)obj->nFaces + 1];
  if (!out->first || !out->faces) {
    out->Free();
    return false;
  }
  out->count = count;
  for (int i = 0; i < obj->nFaces; ++i) out->first[obj->Faces[i].tag]++;
  // first[c] counts chart c + 1 ... shifted into starting offsets.
  int at = 0;
  for (int c = 0; c <= count; ++c) {
    const int n = c < count ? out->first[c + 1] : 0;
    out->first[c] = at;
    at += n;
  }
  std::vector<int> fill(out->first, out->first + count + 1);
  for (int i = 0; i < obj->nFaces; ++i) out->faces[fill[obj->Faces[i].tag - 1]++] = i;
  return true;
}

// The tile of one chart, its sides rounded down to multiples of 16: three
// rand() draws, and for sizes above 15 the checkerboard whose even squares are
// darker. A smaller side leaves the tile 0 wide or high, without texels.
Tile Checker(int wi, int hi) {
  const int r = rand(), g = rand(), b = rand();
  Tile t;
  t.w = wi & ~15, t.h = hi & ~15;
  if (wi <= 15 || hi <= 15) return t;
  t.pixels = (unsigned char*)malloc((size_t)t.w * t.h * 4);
  if (!t.pixels) {
    t.w = t.h = 0;
    return t;
  }
  const int base[3] = {r % 155 + 100, g % 155 + 100, b % 155 + 100};
  int dark[3];
  for (int k = 0; k < 3; ++k) dark[k] = (int)(base[k] * 0.7692308f);
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x) {
      unsigned char* p = t.pixels + 4 * ((size_t)y * t.w + x);
      const int* c = ((x >> 3) & 1) == ((y >> 3) & 1) ? dark : base;
      p[0] = (unsigned char)c[0], p[1] = (unsigned char)c[1], p[2] = (unsigned char)c[2], p[3] = 255;
    }
  return t;
}

// 1024 / s without its fraction; 0 for a scale that is not finite and positive
// or so small that the tile would not be an image.
int TileSide(float s) {
  if (!isfinite(s) || !(s > 0)) return 0;
  const float q = 1024.0f / s;
  return q < 65536.0f ? (int)q : 0;
}

void FreeTiles(std::vector<Tile>& tiles) {
  for (Tile& t : tiles) free(t.pixels);
  tiles.clear();
}

// Packs the tiles in order into a zeroed atlas and writes texcoo[e] for every
// tile e. Null when memory runs out.
unsigned char* Pack(std::vector<Tile>& tiles, int* width, int* height) {
  *width = *height = 0;
  TexturePacker* packer = createTexturePacker();
  if (!packer || !packer->setTextureCount((int)tiles.size())) {
    releaseTexturePacker(packer);
    return nullptr;
  }
  for (const Tile& t : tiles) packer->addTexture(t.w, t.h);
  int aw = 0, ah = 0;
  packer->packTextures(aw, ah, true, false, 0);
  const bool empty = aw <= 0 || ah <= 0;
  if (empty) aw = ah = 1;
  unsigned char* atlas = (unsigned char*)calloc((size_t)aw * ah, 4);
  if (!atlas) {
    releaseTexturePacker(packer);
    return nullptr;
  }
  for (size_t e = 0; e < tiles.size(); ++e) {
    int x = 0, y = 0, w = 0, h = 0;
    const bool turned = packer->getTextureLocation((int)e, x, y, w, h);
    const Tile& t = tiles[e];
    if (w > 0 && h > 0 && t.pixels) {
      if (turned)
        PTTS_PasteTexture90(t.pixels, t.w, t.h, atlas, aw, ah, x, y, w, h);
      else
        PTTS_PasteTexture(t.pixels, t.w, t.h, atlas, aw, ah, x, y, w, h);
    }
    TexCooRecord& r = texcoo[e];
    if (empty)
      r = TexCooRecord{0, 0, 0, 0, 0};
    else
      r = TexCooRecord{(float)x / aw, (float)y / ah, (float)w / aw, (float)h / ah, (unsigned char)(turned ? 1 : 0)};
  }
  releaseTexturePacker(packer);
  *width = aw, *height = ah;
  return atlas;
}

// The vertex tags as the last chart's box leaves them: 1 on its corners.
void MarkLastChart(CObject3D* obj, const SeamCharts& charts) {
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  if (charts.count < 1) return;
  for (int j = charts.first[charts.count - 1]; j < charts.first[charts.count]; ++j) {
    const CFace& f = obj->Faces[charts.faces[j]];
    obj->Vertices[f.v0].tag = obj->Vertices[f.v1].tag = obj->Vertices[f.v2].tag = 1;
  }
}

// Gives each chart its own copies of the vertices it shares with an earlier
// chart, so that every vertex belongs to one chart: the mapping rewrite moves
// a vertex into one tile only, and two charts' pairs may agree by chance.
// Key frames follow the copies. False, with nothing changed, when memory runs
// out or the vertex count would overflow.
bool SplitByChart(CObject3D* obj, const SeamCharts& charts) {
  const int n = obj->nVertices;
  std::vector<int> owner((size_t)n, 0), lastChart((size_t)n, 0), lastCopy((size_t)n, -1);
  std::vector<int> sources;
  std::vector<int> corner;  // 3 x face + k for each corner moved, then its new index
  for (int c = 1; c <= charts.count; ++c)
    for (int j = charts.first[c - 1]; j < charts.first[c]; ++j) {
      const int face = charts.faces[j];
      const CFace& f = obj->Faces[face];
      const int v[3] = {f.v0, f.v1, f.v2};
      for (int k = 0; k < 3; ++k) {
        const int x = v[k];
        if (owner[x] == 0) owner[x] = c;
        if (owner[x] == c) continue;
        if (lastChart[x] != c) {
          if ((long long)n + (long long)sources.size() >= INT_MAX) return false;
          lastChart[x] = c;
          lastCopy[x] = n + (int)sources.size();
          sources.push_back(x);
        }
        corner.push_back(3 * face + k);
        corner.push_back(lastCopy[x]);
      }
    }
  if (sources.empty()) return true;
  if (!AppendVertexCopies(obj, sources)) return false;
  for (size_t i = 0; i < corner.size(); i += 2) {
    CFace& f = obj->Faces[corner[i] / 3];
    const int k = corner[i] % 3;
    (k == 0 ? f.v0 : k == 1 ? f.v1 : f.v2) = corner[i + 1];
  }
  obj->SetFaces();
  return true;
}

}  // namespace seam_charts

void SeamCharts::Free() {
  delete[] first;
  delete[] faces;
  first = faces = nullptr;
  count = 0;
}

void TagCloseToCloseFacesXX(CObject3D* obj, int face, int from, int chart, float thr) {
  if (!obj || !seam_charts::Neighbour(obj, face) || !seam_charts::Neighbour(obj, from)) return;
  // Pairs (face, the face it was reached from), taken last in first out; the
  // neighbours go on in reverse so that edge 0-1 is tried first.
  std::vector<int> stack = {face, from};
  while (!stack.empty()) {
    const int g = stack[stack.size() - 2], h = stack.back();
    stack.resize(stack.size() - 2);
    CFace& f = obj->Faces[g];
    if (f.tag != 0 || !(f.Norm.dot(obj->Faces[h].Norm) > thr)) continue;
    f.tag = chart;
    const int n[3] = {f.f20, f.f12, f.f01};
    for (int k : n)
      if (seam_charts::Neighbour(obj, k)) stack.push_back(k), stack.push_back(g);
  }
}

int SeamCharting(CObject3D* obj, float thr, bool near, SeamCharts* out) {
  out->Free();
  if (!seam_charts::Sound(obj)) return -1;
  obj->Radius = obj->CalculateRadius();
  if (obj->nFaces <= 0) return 0;
  if (near)
    obj->SetF012Near();
  else
    obj->SetF012();
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  int j = 0;
  for (int seed = 0; seed < obj->nFaces; ++seed) {
    CFace& s = obj->Faces[seed];
    if (s.tag != 0) continue;
    ++j;
    if (thr <= s.Norm.dot(s.Norm)) TagCloseToCloseFacesXX(obj, seed, seed, j, thr);
    if (s.tag == 0) s.tag = j;
  }
  if (!seam_charts::List(obj, j, out)) return -1;
  return j;
}

unsigned char* SeamChartAtlas(CObject3D* obj, const SeamCharts& charts, int* width, int* height) {
  *width = *height = 0;
  std::vector<seam_charts::Tile> tiles;
  tiles.reserve((size_t)charts.count);
  for (int c = 1; c <= charts.count; ++c) {
    const int* faces = charts.faces + charts.first[c - 1];
    const int n = charts.first[c] - charts.first[c - 1];
    const int planar = IsPlanarFaces(obj, faces, n);
    float su = 0, sv = 0;
    OrientedMappingFaces(obj, faces, n, planar != 0, &su, &sv);
    tiles.push_back(seam_charts::Checker(seam_charts::TileSide(su), seam_charts::TileSide(sv)));
    for (int k = 0; k < n; ++k) obj->Faces[faces[k]].nT = (short)(c - 1);
  }
  seam_charts::MarkLastChart(obj, charts);
  if (!seam_charts::SplitByChart(obj, charts)) {
    seam_charts::FreeTiles(tiles);
    return nullptr;
  }
  obj->SetMappingVerticesFromFaces();
  unsigned char* atlas = seam_charts::Pack(tiles, width, height);
  seam_charts::FreeTiles(tiles);
  return atlas;
}

void SeamChartsUpright(CObject3D* obj, const SeamCharts& charts) {
  for (int c = 1; c <= charts.count; ++c)
    OrientedMappingUpFaces(obj, charts.faces + charts.first[c - 1], charts.first[c] - charts.first[c - 1], true);
  seam_charts::MarkLastChart(obj, charts);
  obj->SetMappingVerticesFromFaces();
  obj->Modified = 1;
}

int GroupCharting(CObject3D* obj, SeamCharts* out) {
  out->Free();
  if (!seam_charts::Sound(obj)) return -1;
  if (obj->nFaces <= 0) return 0;
  obj->SetF012Near();
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  int j = 0;
  for (int seed = 0; seed < obj->nFaces; ++seed) {
    if (obj->Faces[seed].tag != 0) continue;
    ++j;
    obj->TagCloseToCloseFaces2(seed, seed, j);
    obj->Faces[seed].tag = j;
  }
  if (!seam_charts::List(obj, j, out)) return -1;
  return j;
}

unsigned char* GroupChartAtlas(CObject3D* obj, const SeamCharts& groups, int* width, int* height) {
  *width = *height = 0;
  if (!seam_charts::SplitByChart(obj, groups)) return nullptr;
  std::vector<seam_charts::Tile> tiles;
  tiles.reserve((size_t)groups.count);
  for (int c = 1; c <= groups.count; ++c) {
    tiles.push_back(seam_charts::Checker(32, 32));
    for (int k = groups.first[c - 1]; k < groups.first[c]; ++k) obj->Faces[groups.faces[k]].nT = (short)(c - 1);
  }
  unsigned char* atlas = seam_charts::Pack(tiles, width, height);
  seam_charts::FreeTiles(tiles);
  return atlas;
}

void RewarpMapping(CObject3D* obj, int c, int width, int height) {
  if (!obj) return;
  obj->Modified = 1;
  if (c <= 0 || width <= 0 || height <= 0) return;
  const float su = (float)width / c, sv = (float)height / c;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVector2& m = obj->Vertices[i].Map;
    m.Init(UNMOD(m.u * su), UNMOD(m.v * sv));
  }
}
