// ERL volume files: the scene written as vertical runs, and runs read back as a coloured mesh.
// The writer buckets the faces by the rays their pre-test square covers; the
// reader fills a byte grid from the runs, smooths it and polygonises it.
#include "mesh/volumes/scene/erl.h"

#include <math.h>      // Required for: atanf, asinf, sqrtf, floorf, pow, isfinite
#include <stdint.h>    // Required for: uint16_t, int64_t
#include <stdio.h>     // Required for: FILE, fopen, fread, fwrite, rename, remove
#include <stdlib.h>    // Required for: malloc, calloc, free
#include <string.h>    // Required for: memcpy, memset
#include <sys/stat.h>  // Required for: fstat
#include <unistd.h>    // Required for: getpid

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/volum.h"
#include "modelling/texture/upscale.h"
#include "modelling/transfer/sampling.h"
#include "render/textureslot.h"
#include "scene/qel.h"

int DIVISION_ERL = 250;
int ERL_REZ = 0;
float ERLBORNE = 0.01f;

namespace {

const char kSignature12[] = "ERLv1.2(c)RQT";
const char kSignature11[] = "ERLv1.1(c)RQT";
const char kSignature10[] = "ERLv1.0(c)RQT";
const float kPi = 3.14159265358979f;

int ObjectCount(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }

bool ValidFace(const CObject3D* obj, int face) {
  return obj && obj->Faces && obj->Vertices && face >= 0 && face < obj->nFaces &&
         FaceCornersValid(*obj, obj->Faces[face]);
}

// ---------------------------------------------------------------------------
// Writer

// The objects of the scene in the writer's order: world, then added.
struct ERLObject {
  CObject3D* obj;
  bool reversed;  // normals turned: world objects of status 0, every added object
};

// One face of the pre-test: its centre, its widened radius and where it comes from.
struct ERLFace {
  float cx, cy, r;
  int obj, face;
};

struct ERLCrossing {
  float z, nz;
  int colour;
};

// The rays i whose coordinate c passes |centre - X(i)| <= r, as [first, last];
// X(i) does not decrease with i, so they are one run found by bisection.
bool ERLSpan(float centre, float r, float lo, float hi, int n, int* first, int* last) {
  auto below = [&](int i) { return centre - ERLRayCoord(lo, hi, i, n) <= r; };   // true from some i on
  auto above = [&](int i) { return centre - ERLRayCoord(lo, hi, i, n) >= -r; };  // true up to some i
  int a = 0, b = n;  // first i with below(i)
  while (a < b) {
    const int m = a + (b - a) / 2;
    if (below(m)) b = m;
    else a = m + 1;
  }
  int c = 0, d = n;  // first i without above(i)
  while (c < d) {
    const int m = c + (d - c) / 2;
    if (above(m)) c = m + 1;
    else d = m;
  }
  *first = a;
  *last = c - 1;
  return a <= c - 1;
}

// Faces of tiles of t x t rays, in object and face order within each tile.
struct ERLBuckets {
  int tile = 1, side = 0;
  std::vector<int64_t> start;
  std::vector<int> entries;
  const int* Begin(int x, int y) const { return entries.data() + start[(size_t)(x / tile) * side + y / tile]; }
  const int* End(int x, int y) const { return entries.data() + start[(size_t)(x / tile) * side + y / tile + 1]; }
};

// Largest number of bucket entries before the tiles grow.
const int64_t kMaxEntries = int64_t(1) << 25;

bool ERLBucket(const std::vector<ERLFace>& faces, const std::vector<int>& spans, int n, ERLBuckets* b) {
  for (int tile = 1;; tile *= 2) {
    const int side = (n + tile - 1) / tile;
    int64_t total = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
      const int* s = &spans[4 * i];
      total += (int64_t)(s[1] / tile - s[0] / tile + 1) * (s[3] / tile - s[2] / tile + 1);
    }
    if (total > kMaxEntries && side > 1) continue;
    b->tile = tile;
    b->side = side;
    b->start.assign((size_t)side * side + 1, 0);
    for (size_t i = 0; i < faces.size(); ++i) {
      const int* s = &spans[4 * i];
      for (int x = s[0] / tile; x <= s[1] / tile; ++x)
        for (int y = s[2] / tile; y <= s[3] / tile; ++y) ++b->start[(size_t)x * side + y + 1];
    }
    for (size_t k = 1; k < b->start.size(); ++k) b->start[k] += b->start[k - 1];
    try {
      b->entries.resize((size_t)total);
    } catch (const std::bad_alloc&) {
      return false;
    }
    std::vector<int64_t> at(b->start.begin(), b->start.end() - 1);
    for (size_t i = 0; i < faces.size(); ++i) {
      const int* s = &spans[4 * i];
      for (int x = s[0] / tile; x <= s[1] / tile; ++x)
        for (int y = s[2] / tile; y <= s[3] / tile; ++y) b->entries[(size_t)at[(size_t)x * side + y]++] = (int)i;
    }
    return true;
  }
}

// Sorted by z (equal z keep their order), then the cleaning walk: of two
// crossings facing up the second goes, of two facing down the first, and the
// one left is compared with the next. One pass: what precedes the current
// crossing is never looked at again.
void ERLClean(std::vector<ERLCrossing>& c) {
  if (c.size() > 32) {
    std::stable_sort(c.begin(), c.end(), [](const ERLCrossing& a, const ERLCrossing& b) { return a.z < b.z; });
  } else {
    // Insertion: stable, and without the merge sort's buffer (rays hold few crossings).
    for (size_t i = 1; i < c.size(); ++i) {
      const ERLCrossing k = c[i];
      size_t j = i;
      for (; j > 0 && k.z < c[j - 1].z; --j) c[j] = c[j - 1];
      c[j] = k;
    }
  }
  if (c.empty()) return;
  size_t kept = 0;  // c[0 .. kept - 1] are final; cur is the crossing being compared
  ERLCrossing cur = c[0];
  for (size_t i = 1; i < c.size(); ++i) {
    const ERLCrossing& next = c[i];
    if (cur.nz > 0 && next.nz > 0) continue;
    if (!(cur.nz < 0 && next.nz < 0)) c[kept++] = cur;
    cur = next;
  }
  c[kept++] = cur;
  c.resize(kept);
}

void Put16(std::vector<unsigned char>& out, int v) {
  out.push_back((unsigned char)(v & 255));
  out.push_back((unsigned char)((v >> 8) & 255));
}

void Put32(std::vector<unsigned char>& out, const void* v) {
  unsigned char b[4];
  memcpy(b, v, 4);
  out.insert(out.end(), b, b + 4);
}

struct ERLWriter {
  FILE* f = nullptr;
  bool ok = true;
  std::vector<unsigned char> buf;
  void Flush() {
    if (ok && !buf.empty() && fwrite(buf.data(), 1, buf.size(), f) != buf.size()) ok = false;
    buf.clear();
  }
};

// ---------------------------------------------------------------------------
// Reader

// A bounded reader over a regular file or bytes in memory: nothing is asked
// past the end.
struct ERLInput {
  FILE* f = nullptr;
  int64_t left = 0;
  const unsigned char* mem = nullptr;
  size_t Get(void* dst, size_t n) {
    if (!n) return 0;
    if (!mem) return fread(dst, 1, n, f);
    memcpy(dst, mem, n);
    mem += n;
    return n;
  }
  bool Read(void* dst, size_t n) {
    if ((int64_t)n > left) return false;
    if (Get(dst, n) != n) {
      left = 0;
      return false;
    }
    left -= (int64_t)n;
    return true;
  }
  // Up to n bytes, as many as the input holds; the number read.
  size_t ReadSome(void* dst, size_t n) {
    if ((int64_t)n > left) n = (size_t)left;
    const size_t got = Get(dst, n);
    left = got == n ? left - (int64_t)n : 0;
    return got;
  }
};

int Get16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// The map pixel of a world point's direction, -1 when it has none.
int ERLMapPixel(const CVector& p) {
  const CVector2 m = MapSph(p.x, p.y, p.z);
  const float fu = 16.0f * m.x, fv = 16.0f * m.y;
  if (!(fu >= -1.0e9f && fu <= 1.0e9f) || !(fv >= -1.0e9f && fv <= 1.0e9f)) return -1;
  const int col = (((int)fu % 16) + 16) % 16, row = (((int)fv % 16) + 16) % 16;
  return row * ERL_COLOUR_MAP + col;
}

void ERLPaint(unsigned char* map, int pixel, int colour) {
  if (pixel < 0) return;
  unsigned char* px = map + 4 * pixel;
  px[0] = (unsigned char)(((colour >> 8) & 15) * 16);
  px[1] = (unsigned char)(((colour >> 4) & 15) * 16);
  px[2] = (unsigned char)((colour & 15) * 16);
}

// A copy of the volume's mesh of the smoothed grid, in voxel units.
CObject3D* ERLPolygonise(const unsigned char* grid, int n, float cell) {
  CVolum volume;
  volume.SetVolum(grid, n);
  volume.SetEquipotentielle(15.1f, 0.0001f);
  volume.CellSize = cell;
  volume.Init();
  volume.Calculate();
  CObject3D* mesh = volume.mesh.Duplicate2();
  volume.Free();
  return mesh;
}

}  // namespace

// ---------------------------------------------------------------------------
// Faces

void ERLPrecalc(CObject3D* obj) {
  if (!obj || !obj->Faces || !obj->Vertices) return;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (!FaceCornersValid(*obj, f)) continue;
    const CVertex& a = obj->Vertices[f.v0];
    const CVertex& b = obj->Vertices[f.v1];
    const CVertex& c = obj->Vertices[f.v2];
    f.Center = (a.Calc + b.Calc + c.Calc) / 3.0f;
    const CVector m = (a.Stok + b.Stok + c.Stok) / 3.0f;
    float r2 = 0.0f;
    for (const CVertex* v : {&a, &b, &c}) {
      const float d = (v->Stok - m).Norme2();
      if (d > r2) r2 = d;
    }
    f.coef = sqrtf(r2);
  }
}

bool ERLClosieFace(CObject3D* obj, int face, CVector& p) {
  if (!ValidFace(obj, face)) return false;
  const CFace& f = obj->Faces[face];
  return f_abs(f.Center.x - p.x) <= f.coef + ERLBORNE && f_abs(f.Center.y - p.y) <= f.coef + ERLBORNE;
}

int FaceColor(CObject3D* obj, int face, CVector p) {
  if (!ValidFace(obj, face)) return 0xFFF;
  const CFace& f = obj->Faces[face];
  const CVertex* v[3] = {&obj->Vertices[f.v0], &obj->Vertices[f.v1], &obj->Vertices[f.v2]};
  float w[3];
  FaceWeights(v[0]->Calc, v[1]->Calc, v[2]->Calc, p, w);
  float u = w[0] * v[0]->Map.x + w[1] * v[1]->Map.x + w[2] * v[2]->Map.x;
  float t = w[0] * v[0]->Map.y + w[1] * v[1]->Map.y + w[2] * v[2]->Map.y;
  if (f.nT < 0 || f.nT >= SCENE_SLOTS) return 0xFFFF;
  const TextureSlot& slot = Scene.Textures[f.nT];
  if (!slot.Present || !slot.Pixels || slot.Width < 1 || slot.Height < 1) return 0xFFFF;
  if (!isfinite(u) || !isfinite(t)) return 0xFFF;
  u -= floorf(u);
  t -= floorf(t);
  const float fc = (float)slot.Width * u, fr = (float)slot.Height * t;
  if (!(fc >= 0.0f && fc < (float)slot.Width && fr >= 0.0f && fr < (float)slot.Height)) return 0xFFF;
  const int col = (int)fc, row = (int)fr;
  const unsigned char* px = slot.Pixels + 4 * ((int64_t)col + (int64_t)slot.Width * row);
  return ((px[0] >> 4) << 8) | ((px[1] >> 4) << 4) | (px[2] >> 4);
}

CVector2 MapSph(float x, float y, float z) {
  float a;
  if (z > 0) {
    a = atanf(x / z);
    if (a < 0) a += 2.0f * kPi;
  } else if (z < 0) {
    a = kPi - atanf(x / -z);
  } else {
    a = x > 0 ? kPi / 2.0f : 3.0f * kPi / 2.0f;
  }
  CVector2 m;
  m.Init(a / (2.0f * kPi), asinf(y / sqrtf(x * x + y * y + z * z)) / kPi + 0.5f);
  return m;
}

float ERLRayCoord(float lo, float hi, int i, int n) { return lo + (hi - lo) * (float)i / (float)(n - 1); }

int ERLLevel(float z, float lo, float hi, int n) {
  const float d = hi - lo;
  if (!(d > 0.0f)) return 0;
  const float t = (z - lo) * (float)(n - 1) / d;
  if (!(t >= 0.0f)) return 0;
  return t >= 65535.0f ? 65535 : (int)t;
}

// ---------------------------------------------------------------------------
// Writing

bool DUMP_ERL(const char* path, int n) {
  if (!path || n < 2 || n > ERL_MAX_WRITE) return false;

  std::vector<ERLObject> objects;
  for (int i = 0; i < ObjectCount(Scene.nbWorld); ++i)
    if (Scene.World[i]) objects.push_back({Scene.World[i], Scene.World[i]->Status == 0});
  for (int i = 0; i < ObjectCount(Scene.nbAdded); ++i)
    if (Scene.Added[i]) objects.push_back({Scene.Added[i], true});

  CVector mn = {100000, 100000, 100000}, mx = {-100000, -100000, -100000};
  bool any = false;
  for (const ERLObject& o : objects) {
    o.obj->Calculate();
    o.obj->SetFaces();
  }
  for (const ERLObject& o : objects) {
    for (int i = 0; i < o.obj->nVertices && o.obj->Vertices; ++i) {
      const CVector& p = o.obj->Vertices[i].Calc;
      if (!isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z)) continue;
      any = true;
      mn.Init(std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z));
      mx.Init(std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z));
    }
    ERLPrecalc(o.obj);
  }
  if (!any) mn.Init(0, 0, 0), mx.Init(0, 0, 0);
  const CVector margin = (mx - mn) * 0.1f;
  mn -= margin;
  mx += margin;

  // The faces in scene order, each with its runs of rays in x and in y.
  std::vector<ERLFace> faces;
  std::vector<int> spans;
  for (size_t k = 0; k < objects.size(); ++k) {
    CObject3D* o = objects[k].obj;
    for (int i = 0; i < o->nFaces && o->Faces; ++i) {
      if (!ValidFace(o, i)) continue;
      const CFace& f = o->Faces[i];
      const ERLFace e = {f.Center.x, f.Center.y, f.coef + ERLBORNE, (int)k, i};
      int s[4];
      if (!ERLSpan(e.cx, e.r, mn.x, mx.x, n, &s[0], &s[1]) || !ERLSpan(e.cy, e.r, mn.y, mx.y, n, &s[2], &s[3]))
        continue;
      faces.push_back(e);
      spans.insert(spans.end(), s, s + 4);
    }
  }
  ERLBuckets buckets;
  if (!ERLBucket(faces, spans, n, &buckets)) return false;
  std::vector<int>().swap(spans);

  const std::string temp = std::string(path) + "." + std::to_string((long)getpid()) + ".part";
  ERLWriter w;
  w.f = fopen(temp.c_str(), "wb");
  if (!w.f) return false;
  w.buf.insert(w.buf.end(), kSignature12, kSignature12 + 13);
  Put32(w.buf, &n);
  for (const float* v : {&mn.x, &mn.y, &mn.z, &mx.x, &mx.y, &mx.z}) Put32(w.buf, v);

  std::vector<ERLCrossing> cross;
  for (int x = 0; x < n && w.ok; ++x) {
    const float X = ERLRayCoord(mn.x, mx.x, x, n);
    for (int y = 0; y < n; ++y) {
      const float Y = ERLRayCoord(mn.y, mx.y, y, n);
      CVector a = {X, Y, mn.z}, b = {X, Y, mx.z};
      cross.clear();
      const int* end = buckets.End(x, y);
      for (const int* e = buckets.Begin(x, y); e != end; ++e) {
        const ERLFace& face = faces[(size_t)*e];
        if (!(f_abs(face.cx - X) <= face.r && f_abs(face.cy - Y) <= face.r)) continue;
        CObject3D* o = objects[(size_t)face.obj].obj;
        if (!o->IntersectFace(a, b, &o->Faces[face.face])) continue;
        const CVector hit = o->HitPoint;
        const float nz = objects[(size_t)face.obj].reversed ? -o->HitNormal.z : o->HitNormal.z;
        cross.push_back({hit.z, nz, FaceColor(o, face.face, hit)});
      }
      ERLClean(cross);
      const size_t count = std::min(cross.size(), (size_t)ERL_MAX_CROSSINGS);
      Put16(w.buf, (int)count);
      for (size_t k = 0; k < count; ++k) {
        Put16(w.buf, ERLLevel(cross[k].z, mn.z, mx.z, n));
        Put16(w.buf, cross[k].colour);
      }
    }
    if (w.buf.size() >= (1u << 20)) w.Flush();
  }
  w.Flush();
  const bool closed = fclose(w.f) == 0;
  if (!w.ok || !closed || rename(temp.c_str(), path) != 0) {
    remove(temp.c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Reading

void ERLRuns::Free() {
  free(Voxels);
  free(Colours);
  Voxels = nullptr;
  Colours = nullptr;
  Version = n = 0;
  Complete = false;
}

namespace {

// The layout a header names under the rule.
int ERLVersion(const unsigned char* head, int rule) {
  if (rule == ERL_RULE_VOLUMES) {
    if (memcmp(head, kSignature12, 13) == 0) return 12;
    return memcmp(head, kSignature10, 13) == 0 ? 11 : 10;
  }
  if (memcmp(head, kSignature10, 13) == 0) return 10;
  if (memcmp(head, kSignature11, 13) == 0) return 11;
  return 12;
}

bool ERLWalk(ERLInput& in, ERLRuns* runs, int rule);

}  // namespace

bool ERLReadRuns(const char* path, ERLRuns* runs) {
  if (!runs) return false;
  runs->Free();
  if (!path) return false;
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  const bool ok = ERLReadRunsFile(f, runs, ERL_RULE_FILES);
  fclose(f);
  return ok;
}

bool ERLReadRunsFile(FILE* f, ERLRuns* runs, int rule) {
  if (!runs) return false;
  runs->Free();
  struct stat st;
  if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const long at = ftell(f);
  if (at < 0 || at > st.st_size) return false;
  ERLInput in{f, (int64_t)st.st_size - at};
  return ERLWalk(in, runs, rule);
}

bool ERLReadRunsMemory(const unsigned char* data, size_t size, ERLRuns* runs, int rule) {
  if (!runs) return false;
  runs->Free();
  if (!data && size) return false;
  ERLInput in{nullptr, (int64_t)size, data};
  return ERLWalk(in, runs, rule);
}

namespace {

bool ERLWalk(ERLInput& in, ERLRuns* runs, int rule) {
  unsigned char head[ERL_HEADER_BYTES];
  if (!in.Read(head, sizeof head)) return false;
  const int version = ERLVersion(head, rule);
  int n;
  float c[6];
  memcpy(&n, head + 13, 4);
  memcpy(c, head + 17, sizeof c);
  bool finite = true;
  for (float v : c) finite = finite && isfinite(v);
  if (n < ERL_MIN_READ || n > ERL_MAX_READ || !finite) return false;
  ERL_REZ = n;
  const size_t cells = (size_t)n * n * n;
  if (version == 12) {
    runs->Colours = (unsigned char*)malloc(4 * ERL_COLOUR_MAP * ERL_COLOUR_MAP);
    if (runs->Colours) memset(runs->Colours, 255, 4 * ERL_COLOUR_MAP * ERL_COLOUR_MAP);
  }
  if (version == 12 && !runs->Colours) {
    runs->Free();
    return false;
  }
  runs->Version = version;
  runs->n = n;
  runs->Min.Init(c[0], c[1], c[2]);
  runs->Max.Init(c[3], c[4], c[5]);
  const CVector scale = (runs->Max - runs->Min) / (float)n;

  // Crossing levels and colours of one record, as many as the file holds.
  std::vector<unsigned char> bytes;
  std::vector<int> level, colour;
  bool complete = true;
  for (int x = 0; x < n && complete; ++x)
    for (int y = 0; y < n && complete; ++y) {
      unsigned char cb[2];
      if (!in.Read(cb, 2)) {
        complete = false;
        break;
      }
      const int count = Get16(cb);
      size_t need;
      if (version == 12) need = 4 * (size_t)count;
      else if (version == 11) need = 2 * (size_t)count;
      else need = count ? 5 + 4 * (size_t)(count - 1) : 0;
      if ((int64_t)need > in.left) need = (size_t)in.left;
      bytes.resize(need);
      const size_t got = in.ReadSome(bytes.data(), need);
      // Whole crossings only.
      int have;
      if (version == 12) have = (int)(got / 4);
      else if (version == 11) have = (int)(got / 2);
      else have = got < 5 ? 0 : 1 + (int)((got - 5) / 4);
      if (have > count) have = count;
      complete = have == count;
      level.resize((size_t)have);
      colour.assign((size_t)have, 0xFFF);
      for (int k = 0; k < have; ++k) {
        if (version == 12) {
          level[k] = Get16(&bytes[4 * (size_t)k]);
          colour[k] = Get16(&bytes[4 * (size_t)k + 2]);
        } else if (version == 11) {
          level[k] = Get16(&bytes[2 * (size_t)k]);
        } else {
          level[k] = Get16(&bytes[k == 0 ? 0 : 5 + 4 * (size_t)(k - 1)]);
        }
      }
      if (have < 2) continue;
      for (int k = 0; k + 1 < have; k += 2) {
        const int a = std::min(level[k], n - 1), b = std::min(level[k + 1], n - 1);
        // The grid is made by the first run that fills a voxel.
        if (a < b && !runs->Voxels && !(runs->Voxels = (unsigned char*)calloc(cells, 1))) {
          runs->Free();
          return false;
        }
        for (int z = a; z < b; ++z) runs->Voxels[x + (size_t)n * y + (size_t)n * n * z] = 255;
        if (version != 12) continue;
        const CVector pa = {x * scale.x + runs->Min.x, y * scale.y + runs->Min.y, a * scale.z + runs->Min.z};
        const CVector pb = {x * scale.x + runs->Min.x, y * scale.y + runs->Min.y, b * scale.z + runs->Min.z};
        ERLPaint(runs->Colours, ERLMapPixel(pa), colour[k]);
        ERLPaint(runs->Colours, ERLMapPixel(pb), colour[k + 1]);
      }
    }
  runs->Complete = complete;
  return true;
}

}  // namespace

float ERLWeight(int d2) {
  if (d2 == 0) return 5.0f;
  const double t = std::min(sqrt((double)d2) / 3.0, 1.0);
  return (float)pow(1.0 - t, 0.25);
}

float ERLWeightSum() {
  float sum = 0.0f;
  for (int dz = -3; dz <= 3; ++dz)
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) sum += ERLWeight(dx * dx + dy * dy + dz * dz);
  return sum;
}

void ERLSmooth(const unsigned char* in, unsigned char* out, int n) {
  if (!in || !out || n < 1) return;
  // The offsets that weigh, in the order of the sum (z, then y, then x).
  struct Offset {
    int dx, dy, dz;
    float w;
  };
  std::vector<Offset> offsets;
  for (int dz = -3; dz <= 3; ++dz)
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const float w = ERLWeight(dx * dx + dy * dy + dz * dz);
        if (w != 0.0f) offsets.push_back({dx, dy, dz, w});
      }
  const float W = ERLWeightSum();
  const size_t nn = (size_t)n * n;
  // Rows (y, z) holding a voxel: an output row whose neighbouring rows hold
  // none sums only zeros.
  std::vector<unsigned char> full(nn, 0);
  for (size_t r = 0; r < nn; ++r)
    for (int x = 0; x < n && !full[r]; ++x) full[r] = in[r * n + x] != 0;
  std::vector<float> acc((size_t)n);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y) {
      unsigned char* dst = out + nn * z + (size_t)n * y;
      bool any = false;
      for (int dz = -2; dz <= 2 && !any; ++dz)
        for (int dy = -2; dy <= 2 && !any; ++dy) {
          const int zz = z + dz, yy = y + dy;
          any = zz >= 0 && zz < n && yy >= 0 && yy < n && full[(size_t)zz * n + yy];
        }
      if (!any) {
        memset(dst, 0, (size_t)n);
        continue;
      }
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (const Offset& o : offsets) {
        const int zz = z + o.dz, yy = y + o.dy;
        if (zz < 0 || zz >= n || yy < 0 || yy >= n) continue;
        const unsigned char* row = in + nn * zz + (size_t)n * yy + o.dx;
        const int x0 = std::max(0, -o.dx), x1 = std::min(n, n - o.dx);
        const float w = o.w;
        float* a = acc.data();
        for (int x = x0; x < x1; ++x) a[x] = a[x] + w * (float)row[x];
      }
      for (int x = 0; x < n; ++x) {
        const float v = acc[(size_t)x] / W;
        dst[x] = v >= 255.0f ? 255 : (unsigned char)(int)v;
      }
    }
}

CObject3D* LOAD_ERL(const char* path) {
  ERLRuns runs;
  if (!ERLReadRuns(path, &runs)) return nullptr;
  const int n = runs.n;
  // The cell size the volume needs: positive, and at most 4096 cells along an axis.
  const float cell = (float)DIVISION_ERL * 0.01f;
  if (!(cell > 0.0f) || (float)(n - 2) / cell > 4096.0f) return nullptr;
  CObject3D* obj;
  if (runs.Voxels) {
    unsigned char* smooth = (unsigned char*)malloc((size_t)n * n * n);
    if (!smooth) return nullptr;
    ERLSmooth(runs.Voxels, smooth, n);
    obj = ERLPolygonise(smooth, n, cell);
    free(smooth);
    if (!obj) return nullptr;
  } else {
    // Nothing filled: the volume's empty mesh, without the grids.
    obj = new CObject3D;
    naming(obj->Name, "Volum");
  }

  int slot = 0;
  if (runs.Version == 12) {
    const int free_slot = Scene.GetIndexTextureNotUsed();
    unsigned char* map = runs.Colours;
    runs.Colours = nullptr;
    unsigned char* x2 = textureupscale(map, 16, 16);
    if (!x2) free(map);
    unsigned char* x4 = x2 ? textureupscale(x2, 32, 32) : nullptr;
    if (x2 && !x4) free(x2);
    if (x4 && free_slot >= 0 && LoadTexturePTR(free_slot, (const char*)x4, 64, 64, 100, 0, 0, 0, 0)) slot = free_slot;
    free(x4);
  }

  // Voxel units to the world: each axis scaled by (max - min) / n, then moved to min.
  const CVector scale = (runs.Max - runs.Min) / (float)n;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    v.Stok.Init(v.Stok.x * scale.x + runs.Min.x, v.Stok.y * scale.y + runs.Min.y, v.Stok.z * scale.z + runs.Min.z);
    // The two vertex marks: tag (the light-map grouping's mark) and tag2.
    v.tag = 0;
    v.tag2 = 0;
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.nT = (short)slot;
    // The three material values: the light-map index, the material reference and the environment texture.
    f.nL = 0;
    f.ref = 0;
    f.nT2 = 0;
  }
  obj->Coo = obj->Center();
  obj->Centered();
  obj->SphericalMapping();
  return obj;
}
