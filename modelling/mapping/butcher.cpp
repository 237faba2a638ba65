// The mapping butcher: face classes, the patch fill, the flat projection of
// each patch, and the two chart layouts drawn into a new image.
#include "modelling/mapping/butcher.h"

#include <math.h>    // Required for: sqrtf(), fabsf()
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: memset()

#include <algorithm>  // Required for: std::sort
#include <new>        // Required for: std::nothrow
#include <vector>

#include "mesh/object/object3d.h"

int ButcherClass(const CVector& n, float tx, float ty, float tz) {
  const float ax = fabsf(n.x), ay = fabsf(n.y), az = fabsf(n.z);
  if (az > tz * ax && az > tz * ay) return n.z >= 0 ? 3 : -3;
  if (ay > ty * ax && ay > ty * az) return n.y >= 0 ? 2 : -2;
  if (ax > tx * ay && ax > tx * az) return n.x >= 0 ? 1 : -1;
  return 0;
}

int TagClosetoCloseTag(CObject3D* obj, ButcherWork* work, int face, int cls, int p) {
  const int nf = obj->nFaces;
  if (face < 0 || face >= nf) return 0;
  // An explicit stack: a patch may hold every face of a large mesh.
  std::vector<int> stack(1, face);
  int taken = 0;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    CFace& f = obj->Faces[i];
    if (f.tag != cls) continue;
    f.tag = 0;
    work->patch[i] = p;
    work->order[work->count++] = i;
    ++taken;
    for (int n : {f.f01, f.f12, f.f20})
      if (n >= 0 && n < nf && obj->Faces[n].tag == cls) stack.push_back(n);
  }
  return taken;
}

void butcherline(char* image, int w, int h, CVector2& a, CVector2& b) {
  const float limit = 1e6f;
  const float ax = a.x * (float)w, ay = a.y * (float)h, bx = b.x * (float)w, by = b.y * (float)h;
  if (!(fabsf(ax) < limit && fabsf(ay) < limit && fabsf(bx) < limit && fabsf(by) < limit)) return;
  int sx = (int)ax, sy = (int)ay, ex = (int)bx, ey = (int)by;
  if (ey < sy) {
    int t = sx;
    sx = ex, ex = t;
    t = sy;
    sy = ey, ey = t;
  }
  const long long dx = ex - sx, dy = ey - sy;
  const long long adx = dx < 0 ? -dx : dx;
  unsigned char* pixels = (unsigned char*)image;
  auto plot = [&](long long x, long long y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    memset(pixels + 4 * ((size_t)y * (size_t)w + (size_t)x), 255, 4);
  };
  if (adx > dy) {
    for (long long i = 0; i < adx; ++i) plot(sx + i * dx / adx, sy + i * dy / adx);
  } else if (dy > 0) {
    for (long long i = 0; i < dy; ++i) plot(sx + i * dx / dy, sy + i);
  }
}

namespace butcher_detail {

struct Rgb {
  unsigned char r, g, b;
};

Rgb RegionColour(int cls) {
  const int c = cls < 0 ? -cls : cls;
  Rgb k = c == 1 ? Rgb{255, 127, 127} : c == 2 ? Rgb{127, 255, 127} : c == 3 ? Rgb{127, 127, 255} : Rgb{255, 255, 255};
  if (cls < 0) k.r >>= 1, k.g >>= 1, k.b >>= 1;
  return k;
}

void FillRect(unsigned char* image, int w, int left, int top, int right, int bottom, Rgb k) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      unsigned char* t = image + 4 * ((size_t)y * (size_t)w + (size_t)x);
      t[0] = k.r, t[1] = k.g, t[2] = k.b, t[3] = 255;
    }
}

// The projected bounds of a patch (or of a class's patches).
struct Bounds {
  float u0 = 10000000.0f, v0 = 10000000.0f, u1 = -10000000.0f, v1 = -10000000.0f;
  void Add(const CVector2& m) {
    if (m.x < u0) u0 = m.x;
    if (m.y < v0) v0 = m.y;
    if (m.x > u1) u1 = m.x;
    if (m.y > v1) v1 = m.y;
  }
  void Add(const Bounds& b) {
    if (b.u0 < u0) u0 = b.u0;
    if (b.v0 < v0) v0 = b.v0;
    if (b.u1 > u1) u1 = b.u1;
    if (b.v1 > v1) v1 = b.v1;
  }
};

// One coordinate fitted onto [low, low + span] over size texels; without a
// range it takes the low end.
float Fit(float x, float lo, float hi, float span, float low, float size) {
  if (!(hi > lo)) return low / size;
  return ((x - lo) * span / (hi - lo) + low) / size;
}

// The run's patches: their faces in patch order, and for each patch the
// vertices it tags and the faces whose three corners it tags.
struct Patches {
  std::vector<int> start;  // faces of patch k: faces[start[k - 1] .. start[k])
  const int* faces = nullptr;
  std::vector<Bounds> bounds;  // index k
  std::vector<int> cls;        // index k
  std::vector<int> incidence, incidenceStart;
  std::vector<int> vertexMark, faceMark;
  std::vector<int> tagged, drawn;

  void Incidence(const CObject3D* o) {
    incidenceStart.assign((size_t)o->nVertices + 1, 0);
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      ++incidenceStart[f.v0 + 1], ++incidenceStart[f.v1 + 1], ++incidenceStart[f.v2 + 1];
    }
    for (int v = 0; v < o->nVertices; ++v) incidenceStart[v + 1] += incidenceStart[v];
    incidence.assign(incidenceStart.back(), 0);
    std::vector<int> fill(incidenceStart.begin(), incidenceStart.end() - 1);
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      incidence[fill[f.v0]++] = i, incidence[fill[f.v1]++] = i, incidence[fill[f.v2]++] = i;
    }
    vertexMark.assign((size_t)o->nVertices, 0);
    faceMark.assign((size_t)o->nFaces, 0);
  }

  // Tags the vertices of patch k's faces and finds every face whose three
  // corners are tagged (in face order).
  void Tag(const CObject3D* o, int k) {
    tagged.clear();
    drawn.clear();
    for (int j = start[k - 1]; j < start[k]; ++j) {
      const CFace& f = o->Faces[faces[j]];
      for (int v : {f.v0, f.v1, f.v2})
        if (vertexMark[v] != k) vertexMark[v] = k, tagged.push_back(v);
    }
    for (int v : tagged)
      for (int j = incidenceStart[v]; j < incidenceStart[v + 1]; ++j) {
        const int i = incidence[j];
        const CFace& f = o->Faces[i];
        if (faceMark[i] == k || vertexMark[f.v0] != k || vertexMark[f.v1] != k || vertexMark[f.v2] != k) continue;
        faceMark[i] = k;
        drawn.push_back(i);
      }
    std::sort(drawn.begin(), drawn.end());
  }
};

void DrawEdges(unsigned char* image, int w, int h, CObject3D* o, const std::vector<int>& drawn) {
  for (int i : drawn) {
    const CFace& f = o->Faces[i];
    CVector2 a = o->Vertices[f.v0].Map, b = o->Vertices[f.v1].Map, c = o->Vertices[f.v2].Map;
    butcherline((char*)image, w, h, a, b);
    butcherline((char*)image, w, h, b, c);
    butcherline((char*)image, w, h, c, a);
  }
}

// Paints patch k's cell in the colour of the class of the last face it tags
// and draws those faces' edges.
void butcherpatch(unsigned char* image, int left, int top, int right, int bottom, CObject3D* o, const Patches& ps,
                  const ButcherWork& work, int w, int h) {
  const int cls = ps.drawn.empty() ? 0 : work.cls[ps.drawn.back()];
  const int c = cls < 0 ? -cls : cls;
  const Rgb k = c == 1 ? Rgb{180, 60, 60} : c == 2 ? Rgb{60, 180, 60} : c == 3 ? Rgb{60, 60, 180} : Rgb{180, 180, 180};
  FillRect(image, w, left, top, right, bottom, k);
  DrawEdges(image, w, h, o, ps.drawn);
}

void butcherpatch6(unsigned char* image, CObject3D* o, const Patches& ps, int w, int h) {
  DrawEdges(image, w, h, o, ps.drawn);
}

// The region of class c in the six-direction layout.
void RegionOf(int c, int* left, int* top) {
  const int lefts[7] = {0, 1024, 2048, 0, 0, 1024, 2048};  // classes -3 .. 3
  *left = lefts[c + 3];
  *top = c < 0 ? 0 : 1024;
}

}  // namespace butcher_detail

void butcherreset(char* image, int left, int top, int width, int height, int cls, int w, int) {
  using namespace butcher_detail;
  FillRect((unsigned char*)image, w, left, top, left + width, top + height, RegionColour(cls));
}

unsigned char* MappingButcherChart(CObject3D* obj, int layout, int* width, int* height) {
  using namespace butcher_detail;
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const bool six = layout == BUTCHER_SIX;
  const int W = six ? 3072 : 4096, H = six ? 2048 : 4096;
  const int nf = obj->nFaces;
  unsigned char* image = (unsigned char*)calloc((size_t)W * H, 4);
  int* cls = new (std::nothrow) int[(size_t)nf + 1];
  int* patch = new (std::nothrow) int[(size_t)nf + 1];
  int* order = new (std::nothrow) int[(size_t)nf + 1];
  if (!image || !cls || !patch || !order) {
    free(image);
    delete[] cls;
    delete[] patch;
    delete[] order;
    return nullptr;
  }
  ButcherWork work{cls, patch, order, 0};

  // Classes.
  obj->SetF012Near();
  float tx = 0.9f, ty = 0.9f, tz = 0.9f;
  if (six && obj->nVertices > 0) {
    CVector lo = obj->Vertices[0].Stok, hi = lo;
    for (int i = 1; i < obj->nVertices; ++i) {
      const CVector& p = obj->Vertices[i].Stok;
      lo.x = fminf(lo.x, p.x), lo.y = fminf(lo.y, p.y), lo.z = fminf(lo.z, p.z);
      hi.x = fmaxf(hi.x, p.x), hi.y = fmaxf(hi.y, p.y), hi.z = fmaxf(hi.z, p.z);
    }
    const float ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
    if (ex < ey && ex < ez) tx = 0.6f;
    if (ey < ex && ey < ez) ty = 0.6f;
    if (ez < ex && ez < ey) tz = 0.6f;
  }
  for (int i = 0; i < nf; ++i) {
    CFace& f = obj->Faces[i];
    cls[i] = ButcherClass(f.Norm, tx, ty, tz);
    patch[i] = 0;
    f.tag2 = 0;
    f.tag = cls[i];
  }

  // Patches, each projected flat along its axis.
  Patches ps;
  ps.faces = order;
  ps.start.push_back(0);
  ps.bounds.emplace_back();
  ps.cls.push_back(0);
  int p = 1;
  for (int first = 0; first < nf; ++first) {
    if (obj->Faces[first].tag == 0) continue;
    const int c = obj->Faces[first].tag;
    const int from = work.count;
    TagClosetoCloseTag(obj, &work, first, c, p);
    Bounds b;
    const int axis = c < 0 ? -c : c;
    for (int j = from; j < work.count; ++j) {
      CFace& f = obj->Faces[ps.faces[j]];
      CVector2* m[3] = {&f.mp0, &f.mp1, &f.mp2};
      const int corner[3] = {f.v0, f.v1, f.v2};
      for (int k = 0; k < 3; ++k) {
        const CVector& q = obj->Vertices[corner[k]].Stok;
        if (axis == 1)
          m[k]->Init(q.y, q.z);
        else if (axis == 2)
          m[k]->Init(q.z, q.x);
        else
          m[k]->Init(q.x, q.y);
        b.Add(*m[k]);
      }
    }
    ps.start.push_back(work.count);
    ps.bounds.push_back(b);
    ps.cls.push_back(c);
    ++p;
  }

  // Vertices of their own for every patch. The split goes by mapping, and
  // patches meeting at a corner can project it to the same pair (a cube's
  // corner (a, a, a) in all three), so the split runs on the patch numbers and
  // the projections come back afterwards.
  std::vector<CVector2> projected((size_t)nf * 3);
  for (int i = 0; i < nf; ++i) {
    CFace& f = obj->Faces[i];
    if (patch[i] == 0) continue;
    projected[3 * (size_t)i] = f.mp0, projected[3 * (size_t)i + 1] = f.mp1, projected[3 * (size_t)i + 2] = f.mp2;
    f.mp0.Init((float)patch[i], -3.0e38f);
    f.mp2 = f.mp1 = f.mp0;
  }
  obj->SetMappingVerticesFromFaces();
  for (int i = 0; i < nf; ++i) {
    CFace& f = obj->Faces[i];
    if (patch[i] == 0) continue;
    f.mp0 = projected[3 * (size_t)i], f.mp1 = projected[3 * (size_t)i + 1], f.mp2 = projected[3 * (size_t)i + 2];
    obj->Vertices[f.v0].Map = f.mp0, obj->Vertices[f.v1].Map = f.mp1, obj->Vertices[f.v2].Map = f.mp2;
  }
  ps.Incidence(obj);

  const int P = p;
  if (!six && P >= 2) {
    const float r = 1.0f / sqrtf((float)P);
    const int g = (int)((float)P * r * (3.0f - (float)P * r * r) / 2.0f + 1.0f);
    for (int k = 1; k < P; ++k) {
      const int col = (k - 1) % g, row = (k - 1) / g;
      const int left = col * 4096 / g, top = row * 4096 / g;
      const int right = (col + 1) * 4096 / g, bottom = (row + 1) * 4096 / g;
      ps.Tag(obj, k);
      const Bounds& b = ps.bounds[k];
      for (int v : ps.tagged) {
        CVector2& m = obj->Vertices[v].Map;
        m.Init(Fit(m.x, b.u0, b.u1, (float)(right - left - 1), (float)left, 4096.0f),
               Fit(m.y, b.v0, b.v1, (float)(bottom - top - 1), (float)top, 4096.0f));
      }
      butcherpatch(image, left, top, right, bottom, obj, ps, work, W, H);
    }
  } else if (six) {
    for (int c = -3; c <= 3; ++c) {
      if (c == 0) continue;
      int left = 0, top = 0;
      RegionOf(c, &left, &top);
      butcherreset((char*)image, left, top, 1024, 1024, c, W, 0);
    }
    Bounds byClass[7];
    for (int k = 1; k < P; ++k) byClass[ps.cls[k] + 3].Add(ps.bounds[k]);
    for (int k = 1; k < P; ++k) {
      ps.Tag(obj, k);
      int left = 0, top = 0;
      RegionOf(ps.cls[k], &left, &top);
      const Bounds& b = byClass[ps.cls[k] + 3];
      for (int v : ps.tagged) {
        CVector2& m = obj->Vertices[v].Map;
        m.Init(Fit(m.x, b.u0, b.u1, 1023.0f, (float)left, 3072.0f), Fit(m.y, b.v0, b.v1, 1023.0f, (float)top, 2048.0f));
      }
      butcherpatch6(image, obj, ps, W, H);
    }
  }

  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag2 = 0, obj->Faces[i].tag = 0;
  delete[] cls;
  delete[] patch;
  delete[] order;
  obj->Modified = 1;
  *width = W;
  *height = H;
  return image;
}
