// Faces to screen triangles and the TRI frame records.
#include "publish/drawing/triangles.h"

#include <string.h>

#include <algorithm>

#include "foundation/globals.h"  // Required for: MVIEW
#include "mesh/object/object3d.h"
#include "render/api.h"        // Required for: Render
#include "render/textureslot.h"
#include "scene/qel.h"

namespace {

CVector4 Divided(CVector4 p) {
  if (p.w != 0.0f) {
    const float k = 1.0f / p.w;
    p.x *= k, p.y *= k, p.z *= k, p.w = 1.0f;
  }
  return p;
}

// A view-space point to the stage.
CVector4 Projected(const CVector4& p, const DrawingView& v) { return Divided(Divided(p * v.proj) * v.screen); }

CVector4 Lerp(const CVector4& a, const CVector4& b, float t) {
  return CVector4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// The crossing of front point f and behind point k with depth 2.
CVector4 Crossing(const CVector4& f, const CVector4& k) { return Lerp(f, k, (f.z - 2.0f) / (f.z - k.z)); }

void Fill(DrawTriangle* t, const CVector4 c[3], float depth) {
  for (int i = 0; i < 3; ++i) t->x[i] = c[i].x, t->y[i] = c[i].y;
  t->depth = depth;
}

float MaxZ(const CVector4 c[3]) { return std::max(c[0].z, std::max(c[1].z, c[2].z)); }

bool Kept(const DrawTriangle& t, float factor, const DrawingView& v) {
  const float minX = std::min(t.x[0], std::min(t.x[1], t.x[2]));
  const float maxX = std::max(t.x[0], std::max(t.x[1], t.x[2]));
  const float minY = std::min(t.y[0], std::min(t.y[1], t.y[2]));
  if (!(minX < (float)v.width) || !(maxX >= 0.0f) || !(minY < (float)v.height)) return false;
  const float cross = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
  return cross * factor > 0.0f;
}

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

void WalkObject(const CObject3D& o, const CMatrix& world, float factor, DrawingView* view, const CVector& light,
                const AverageColours& colours, std::vector<DrawTriangle>* out, int* count) {
  if (!o.Faces || !o.Vertices || o.nVertices <= 0) return;
  view->world = world;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int idx[3] = {f.v0, f.v1, f.v2};
    CVector corners[3];
    CVector2 uv[3];
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      if (idx[k] < 0 || idx[k] >= o.nVertices) inside = false;
      if (!inside) break;
      corners[k] = o.Vertices[idx[k]].Stok;
      uv[k] = o.Vertices[idx[k]].Map;
    }
    if (!inside) continue;
    DrawTriangle t[2];
    const int n = UpTri(&t[0], &t[1], f, corners, colours, factor, *view, light, uv, f.nT);
    for (int k = 0; k < n; ++k) out->push_back(t[k]);
    *count += n;
  }
}

CMatrix Placement(const CObject3D& o) {
  CMatrix m;
  m.Id();
  m.RotationDegre(o.Rot);
  m.Translation(o.Coo);
  return m;
}

bool Put16(unsigned char* p, int v) {
  p[0] = (unsigned char)(v & 255);
  p[1] = (unsigned char)((v >> 8) & 255);
  return true;
}

void Put32(unsigned char* p, int v) {
  const unsigned int u = (unsigned int)v;
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(u >> (8 * i));
}

// Truncated toward zero and held to the int16 range.
int Short(float v) {
  if (!(v == v)) return 0;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return (int)v;
}

int Byte(float shade) {
  const float v = shade * 255.0f;
  if (!(v == v) || v >= 2147483520.0f || v <= -2147483520.0f) return 0;
  return (int)v & 255;
}

}  // namespace

void ComputeAverageColours(const TextureSlot* slots, int count, AverageColours* out) {
  memset(out, 0, sizeof *out);
  for (int s = 0; s < DRAWING_SLOTS && s < count; ++s) {
    const TextureSlot& t = slots[s];
    if (!t.Present || !t.Pixels || t.Width <= 0 || t.Height <= 0) continue;
    const long long n = (long long)t.Width * t.Height;
    double sum[3] = {0, 0, 0};
    for (long long i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) sum[c] += t.Pixels[4 * i + c];
    for (int c = 0; c < 3; ++c) out->rgb[s][c] = (float)(sum[c] / (double)n / 255.0);
  }
}

DrawingView CurrentDrawingView() {
  DrawingView v;
  v.world.Id();
  v.view = MVIEW;
  v.proj = Render.proj;
  v.screen = Render.screen;
  v.width = Render.GetWidth();
  v.height = Render.GetHeight();
  return v;
}

int UpTri(DrawTriangle* a, DrawTriangle* b, const CFace& face, const CVector corners[3], const AverageColours& colours,
          float factor, const DrawingView& view, const CVector& light, const CVector2 uv[3], int texture) {
  CVector4 p[3];
  for (int i = 0; i < 3; ++i) {
    CVector4 c;
    c.Init(corners[i]);
    p[i] = Divided(Divided(c * view.world) * view.view);
  }
  const float* w = view.world.m;
  const CVector& n = face.Norm;
  const CVector tn{n.x * w[0] + n.y * w[4] + n.z * w[8], n.x * w[1] + n.y * w[5] + n.z * w[9],
                   n.x * w[2] + n.y * w[6] + n.z * w[10]};
  float s = factor * (light.x * tn.x + light.y * tn.y + light.z * tn.z);
  if (!(s >= 0.3f)) s = 0.3f;
  const bool slot = texture >= 0 && texture < DRAWING_SLOTS;
  const float r = slot ? colours.rgb[texture][0] * s : 0.0f;
  const float g = slot ? colours.rgb[texture][1] * s : 0.0f;
  const float bl = slot ? colours.rgb[texture][2] * s : 0.0f;

  int front = 0, behind = 0;
  for (const CVector4& c : p) front += c.z > 2.0f, behind += c.z < 2.0f;
  DrawTriangle made[2];
  int count = 0;
  if (front == 3) {
    const CVector4 q[3] = {Projected(p[0], view), Projected(p[1], view), Projected(p[2], view)};
    Fill(&made[0], q, std::max(p[0].z, std::max(p[1].z, p[2].z)));
    count = 1;
  } else if (front + behind == 3 && front > 0) {
    // Corners in the face's cyclic order, starting after the lone corner.
    const bool lone = behind == 2;  // the lone corner is the front one
    int k = 0;
    while ((p[k].z > 2.0f) != lone) ++k;
    const CVector4 c0 = p[k], c1 = p[(k + 1) % 3], c2 = p[(k + 2) % 3];
    if (behind == 2) {
      const CVector4 q[3] = {Projected(c0, view), Projected(Crossing(c0, c1), view),
                             Projected(Crossing(c0, c2), view)};
      Fill(&made[0], q, MaxZ(q));
      count = 1;
    } else {
      // c0 behind: the quadrilateral c0c1 crossing, c1, c2, c2c0 crossing.
      const CVector4 q[4] = {Projected(Crossing(c1, c0), view), Projected(c1, view), Projected(c2, view),
                             Projected(Crossing(c2, c0), view)};
      const CVector4 t0[3] = {q[0], q[1], q[2]};
      const CVector4 t1[3] = {q[0], q[2], q[3]};
      Fill(&made[0], t0, MaxZ(t0));
      Fill(&made[1], t1, MaxZ(t1));
      count = 2;
    }
  }
  DrawTriangle* slots[2] = {a, b};
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    DrawTriangle& t = made[i];
    if (!Kept(t, factor, view)) continue;
    t.r = r, t.g = g, t.b = bl;
    for (int k = 0; k < 3; ++k) t.uv[k] = uv[k];
    t.texture = texture;
    *slots[kept++] = t;
  }
  return kept;
}

int WalkSceneTriangles(const QEL& scene, DrawingView view, const CVector& light, const AverageColours& colours,
                       const unsigned char* ownMatrix, std::vector<DrawTriangle>* out) {
  int count = 0;
  for (int i = 0; i < Clamped(scene.nbWorld); ++i)
    if (const CObject3D* o = scene.World[i])
      WalkObject(*o, Placement(*o), o->Status == 0 ? 1.0f : -1.0f, &view, light, colours, out, &count);
  for (int i = 0; i < Clamped(scene.nbAdded); ++i) {
    const CObject3D* o = scene.Added[i];
    if (!o || strcmp(o->Name, "TAG") == 0) continue;
    WalkObject(*o, ownMatrix && ownMatrix[i] ? o->M : Placement(*o), 1.0f, &view, light, colours, out, &count);
  }
  return count;
}

void SortTriangles(std::vector<DrawTriangle>* list, bool farthestFirst) {
  if (farthestFirst)
    std::stable_sort(list->begin(), list->end(),
                     [](const DrawTriangle& a, const DrawTriangle& b) { return a.depth > b.depth; });
  else
    std::stable_sort(list->begin(), list->end(),
                     [](const DrawTriangle& a, const DrawTriangle& b) { return a.depth < b.depth; });
}

bool WriteTriHeader(FILE* f, int frames, int width, int height) {
  unsigned char h[20] = {'T', 'R', 'I', 0, 'H', 'D', 'R', 0};
  Put32(h + 8, frames);
  Put32(h + 12, width);
  Put32(h + 16, height);
  return fwrite(h, 1, sizeof h, f) == sizeof h;
}

bool WriteTriFrame(FILE* f, const std::vector<DrawTriangle>& list) {
  unsigned char h[8] = {'F', 'R', 'M', 0};
  Put32(h + 4, (int)list.size());
  if (fwrite(h, 1, sizeof h, f) != sizeof h) return false;
  std::vector<unsigned char> block(list.size() * 40, 0);
  for (size_t i = 0; i < list.size(); ++i) {
    const DrawTriangle& t = list[i];
    unsigned char* r = block.data() + 40 * i;
    for (int k = 0; k < 3; ++k) Put16(r + 4 * k, Short(t.x[k])), Put16(r + 4 * k + 2, Short(t.y[k]));
    r[12] = (unsigned char)Byte(t.r);
    r[13] = (unsigned char)Byte(t.g);
    r[14] = (unsigned char)Byte(t.b);
    for (int k = 0; k < 3; ++k) {
      Put16(r + 15 + 8 * k, Short(t.uv[k].x * 256.0f));
      Put16(r + 19 + 8 * k, Short(t.uv[k].y * 256.0f));
    }
    r[39] = (unsigned char)(t.texture & 255);
  }
  return block.empty() || fwrite(block.data(), 1, block.size(), f) == block.size();
}

float TriStep(int speed) { return std::max(0.05f, (float)speed * 0.0005f); }

int TriStepsPerKey(int speed) {
  const int s = (int)(0.33333334f / TriStep(speed));
  return s < 1 ? 1 : s;
}
