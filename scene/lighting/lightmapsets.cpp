// Light-map sets: the eight default light maps, the numbers each world object
// reserves, the size class, numbers and coordinates of a baked set, the point
// resamplers, and the upload of the pending sets in reservation order.
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "mesh/booleans/workers.h"  // Required for: RunTasks()
#include "mesh/object/object3d.h"  // Required for: SIZE_LIGHTMAPS, SetLightMapSize
#include "render/api.h"
#include "scene/lighting/bounds.h"
#include "scene/qel.h"

using namespace scenebounds;

namespace {

// A light-mapped world object: no bone tree, no bones, no vertex keys.
bool Mapped(const QEL* q, int i) {
  const CObject3D* o = q->World[i];
  return o && !q->WorldTrees[i] && q->WorldNodesCount[i] == 0 && o->nKeys == 0;
}

// Every face names vertices of the object.
bool Sound(const CObject3D* o) {
  if (o->nFaces < 0 || o->nVertices < 0 || (o->nFaces > 0 && (!o->Faces || !o->Vertices))) return false;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& c = o->Faces[f];
    if (c.v0 < 0 || c.v0 >= o->nVertices || c.v1 < 0 || c.v1 >= o->nVertices || c.v2 < 0 || c.v2 >= o->nVertices)
      return false;
  }
  return true;
}

int Highest(const CObject3D* o) {
  int h = 0;
  for (int f = 0; f < Faces(o); ++f)
    if (o->Faces[f].tag > h) h = o->Faces[f].tag;
  return h;
}

float Area(const CVector* rec) { return (rec[1] - rec[0]).Norme() * (rec[2] - rec[0]).Norme(); }

int SizeClass(float a, float quarter, float half) { return a < quarter ? 1 : a < half ? 2 : 4; }

int Side(int cells) { return SIZE_LIGHTMAPS * cells / 4; }

unsigned char Byte(float v) {
  const float b = v * 255.0f;
  return b >= 255.0f ? 255 : b > 0.0f ? (unsigned char)(int)b : 0;
}

void Fill(unsigned char* image, int texels, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  for (int t = 0; t < texels; ++t) {
    image[4 * t] = r;
    image[4 * t + 1] = g;
    image[4 * t + 2] = b;
    image[4 * t + 3] = a;
  }
}

// Every `step`-th texel of every `step`-th row, from the first texel.
unsigned char* Sample(const unsigned char* image, int step, unsigned char* out) {
  const int s = SIZE_LIGHTMAPS, w = s / step;
  if (!image || !out) return out;
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x) memcpy(out + 4 * ((size_t)y * w + x), image + 4 * ((size_t)y * step * s + (size_t)x * step), 4);
  return out;
}

unsigned char* NewImage(int step) {
  const int w = SIZE_LIGHTMAPS / step;
  return w > 0 ? (unsigned char*)malloc((size_t)w * (size_t)w * 4) : nullptr;
}

// Faces of light-map index n numbered c and c + 1; their vertices fitted so that
// 0 and 1 fall on the centres of the first and last texel of a class-k map.
void Fit(CObject3D* o, int n, int k, int c) {
  const int nv = Vertices(o);
  for (int v = 0; v < nv; ++v) o->Vertices[v].tag = 0;
  for (int f = 0; f < Faces(o); ++f) {
    const CFace& face = o->Faces[f];
    if (face.tag != n) continue;
    for (int v : {face.v0, face.v1, face.v2})
      if (v >= 0 && v < nv) o->Vertices[v].tag = 1;
  }
  const int w = Side(k) > 0 ? Side(k) : 1;
  const float off = 0.5f / (float)w, scale = ((float)w - 0.5f) / (float)w - off;
  for (int v = 0; v < nv; ++v) {
    CVertex& x = o->Vertices[v];
    if (x.tag != 1) continue;
    x.Map2.x = x.Map2.x * scale + off;
    x.Map2.y = x.Map2.y * scale + off;
    x.coef = (float)k;
  }
  for (int f = 0; f < Faces(o); ++f) {
    CFace& face = o->Faces[f];
    if (face.tag != n) continue;
    face.nL = c;
    face.nLV = c + 1;
  }
}

// Eight light maps of class k; the first number, -1 when the atlas refused one.
int CreateEight(C3DAPIBASE* r, int k) {
  int c = -1;
  for (int j = 0; j < 8; ++j) {
    const int m = k == 4 ? r->CreateNewLightmap() : r->CreateNewLightmap(k);
    if (m < 0) return -1;
    if (j == 0) c = m;
  }
  return c;
}

// The ambient colour over a class-k map.
unsigned char* AmbientImage(const QEL* q, int k) {
  const int w = Side(k);
  if (w < 1) return nullptr;
  unsigned char* image = (unsigned char*)malloc((size_t)w * (size_t)w * 4);
  if (image) Fill(image, w * w, Byte(q->Ambient.r), Byte(q->Ambient.g), Byte(q->Ambient.b), 255);
  return image;
}

// Layer 1 to c, layers 2 to 7 to c + 2 to c + 7, the direction map to c + 1;
// a missing image is the ambient colour.
void PatchSet(QEL* q, int c, int k, unsigned char* const byNode[8]) {
  unsigned char* ambient = nullptr;
  for (int j = 0; j < 8; ++j) {
    const int number = j == 0 ? c : j == 7 ? c + 1 : c + 1 + j;
    unsigned char* image = byNode[j];
    if (!image) {
      if (!ambient) ambient = AmbientImage(q, k);
      image = ambient;
    }
    if (image) q->Renderer->PatchLightmap(number, (char*)image);
  }
  free(ambient);
}

void Append(LightmapPendingList& l, int n, int k, unsigned char* pixels) {
  LightmapPendingNode* node = (LightmapPendingNode*)malloc(sizeof(LightmapPendingNode));
  if (!node) {
    free(pixels);
    return;
  }
  node->index = n;
  node->cells = k;
  node->pixels = pixels;
  node->next = nullptr;
  node->prev = l.tail;
  if (l.tail)
    l.tail->next = node;
  else
    l.head = node;
  l.tail = node;
  ++l.count;
  l.last = -1;
}

// The class the faces of light-map index n were fitted for; 4 when none says.
int FittedClass(const CObject3D* o, int n) {
  for (int f = 0; f < Faces(o); ++f) {
    const CFace& face = o->Faces[f];
    if (face.tag != n || face.v0 < 0 || face.v0 >= Vertices(o)) continue;
    const float k = o->Vertices[face.v0].coef;
    return k == 1.0f ? 1 : k == 2.0f ? 2 : 4;
  }
  return 4;
}

void AmbientFaces(CObject3D* o) {
  for (int f = 0; f < Faces(o); ++f) {
    o->Faces[f].nL = 0;
    o->Faces[f].nLV = 2;
  }
}

}  // namespace

int modulo(int a, int b) {
  const int m = a % b;
  return a < 0 ? m + b : m;
}

int LightmapSizeAccepted(int size) {
  int best = 0;
  for (int s = 4; s <= 128 && s <= TILE_LIGHTMAPS; ++s) {
    if ((4 * TILE_LIGHTMAPS) % s != 0) continue;
    const long long d = (long long)s - size, e = (long long)best - size;
    if (best == 0 || (d < 0 ? -d : d) < (e < 0 ? -e : e)) best = s;
  }
  return best ? best : 4;
}

void QEL::InitLightmaps() {
  if (!Renderer) return;
  const int s = LightmapSizeAccepted(LightmapSize);
  LightmapSize = s;
  const char* group = Renderer->GetTextureGroup();
  Renderer->SetTextureGroup(nullptr);
  Renderer->ReleaseLightmaps();
  Renderer->SetParams(35, 8);
  SetLightMapSize(s);
  const CRGBA &a = Ambient, &u = UnderwaterColor, &t = AmbientSecond;
  Renderer->BeginLightmapsCache3(a.r, a.g, a.b, u.r * a.r, u.g * a.g, u.b * a.b, t.r, t.g, t.b);
  for (int k = 0; k < 7; ++k) Renderer->CreateNewLightmap();
  unsigned char* image = (unsigned char*)malloc((size_t)s * (size_t)s * 4);
  if (image) {
    for (int m = 0; m < 8; ++m) {
      if (m == 0) Fill(image, s * s, Byte(a.r), Byte(a.g), Byte(a.b), 255);
      if (m == 1) Fill(image, s * s, Byte(u.r * a.r), Byte(u.g * a.g), Byte(u.b * a.b), 255);
      if (m == 2) Fill(image, s * s, 127, 127, 0, 255);
      if (m == 3) Fill(image, s * s, Byte(t.r), Byte(t.g), Byte(t.b), 255);
      if (m == 4) Fill(image, s * s, 0, 0, 0, 0);
      Renderer->PatchLightmap(m, (char*)image);
    }
    free(image);
  }
  Renderer->SetTextureGroup(group);
  LightmapGroupCounter = 8;
}

void QEL::InitLightmapsLoad() {
  if (!Renderer) return;
  const char* group = Renderer->GetTextureGroup();
  Renderer->SetTextureGroup(nullptr);
  Renderer->ReleaseLightmaps();
  const CRGBA &a = Ambient, &u = UnderwaterColor, &t = AmbientSecond;
  Renderer->BeginLightmapsCache3(a.r, a.g, a.b, u.r * a.r, u.g * a.g, u.b * a.b, t.r, t.g, t.b);
  Renderer->SetTextureGroup(group);
}

void QEL::FreeLightmapPending(int i) {
  if (i < 0 || i >= SCENE_OBJECTS) return;
  LightmapPendingList& l = WorldLightmapPending[i];
  for (LightmapPendingNode* n = l.head; n;) {
    LightmapPendingNode* next = n->next;
    free(n->pixels);
    free(n);
    n = next;
  }
  l.head = l.tail = l.cursor = nullptr;
  l.count = 0;
  l.last = -1;
}

void QEL::CreateLightmapWorldObject1(int i) { CreateLightmapWorldObjects1(&i, 1, 0); }

int QEL::LightmapRecordsOf(int i) {
  if (i < 0 || i >= SCENE_OBJECTS || !World[i]) return -1;
  CObject3D* o = World[i];
  o->Properties[6] = o->Properties[7] = o->Properties[8] = 0;
  WorldLightGroup[i][1] = 0;
  if (WorldLightingMode[i] == 1) return -1;
  FreeLightmapPending(i);
  delete[] WorldLightmapRecords[i];
  WorldLightmapRecords[i] = Sound(o) ? o->CalculateLightmapCoordinates(1) : nullptr;
  // Records that memory refused still leave the groups in the face tags.
  return Sound(o) ? Highest(o) : 0;
}

std::vector<int> QEL::FirstLightmapEntries(const int* objects, int count, std::vector<int>* again) const {
  std::vector<int> firsts;
  std::unordered_set<const void*> seen;
  for (int k = 0; k < count; ++k) {
    const int i = objects[k];
    const bool valid = i >= 0 && i < SCENE_OBJECTS && World[i];
    if (!valid) continue;
    (seen.insert(World[i]).second ? firsts : *again).push_back(k);
  }
  return firsts;
}

void QEL::NumberLightmapObjects(const int* objects, int count, const int* highest) {
  for (int k = 0; k < count; ++k) {
    const int i = objects[k];
    const int h = highest[k];
    if (h < 0) continue;
    const long long next = (long long)LightmapGroupCounter + 8LL * h;
    WorldLightGroup[i][0] = LightmapGroupCounter;
    if (next > 0x7FFFFFFF) continue;
    WorldLightGroup[i][1] = h;
    LightmapGroupCounter = (int)next;
  }
}

void QEL::CreateLightmapWorldObjects1(const int* objects, int count, int workers) {
  if (count <= 0) return;
  // Object-local part: the records and the highest group (-1: no numbers).
  std::vector<int> highest((size_t)count, -1);
  auto records = [this, objects, &highest](int k) { highest[(size_t)k] = LightmapRecordsOf(objects[k]); };
  // An object listed twice (or two slots holding one object) is computed by
  // its first entry on the threads, then again in list order for the others.
  std::vector<int> again;
  const std::vector<int> firsts = FirstLightmapEntries(objects, count, &again);
  const int threads = std::min<int>(workers, (int)firsts.size());
  if (threads <= 1) {
    for (int k = 0; k < count; ++k) records(k);
  } else {
    RunTasks((int)firsts.size(), threads, [&](int j) { records(firsts[(size_t)j]); });
    for (int k : again) records(k);
  }
  NumberLightmapObjects(objects, count, highest.data());
}

unsigned char* QEL::scale1mt(unsigned char* image) { return Sample(image, 1, image ? NewImage(1) : nullptr); }
unsigned char* QEL::scale2mt(unsigned char* image) { return Sample(image, 2, image ? NewImage(2) : nullptr); }
unsigned char* QEL::scale4mt(unsigned char* image) { return Sample(image, 4, image ? NewImage(4) : nullptr); }

namespace {
unsigned char* Kept(QEL* q, unsigned char* image, int step) {
  free(q->LightmapScaleImage);
  q->LightmapScaleImage = image ? NewImage(step) : nullptr;
  return Sample(image, step, q->LightmapScaleImage);
}
}  // namespace

unsigned char* QEL::scale1(unsigned char* image) { return Kept(this, image, 1); }
unsigned char* QEL::scale2(unsigned char* image) { return Kept(this, image, 2); }
unsigned char* QEL::scale4(unsigned char* image) { return Kept(this, image, 4); }

int QEL::FinishLightmapSet(int i, int n, unsigned char* images[8], bool upload) {
  CObject3D* o = World[i];
  const CVector* rec = WorldLightmapRecords[i] ? WorldLightmapRecords[i] + 6 * (size_t)n : nullptr;
  const int k = rec ? SizeClass(Area(rec), 6.25f, 36.0f) : FittedClass(o, n);
  // Node order: layers 1 to 7, then the direction map.
  unsigned char* byNode[8] = {};
  for (int j = 0; j < 8; ++j) {
    unsigned char* full = images ? images[j == 0 ? 0 : j == 7 ? 1 : j + 1] : nullptr;
    byNode[j] = !full ? nullptr : k == 1 ? scale4mt(full) : k == 2 ? scale2mt(full) : scale1mt(full);
  }
  int c;
  if (!upload) {
    c = WorldLightGroup[i][0];
    WorldLightGroup[i][0] += 8;
    for (unsigned char* image : byNode) Append(WorldLightmapPending[i], n, k, image);
  } else {
    c = -1;
    if (Renderer) {
      const char* group = Renderer->GetTextureGroup();
      Renderer->SetTextureGroup(nullptr);
      c = CreateEight(Renderer, k);
      if (c >= 0) PatchSet(this, c, k, byNode);
      Renderer->SetTextureGroup(group);
    }
    for (unsigned char* image : byNode) free(image);
  }
  if (c >= 0) {
    Fit(o, n, k, c);
  } else {
    for (int f = 0; f < Faces(o); ++f)
      if (o->Faces[f].tag == n) o->Faces[f].nL = 0, o->Faces[f].nLV = 2;
  }
  return c;
}

int QEL::CreateLightmapWorldObject_precalc(int i) {
  int c = LightmapGroupCounter;
  if (i < 0 || i >= SCENE_OBJECTS || !World[i] || !Sound(World[i])) return c;
  CObject3D* o = World[i];
  CVector* rec = o->CalculateLightmapCoordinates(1);
  if (!rec) return c;
  const int h = Highest(o);
  for (int n = 1; n <= h; ++n, c += 8) Fit(o, n, SizeClass(Area(rec + 6 * (size_t)n), 3.0625f, 25.0f), c);
  delete[] rec;
  return c;
}

void QEL::UploadLightmapWorldObjects() {
  const int count = WorldCount(this);
  const char* group = Renderer ? Renderer->GetTextureGroup() : nullptr;
  if (Renderer) Renderer->SetTextureGroup(nullptr);
  bool refused = !Renderer;
  for (int i = 0; i < count; ++i) {
    if (!Mapped(this, i) || WorldLightingMode[i] != 0) {
      FreeLightmapPending(i);
      continue;
    }
    CObject3D* o = World[i];
    LightmapPendingNode* node = WorldLightmapPending[i].head;
    const int h = WorldLightGroup[i][1];
    for (int g = 0; g < h && !refused; ++g) {
      // A group short of nodes, or without images, is filled with the ambient
      // colour so that later sets keep the numbers their faces hold.
      unsigned char* byNode[8] = {};
      while (node && node->index < g + 1) node = node->next;
      int k = node && node->index == g + 1 ? node->cells : FittedClass(o, g + 1);
      if (k != 1 && k != 2 && k != 4) k = 4;
      for (int j = 0; j < 8 && node && node->index == g + 1; ++j, node = node->next) byNode[j] = node->pixels;
      const int c = CreateEight(Renderer, k);
      if (c < 0) {
        refused = true;
        break;
      }
      PatchSet(this, c, k, byNode);
    }
    if (refused && h > 0) AmbientFaces(o);
    FreeLightmapPending(i);
  }
  if (Renderer) Renderer->SetTextureGroup(group);
}
