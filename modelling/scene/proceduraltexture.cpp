// Procedural texture baking: face groups flooded across gentle edges, each seen
// along its mean normal and rasterised with the script run per texel, the chart
// images packed into an atlas stored in the first free slot, then the mapping.
// Everything that can fail happens before the object or the scene changes.
#include "modelling/scene/proceduraltexture.h"

#include <math.h>    // Required for: expf(), logf(), fabsf(), isfinite()
#include <stdlib.h>  // Required for: calloc(), free()

#include <algorithm>  // Required for: std::sort
#include <vector>

#include "foundation/hostwindows.h"           // Required for: POK_INFO()
#include "foundation/matrix.h"                // Required for: CMatrix
#include "image/imagedata.h"                  // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"             // Required for: CObject3D, Box(), ReplaceArrays()
#include "mesh/volumes/scene/procedural.h"    // Required for: Procedural
#include "modelling/atlas/textureatlas.h"     // Required for: createTexturePacker()
#include "modelling/atlas/texcoo.h"           // Required for: texcoo, PTTS_remap()
#include "modelling/transfer/bakecharts.h"    // Required for: Texs
#include "modelling/weld/weld.h"              // Required for: Optimize()
#include "render/textureslot.h"               // Required for: LoadTextureIM(), TextureSlot
#include "scene/qel.h"                        // Required for: Scene

namespace proctex_raster {

// Beyond this a corner cannot be snapped to an int safely.
const float kMaxCoord = 16777216.0f;

// What an edge carries down the rows: screen x, depth, script position, mapping.
enum { kX, kZ, kPX, kPY, kPZ, kU, kV, kChannels };

struct Corner {
  float y;
  float c[kChannels];
};

struct Edge {
  float q[kChannels];
  float d[kChannels];

  void Start(const Corner& from, const Corner& to, int fromY, int toY) {
    const int dy = toY - fromY;
    for (int k = 0; k < kChannels; k++) {
      q[k] = from.c[k];
      d[k] = to.c[k] - from.c[k];
      if (dy >= 1) d[k] = d[k] / (float)dy;
    }
  }
  void Advance(int rows) {
    for (int k = 0; k < kChannels; k++) q[k] = q[k] + (float)rows * d[k];
  }
  void Step() {
    for (int k = 0; k < kChannels; k++) q[k] += d[k];
  }
};

bool Usable(const CVector& s) {
  return fabsf(s.x) <= kMaxCoord && fabsf(s.y) <= kMaxCoord && s.z == s.z && fabsf(s.z) <= 3.4e38f;
}

Corner MakeCorner(const CVector& s, const CVector& p, const CVector2& uv) {
  return Corner{s.y, {s.x, s.z, p.x, p.y, p.z, uv.x, uv.y}};
}

}  // namespace proctex_raster

void CSoftwareRendererPr::PrimitiveProceduralMapping(const CVector& s0, const CVector& s1, const CVector& s2,
                                                     const CVector& p0, const CVector& p1, const CVector& p2,
                                                     const CVector2& uv0, const CVector2& uv1, const CVector2& uv2,
                                                     Procedural* procedural) {
  using namespace proctex_raster;
  if (!Target || !procedural) return;
  if (!Usable(s0) || !Usable(s1) || !Usable(s2)) return;
  const Corner in[3] = {MakeCorner(s0, p0, uv0), MakeCorner(s1, p1, uv1), MakeCorner(s2, p2, uv2)};

  // The topmost corner first (the earlier one on a tie); the rotation keeps the winding.
  int top = 0;
  if (in[1].y < in[top].y) top = 1;
  if (in[2].y < in[top].y) top = 2;
  Corner A = in[top], B = in[(top + 1) % 3], C = in[(top + 2) % 3];
  const int ay = (int)A.y, by = (int)B.y, cy = (int)C.y;
  A.c[kX] = (float)(int)A.c[kX], B.c[kX] = (float)(int)B.c[kX], C.c[kX] = (float)(int)C.c[kX];

  // Snapped coordinates stay below 2^25, so the products are exact in double.
  const double cross =
      ((double)cy - ay) * ((double)B.c[kX] - A.c[kX]) - ((double)by - ay) * ((double)C.c[kX] - A.c[kX]);
  if (cross < 0.0) return;

  Edge longEdge, upper, lower;
  int my, bottomY;
  bool longOnRight;
  if (by > cy) {
    my = cy, bottomY = by;
    longEdge.Start(A, B, ay, by);
    upper.Start(A, C, ay, cy);
    lower.Start(C, B, cy, by);
    longOnRight = true;
  } else {
    if (cy == ay) return;  // every corner on one row
    my = by, bottomY = cy;
    longEdge.Start(A, C, ay, cy);
    upper.Start(A, B, ay, by);
    lower.Start(B, C, by, cy);
    longOnRight = false;
  }

  auto drawRow = [&](int row, const Edge& left, const Edge& right) {
    if (!(left.q[kZ] > 0.0f) || !(right.q[kZ] > 0.0f)) return;
    const CVector pl = {left.q[kPX], left.q[kPY], left.q[kPZ]}, pr = {right.q[kPX], right.q[kPY], right.q[kPZ]};
    CVector2 ul, ur;
    ul.Init(left.q[kU], left.q[kV]);
    ur.Init(right.q[kU], right.q[kV]);
    ProceduralFill(row, (int)left.q[kX], (int)(right.q[kX] + 0.5f), left.q[kZ], right.q[kZ], pl, pr, ul, ur,
                   procedural);
  };
  auto walk = [&](int row, int count, Edge& shortEdge) {
    for (; count > 0; count--, row++) {
      if (longOnRight) drawRow(row, shortEdge, longEdge);
      else drawRow(row, longEdge, shortEdge);
      shortEdge.Step();
      longEdge.Step();
    }
  };

  const int height = Height;
  if (ay < height) {
    if (my <= 0) {
      longEdge.Advance(my - ay);
    } else {
      const int first = ay > 0 ? ay : 0;
      int count = my - ay;
      if (ay < 0) {
        upper.Advance(-ay);
        longEdge.Advance(-ay);
        count = my;
      }
      if (count > height - first) count = height - first;
      walk(first, count, upper);
    }
  }
  if (my < height && bottomY > 0) {
    const int first = my > 0 ? my : 0;
    int count = bottomY - my;
    if (my < 0) {
      lower.Advance(-my);
      longEdge.Advance(-my);
      count = bottomY;
    }
    if (count > height - first) count = height - first;
    walk(first, count, lower);
  }
}

void CSoftwareRendererPr::ProceduralFill(int row, int x0, int x1, float z0, float z1, const CVector& p0,
                                         const CVector& p1, const CVector2& uv0, const CVector2& uv1,
                                         Procedural* procedural) {
  if (!Target || !procedural || row < 0 || row >= Height || x0 >= Width || x1 <= 0) return;
  const int start = x0 > 0 ? x0 : 0, end = x1 < Width ? x1 : Width;
  const int n = end - start;
  if (n <= 0) return;

  const float rNear = 1.0f / ZNear, span = 1.0f / ZFar - rNear;
  const float w0 = (1.0f / z0 - rNear) / span, w1 = (1.0f / z1 - rNear) / span;
  // z.w, p.w, uv.w and w, from the first end's values to the second's.
  float v[7] = {z0 * w0, p0.x * w0, p0.y * w0, p0.z * w0, uv0.x * w0, uv0.y * w0, w0};
  const float e[7] = {z1 * w1, p1.x * w1, p1.y * w1, p1.z * w1, uv1.x * w1, uv1.y * w1, w1};
  float d[7];
  for (int k = 0; k < 7; k++) d[k] = (e[k] - v[k]) / (float)n;

  SoftPixel* px = Target + (size_t)row * Width + start;
  unsigned char* h = HeightMap ? HeightMap + (size_t)row * Width + start : nullptr;
  for (int x = start; x < end; x++, px++) {
    const float depth = v[0] / v[6];
    if (depth > 0.0f && depth < px->Z) {
      const CVector p = {v[1], v[2], v[3]};
      CVector2 uv;
      uv.Init(v[4], v[5]);
      px->Color = (uint32_t)procedural->Eval(p, uv);
      if (h) h[x - start] = (unsigned char)(procedural->Bump() & 0xFF);
      px->Z = depth;
    }
    for (int k = 0; k < 7; k++) v[k] += d[k];
  }
}

namespace proctex_bake {

const char kNoFreeSlot[] = "Can not insert a new texture.";
const char kTooManyCharts[] = "Too many texture charts.";
const char kScriptIncorrect[] = "Script is incorrect.";
const char kTooLarge[] = "The texture would be too large.";
// Faces whose normals are closer than this join one group.
const float kGroupLimit = 0.9f;
// Most texels the charts together (and so the atlas) may hold.
const long long kMaxAtlasPixels = 1ll << 26;

bool Usable(const CObject3D* o) {
  return o && o->nFaces > 0 && o->Faces && o->nVertices > 0 && o->Vertices && AllFaceCornersValid(*o);
}

// Tags with tag, in tags, the faces reachable from seed through untagged faces
// across edges whose two faces' normals have a dot product above the limit;
// faces receives them.
void FloodGroup(const CObject3D* o, std::vector<int>& tags, int seed, int tag, std::vector<int>& faces,
                std::vector<int>& stack) {
  faces.clear();
  stack.assign(1, seed);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    if (tags[i] != 0) continue;
    tags[i] = tag;
    faces.push_back(i);
    const CFace& f = o->Faces[i];
    const int nb[3] = {f.f01, f.f12, f.f20};
    for (int k = 2; k >= 0; --k)
      if (nb[k] >= 0 && nb[k] < o->nFaces && tags[nb[k]] == 0 && f.Norm.dot(o->Faces[nb[k]].Norm) > kGroupLimit)
        stack.push_back(nb[k]);
  }
}

// Number of face groups, counted up to limit + 1.
int CountGroups(const CObject3D* o, int limit) {
  std::vector<int> tags((size_t)o->nFaces, 0), faces, stack;
  int n = 0;
  for (int i = 0; i < o->nFaces && n <= limit; ++i)
    if (tags[i] == 0) FloodGroup(o, tags, i, 1, faces, stack), ++n;
  return n;
}

// The chart list, released with every buffer.
struct ChartList {
  Texs* First = nullptr;
  Texs* Last = nullptr;
  int Count = 0;

  ~ChartList() {
    for (Texs* c = First; c;) {
      Texs* next = c->Next;
      free(c->Pixels);
      free(c->Bump);
      free(c->HeightMap);
      delete c;
      c = next;
    }
  }
  void Append(Texs* c) {
    c->Prev = Last, c->Next = nullptr;
    if (Last) Last->Next = c;
    else First = c;
    Last = c;
    ++Count;
  }
};

// trunc(ratio^1.17 x size + 1), at most the chart side.
int ChartSide(float ratio, int size) {
  const float s = expf(1.17f * logf(ratio)) * (float)size + 1.0f;
  return s < (float)PROCEDURAL_MAX_CHART_SIDE ? (int)s : (int)PROCEDURAL_MAX_CHART_SIDE;
}

struct Packer {
  TexturePacker* p = createTexturePacker();
  ~Packer() { releaseTexturePacker(p); }
};

struct Buffer {
  unsigned char* data = nullptr;
  ~Buffer() { free(data); }
};

// What the bake gives the object once the atlas is stored.
struct Result {
  std::vector<short> nT;
  std::vector<CVector2> maps;  // three a face
  std::vector<TexCooRecord> places;
};

// The script reads four bytes a texel from its bump image (the height in the
// first), the scene's bump slots hold one: each slot a face uses is widened
// once for the whole bake.
struct BumpImages {
  std::vector<std::vector<unsigned char>> wide = std::vector<std::vector<unsigned char>>(SCENE_SLOTS);

  const unsigned char* Of(const TextureSlot& b, int slot) {
    std::vector<unsigned char>& w = wide[slot];
    if (w.empty()) {
      const size_t n = (size_t)b.Width * (size_t)b.Height;
      w.resize(n * 4);
      for (size_t i = 0; i < n; ++i) w[4 * i] = w[4 * i + 1] = w[4 * i + 2] = b.Pixels[i], w[4 * i + 3] = 255;
    }
    return w.data();
  }
};

// The images the script may sample for a face: those of its slot.
void SetFaceImages(Procedural* procedural, int nT, BumpImages& bumps) {
  const TextureSlot* t = nT >= 0 && nT < SCENE_SLOTS ? &Scene.Textures[nT] : nullptr;
  const TextureSlot* b = nT >= 0 && nT < SCENE_SLOTS ? &Scene.BumpMaps[nT] : nullptr;
  if (t && t->Pixels && t->Width > 0 && t->Height > 0)
    procedural->SetTexture((char*)t->Pixels, t->Width, t->Height);
  else
    procedural->SetTexture(nullptr, 0, 0);
  if (b && b->Pixels && b->Width > 0 && b->Height > 0)
    procedural->SetBump((char*)bumps.Of(*b, nT), b->Width, b->Height);
  else
    procedural->SetBump(nullptr, 0, 0);
}

// One chart before it is rendered: its faces (ascending, a range of the
// plan's face list), their placement and the chart's size.
struct ChartPlan {
  int first, count;
  CVector2 offset, extent;
  float minZ, maxZ;
  int width, height;
};

// The groups, their views and chart sizes: every face's corners in its
// chart's view space (three a face), and each face's chart, -1 for a group
// discarded for invalid coordinates.
struct Plan {
  std::vector<ChartPlan> charts;
  std::vector<int> faces;
  std::vector<CVector> corners;
  std::vector<int> chartOf;
  float dm = 0;
  long long texels = 0;
};

void MakePlan(CObject3D* o, int size, Plan& plan) {
  const int nF = o->nFaces;
  const float radius = o->CalculateRadius();
  CVector bmin, bmax;
  Box(o, bmin, bmax);
  const float diag = (bmax - bmin).Norme();
  const float dm = 0.02f * radius, margin = SMALLF * dm;
  plan.dm = dm;
  plan.corners.resize((size_t)nF * 3);
  plan.chartOf.assign((size_t)nF, -1);

  std::vector<int> tags((size_t)nF, 0), group, stack;
  int M = 1, seed = 0;
  for (;;) {
    while (seed < nF && tags[seed] != 0) ++seed;
    if (seed == nF) break;
    FloodGroup(o, tags, seed, M, group, stack);
    std::sort(group.begin(), group.end());

    CVector C = {0, 0, 0}, N = {0, 0, 0};
    for (int i : group) {
      const CFace& f = o->Faces[i];
      C += o->Vertices[f.v0].Stok;
      C += o->Vertices[f.v1].Stok;
      C += o->Vertices[f.v2].Stok;
      N += f.Norm;
    }
    C = C * (1.0f / (3.0f * (float)group.size()));
    N.Normalise();
    CMatrix view;
    view.View(C + N, CVector{-N.x, -N.y, -N.z}, 0);

    CVector2 minP, maxP;
    minP.Init(1e30f, 1e30f), maxP.Init(-1e30f, -1e30f);
    float minZ = 1e30f, maxZ = -1e30f;
    for (int i : group) {
      const CFace& f = o->Faces[i];
      const int v[3] = {f.v0, f.v1, f.v2};
      for (int k = 0; k < 3; ++k) {
        const CVector q = o->Vertices[v[k]].Stok * view;
        plan.corners[3 * (size_t)i + k] = q;
        minP.x = std::min(minP.x, q.x), minP.y = std::min(minP.y, q.y), minZ = std::min(minZ, q.z);
        maxP.x = std::max(maxP.x, q.x), maxP.y = std::max(maxP.y, q.y), maxZ = std::max(maxZ, q.z);
      }
    }
    ChartPlan c;
    c.offset.Init(margin - minP.x, margin - minP.y);
    c.extent.Init(maxP.x - minP.x + 2 * margin, maxP.y - minP.y + 2 * margin);
    c.minZ = minZ, c.maxZ = maxZ;
    const float rx = c.extent.x / diag, ry = c.extent.y / diag;
    if (!(rx > 0.0f) || !(ry >= 0.0f) || !isfinite(c.offset.x) || !isfinite(c.offset.y) ||
        !(maxZ + 2 * dm - minZ > 0.0f)) {
      // Invalid coordinates: the group makes no chart and keeps its mapping.
      for (int i : group) tags[i] = -1;
      continue;
    }
    c.width = ChartSide(rx, size), c.height = ChartSide(ry, size);
    c.first = (int)plan.faces.size(), c.count = (int)group.size();
    plan.faces.insert(plan.faces.end(), group.begin(), group.end());
    for (int i : group) plan.chartOf[i] = M - 1;
    plan.texels += (long long)c.width * c.height;
    plan.charts.push_back(c);
    ++M;
  }
}

// Renders chart k of the plan; false when its buffers cannot be had.
bool RenderChart(CObject3D* o, const Plan& plan, int k, Procedural* procedural, BumpImages& bumps, Texs* chart) {
  const ChartPlan& c = plan.charts[k];
  const int w = chart->Width, h = chart->Height;
  const size_t n = (size_t)w * (size_t)h;
  CSoftwareRendererPr r;
  r.SetScreen(w, h);
  if (r.Width != w || r.Height != h) return false;
  const int surface = r.AddSurface();
  if (surface < 0) return false;
  r.SetRenderTarget(surface);
  r.ZNear = 0.001f;
  r.ZFar = 10000.0f;
  r.Clear(0, 10000.0f);
  chart->HeightMap = (unsigned char*)calloc(n, 1);
  chart->Pixels = (unsigned char*)malloc(n * 4);
  if (!chart->HeightMap || !chart->Pixels) return false;
  r.HeightMap = chart->HeightMap;

  const float dm = plan.dm, depthSpan = c.maxZ + 2 * dm - c.minZ;
  for (int j = c.first; j < c.first + c.count; ++j) {
    const int i = plan.faces[j];
    const CFace& f = o->Faces[i];
    SetFaceImages(procedural, f.nT, bumps);
    CVector s[3];
    for (int m = 0; m < 3; ++m) {
      const CVector& q = plan.corners[3 * (size_t)i + m];
      s[m].Init((q.x + c.offset.x) * (float)w / c.extent.x, (q.y + c.offset.y) * (float)h / c.extent.y,
                (q.z + dm - c.minZ) / depthSpan + 1.0f);
    }
    CVertex* V = o->Vertices;
    r.PrimitiveProceduralMapping(s[0], s[1], s[2], V[f.v0].Stok, V[f.v1].Stok, V[f.v2].Stok, V[f.v0].Map,
                                 V[f.v1].Map, V[f.v2].Map, procedural);
  }
  procedural->SetTexture(nullptr, 0, 0);
  procedural->SetBump(nullptr, 0, 0);

  for (size_t m = 0; m < n; ++m) {
    const uint32_t col = r.Target[m].Color;
    unsigned char* p = chart->Pixels + 4 * m;
    p[0] = (unsigned char)(col >> 16), p[1] = (unsigned char)(col >> 8), p[2] = (unsigned char)col;
    p[3] = (unsigned char)(col >> 24);
  }
  return true;
}

// Every chart rendered in order, and the faces' chart numbers and chart-local
// mapping. False when a buffer cannot be had.
bool BuildCharts(CObject3D* o, const Plan& plan, Procedural* procedural, ChartList& charts, Result& res) {
  const int nF = o->nFaces;
  res.nT.resize((size_t)nF);
  res.maps.resize((size_t)nF * 3);
  for (int i = 0; i < nF; ++i) {
    const CFace& f = o->Faces[i];
    res.nT[i] = (short)plan.chartOf[i];
    res.maps[3 * i] = f.mp0, res.maps[3 * i + 1] = f.mp1, res.maps[3 * i + 2] = f.mp2;
  }
  BumpImages bumps;
  for (int k = 0; k < (int)plan.charts.size(); ++k) {
    const ChartPlan& c = plan.charts[k];
    Texs* chart = new Texs{c.width, c.height, nullptr, nullptr, nullptr, nullptr, nullptr};
    charts.Append(chart);
    if (!RenderChart(o, plan, k, procedural, bumps, chart)) return false;
    for (int j = c.first; j < c.first + c.count; ++j) {
      const int i = plan.faces[j];
      for (int m = 0; m < 3; ++m) {
        const CVector& q = plan.corners[3 * (size_t)i + m];
        res.maps[3 * i + m].Init((q.x + c.offset.x) / c.extent.x, (q.y + c.offset.y) / c.extent.y);
      }
    }
  }
  return true;
}

// Packs the charts into colour and height atlases; false when they cannot be had.
bool PackCharts(const ChartList& charts, Result& res, Buffer& atlas, Buffer& heights, int& W, int& H) {
  Packer packer;
  if (!packer.p || !packer.p->setTextureCount(charts.Count)) return false;
  for (const Texs* c = charts.First; c; c = c->Next)
    if (!packer.p->addTexture(c->Width, c->Height)) return false;
  W = H = 0;
  packer.p->packTextures(W, H, true, false, 0);
  if (W <= 0 || H <= 0 || (long long)W * H > kMaxAtlasPixels) return false;
  const size_t n = (size_t)W * (size_t)H;
  atlas.data = (unsigned char*)calloc(n, 4);
  heights.data = (unsigned char*)calloc(n, 1);
  if (!atlas.data || !heights.data) return false;

  int k = 0;
  for (const Texs* c = charts.First; c; c = c->Next, ++k) {
    int x = 0, y = 0, w = 0, h = 0;
    const bool turned = packer.p->getTextureLocation(k, x, y, w, h);
    for (int j = 0; j < c->Height; ++j)
      for (int i = 0; i < c->Width; ++i) {
        const int ax = turned ? x + j : x + i, ay = turned ? y + i : y + j;
        if (ax < 0 || ay < 0 || ax >= W || ay >= H) continue;
        const size_t from = (size_t)j * c->Width + i, to = (size_t)ay * W + ax;
        for (int b = 0; b < 4; ++b) atlas.data[4 * to + b] = c->Pixels[4 * from + b];
        heights.data[to] = c->HeightMap[from];
      }
    res.places.push_back(
        TexCooRecord{(float)x / (float)W, (float)y / (float)H, (float)w / (float)W, (float)h / (float)H,
                     (unsigned char)(turned ? 1 : 0)});
  }
  return true;
}

// The slot's bump record takes the heights (now the scene's) and its normal map.
void StoreHeights(int slot, unsigned char* heights, int W, int H) {
  TextureSlot& b = Scene.BumpMaps[slot];
  if (b.Present) {
    free(b.Pixels);
    free(b.Packed);
    free(b.PackedJ2K);
  }
  b.Present = 1;
  b.Pixels = heights;
  b.Width = W;
  b.Height = H;
  b.Packed = b.PackedJ2K = nullptr;
  b.PackedSize = b.PackedJ2KSize = 0;
  Scene.CreateBumpMap(slot, (char*)heights, W, H);
}

}  // namespace proctex_bake

int GenerateTextureFromVerticesProceduralColor(CObject3D* obj, Procedural* procedural, int size) {
  using namespace proctex_bake;
  if (!Usable(obj) || !procedural || size < 1) return -1;
  const int slot = SceneSlotsBound(&Scene) ? Scene.GetIndexTextureNotUsed() : -1;
  if (slot < 0 || slot >= SCENE_SLOTS) {
    POK_INFO(kNoFreeSlot);
    return -1;
  }
  // The neighbour search marks the object modified; a refusal puts the mark back.
  const unsigned char modified = obj->Modified;
  auto refuse = [&]() {
    obj->Modified = modified;
    return -1;
  };
  obj->SetFaces();
  obj->SetF012Near();
  if (CountGroups(obj, PROCEDURAL_MAX_CHARTS) > PROCEDURAL_MAX_CHARTS) {
    POK_INFO(kTooManyCharts);
    return refuse();
  }
  Plan plan;
  MakePlan(obj, size, plan);
  if (plan.charts.empty()) return refuse();
  if (plan.texels > kMaxAtlasPixels) {
    POK_INFO(kTooLarge);
    return refuse();
  }
  Result res;
  Buffer atlas, heights;
  int W = 0, H = 0;
  {
    ChartList charts;
    if (!BuildCharts(obj, plan, procedural, charts, res) || !PackCharts(charts, res, atlas, heights, W, H))
      return refuse();
  }
  IMAGE_DATAS image = {atlas.data, W, H, 0, 1, 0};
  if (!LoadTextureIM(slot, &image, 100, 0, 0, 0, 0)) return refuse();
  StoreHeights(slot, heights.data, W, H);
  heights.data = nullptr;

  // The second position keeps where the script saw each vertex.
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok0 = obj->Vertices[i].Stok;
  // Faces of discarded groups go to chart 0. A vertex shared by two charts is
  // split first (each face mapped to its chart number), since chart-local
  // pairs of two charts may coincide and the remap moves a vertex once.
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.nT = res.nT[i] < 0 ? 0 : res.nT[i];
    f.mp0.Init((float)f.nT, 0), f.mp1 = f.mp2 = f.mp0;
  }
  obj->SetMappingVerticesFromFaces();
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.mp0 = res.maps[3 * i], f.mp1 = res.maps[3 * i + 1], f.mp2 = res.maps[3 * i + 2];
  }
  obj->SetMappingVerticesFromFaces();
  for (size_t k = 0; k < res.places.size(); ++k) texcoo[k] = res.places[k];
  PTTS_remap(obj, slot);
  obj->Modified = 1;
  return slot;
}

int ProcessTextureProcedural(CObject3D* obj, const char* script, int size) {
  using namespace proctex_bake;
  Procedural procedural;
  if (!procedural.Init(script)) {
    POK_INFO(kScriptIncorrect);
    return -1;
  }
  int slot = -1;
  // The weld reorders and cleans its input: it works on a copy.
  CObject3D* copy = Usable(obj) ? obj->Duplicate2() : nullptr;
  CObject3D* welded = copy ? Optimize(copy) : nullptr;
  if (copy) DeleteObject(copy);
  if (welded) {
    welded->SetFaces();
    slot = GenerateTextureFromVerticesProceduralColor(welded, &procedural, size);
    if (slot >= 0) {
      // The key frames described the old vertices.
      if (KeyCount(obj) > 0) DropKeys(obj);
      ReplaceArrays(obj, welded->Vertices, welded->nVertices, welded->Faces, welded->nFaces);
      welded->Vertices = nullptr, welded->Faces = nullptr;
      welded->nVertices = welded->nFaces = 0;
      obj->SetFaces();
      for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].nT = (short)slot;
      obj->Modified = 1;
    }
    DeleteObject(welded);
  }
  procedural.Free();
  return slot;
}
