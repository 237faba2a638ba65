// Fur, populated surfaces and probe boxes and panoramas, added to the scene.
#include "modelling/scene/populate.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: fminf(), fmaxf(), fabsf(), isfinite()
#include <stdlib.h>  // Required for: free()

#include <vector>

#include "foundation/matrix.h"
#include "foundation/random.h"
#include "image/imagedata.h"
#include "mesh/booleans/boxtree.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/generate/fur.h"
#include "modelling/generate/probes.h"
#include "modelling/objecttags.h"     // Required for: resetobjecttags()
#include "modelling/select/exterior.h"  // Required for: BoxCalc()
#include "render/imagefiles.h"        // Required for: READ_IMAGE()
#include "render/textureslot.h"       // Required for: LoadTextureIM()
#include "scene/qel.h"

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

void GrowBounds(float* b, const CVector& p) {
  if (p.x < b[0]) b[0] = p.x;
  if (p.x > b[1]) b[1] = p.x;
  if (p.y < b[2]) b[2] = p.y;
  if (p.y > b[3]) b[3] = p.y;
  if (p.z < b[4]) b[4] = p.z;
  if (p.z > b[5]) b[5] = p.z;
}

// The world box of an added object in its Bounds: its own placed vertices, or
// for an impostor its source's vertices through its own placement.
void AddedBounds(QEL* q, CObject3D* o) {
  float* b = o->Bounds;
  b[0] = b[2] = b[4] = 10000000.0f;
  b[1] = b[3] = b[5] = -10000000.0f;
  const int k = o->Impostor;
  CObject3D* source = k >= 0 && k < Count(q->nbAdded) ? q->Added[k] : nullptr;
  if (!source) {
    if (!o->Vertices) return;
    o->Calculate();
    for (int i = 0; i < o->nVertices; ++i) GrowBounds(b, o->Vertices[i].Calc);
    return;
  }
  if (!source->Vertices) return;
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot);
  M.Translation(o->Coo);
  for (int i = 0; i < source->nVertices; ++i) GrowBounds(b, source->Vertices[i].Stok * M);
}

// The slot after the highest texture slot in use; 0 when none is.
int FirstFreeSlot() {
  for (int s = SCENE_SLOTS - 1; s >= 0; --s)
    if (Scene.Textures[s].Present) return s + 1;
  return 0;
}

// A tile as the loaders take it: T x T, alpha flag 0.
int LoadTile(int slot, unsigned char* pixels, int w, int h) {
  IMAGE_DATAS tile = {};
  tile.data = pixels;
  tile.width = w;
  tile.height = h;
  return LoadTextureIM(slot, &tile, 100, 0, 0, 0, 0);
}

void FreeTiles(unsigned char* tiles[PROBE_TILES]) {
  for (int q = 0; q < PROBE_TILES; ++q) {
    free(tiles[q]);
    tiles[q] = nullptr;
  }
}

// A cross image read whole, four bytes a pixel; false (nothing held) otherwise.
bool ReadProbe(const char* path, IMAGE_DATAS* im) {
  *im = IMAGE_DATAS{};
  if (!path || !READ_IMAGE(path, im, 0)) return false;
  if (im->data && !im->grayscale && im->width > 0 && im->height > 0) return true;
  ImageFree(im);
  return false;
}

// The faces of a placed object in a box tree, by their Calc corners.
CBoxTree FaceTree(const CObject3D* o) {
  std::vector<CBox> boxes((size_t)o->nFaces);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVector& p = o->Vertices[f.v0].Calc;
    const CVector& q = o->Vertices[f.v1].Calc;
    const CVector& r = o->Vertices[f.v2].Calc;
    const float lo[3] = {fminf(p.x, fminf(q.x, r.x)), fminf(p.y, fminf(q.y, r.y)), fminf(p.z, fminf(q.z, r.z))};
    const float hi[3] = {fmaxf(p.x, fmaxf(q.x, r.x)), fmaxf(p.y, fmaxf(q.y, r.y)), fmaxf(p.z, fmaxf(q.z, r.z))};
    // Grown a little, so that rounding in the segment test cannot hit outside it.
    float m = 1.0f;
    for (int k = 0; k < 3; ++k) m = fmaxf(m, fmaxf(fabsf(lo[k]), fabsf(hi[k])));
    const float pad = 1e-4f * m;
    for (int k = 0; k < 3; ++k) boxes[i].lo[k] = lo[k] - pad, boxes[i].hi[k] = hi[k] + pad;
  }
  CBoxTree tree;
  tree.Build(std::move(boxes));
  return tree;
}

// Cells along one axis of the base's box: -1 when they cannot be counted.
long long CellCount(float extent, float cell) {
  if (!(cell > 0.0f) || !isfinite(cell) || !isfinite(extent)) return -1;
  const float n = extent / cell;
  if (!(n >= 0.0f) || !(n < 2147483648.0f)) return -1;
  return (long long)n;
}

}  // namespace

bool CreatePlumes(QEL* scene, CObject3D* strand, CVector dir, int /*count1*/, int /*count2*/, int density,
                  int /*extra*/, int texture) {
  if (!scene || !strand) return false;
  if (scene->nbAdded < 0 || scene->nbAdded >= SCENE_OBJECTS) return false;
  const int nWorld = Count(scene->nbWorld);
  const int focus = scene->Focus;
  if (focus < 0 || focus >= nWorld || !scene->World[focus]) return false;
  scene->World[focus]->awake();
  for (int i = 0, n = Count(scene->nbAdded); i < n; ++i)
    if (scene->Added[i]) AddedBounds(scene, scene->Added[i]);
  for (int i = 0; i < nWorld; ++i)
    if (scene->World[i] && scene->World[i]->Vertices) scene->World[i]->Calculate();
  CObject3D* fur = FurStrands(scene->World[focus], strand, dir, density, texture);
  if (!fur) return false;
  CObject3D* added = fur->Duplicate2();
  DeleteObject(fur);
  resetobjecttags(added);
  added->Status2 = 2;
  added->Status = 2;
  added->Layer = scene->CurrentType;
  added->Modified = 1;
  scene->Added[scene->nbAdded++] = added;
  return true;
}

CObject3D* PopulateSurface(CObject3D* base, float sign, CObject3D* model) {
  if (!base || !model) return nullptr;
  base->awake();
  model->awake();
  if (!base->Vertices || !model->Vertices) return nullptr;
  if (!AllFaceCornersValid(*base) || !AllFaceCornersValid(*model)) return nullptr;
  base->SetFaces();
  CVector Wmin, Wmax;
  BoxCalc(base, Wmin, Wmax);  // places the base
  CVector Mmin, Mmax;
  Box(model, Mmin, Mmax);
  const float cx = 0.4f * (Mmax.x - Mmin.x), cz = 0.4f * (Mmax.z - Mmin.z);
  const float wx = Wmax.x - Wmin.x, wz = Wmax.z - Wmin.z;
  const long long nx = CellCount(wx, cx), nz = CellCount(wz, cz);
  if (nx < 0 || nz < 0) return nullptr;
  const long long cells = nx * nz;
  const long long nv = cells * model->nVertices, nf = cells * model->nFaces;
  if (nv > INT_MAX || nf > INT_MAX) return nullptr;
  CGenerator* g = NewGenerator((int)nv, (int)nf);
  if (!g) return nullptr;

  const CBoxTree tree = FaceTree(base);
  const float bottom = Wmin.y - 10.0f, top = Wmax.y + 10.0f;
  const CVector origin{0.0f, 0.0f, 0.0f};
  for (long long i = 0; i < nx; ++i) {
    for (long long j = 0; j < nz; ++j) {
      const int r1 = staticrandom();
      const float x = Wmin.x + wx * (float)i / (float)nx + ((float)(r1 % 10000) * 0.0001f - 0.5f) * cx;
      const int r2 = staticrandom();
      const float z = Wmin.z + wz * (float)j / (float)nz + ((float)(r2 % 10000) * 0.0001f - 0.5f) * cz;
      CVector A{x, bottom, z}, B{x, top, z};
      const float lo[3] = {x, bottom, z}, hi[3] = {x, top, z};
      // The lowest hit, the first in face order among equal ones.
      float y = top;
      int face = -1;
      tree.Query(lo, hi, [&](int k) {
        if (!base->IntersectFace(A, B, &base->Faces[k])) return;
        const float h = base->HitPoint.y;
        if (h < y || (h == y && face >= 0 && k < face)) y = h, face = k;
      });
      if (face < 0) continue;
      const CVector n = -sign * base->Faces[face].NormCalc;
      CMatrix M, R;
      M.Id();
      M.Orientation_y(origin, n);
      R = M;
      M.Translation(x, y, z);
      model->Calculate(&M, &R);
      g->AddCalc(model);
    }
  }
  CObject3D* result = g->pResObjet();
  DeleteGenerator(g);
  return result;
}

bool GeneratePopulated(int isAdded, int index, CObject3D* model) {
  if (Scene.nbAdded < 0 || Scene.nbAdded >= SCENE_OBJECTS) return false;
  CObject3D* base = nullptr;
  if (isAdded) {
    if (index < 0 || index >= Count(Scene.nbAdded)) return false;
    base = Scene.Added[index];
    if (!base || base->Impostor >= 0) return false;
  } else {
    if (index < 0 || index >= Count(Scene.nbWorld)) return false;
    base = Scene.World[index];
    if (!base) return false;
  }
  const float sign = isAdded || base->Status == 0 ? 1.0f : -1.0f;
  CObject3D* populated = PopulateSurface(base, sign, model);
  if (!populated) return false;
  naming(populated->Name, "POPULATED");
  populated->Layer = Scene.CurrentType;
  resetobjecttags(populated);
  populated->Status = 2;
  Scene.Focus = Scene.nbAdded;
  Scene.Added[Scene.nbAdded++] = populated;
  return true;
}

int GenerateFromProbe(const char* path) {
  IMAGE_DATAS im;
  if (!ReadProbe(path, &im)) return 0;
  const int d = FirstFreeSlot();
  const bool layouts[2] = {ProbeTileSize(im.width, im.height, true) > 0,
                           ProbeTileSize(im.width, im.height, false) > 0};
  const bool room = d <= SCENE_SLOTS - PROBE_TILES && Scene.nbWorld >= 0 && Scene.nbWorld < SCENE_OBJECTS;
  bool loaded = false;
  for (int k = 0; k < 2 && room; ++k) {
    if (!layouts[k]) continue;
    unsigned char* tiles[PROBE_TILES];
    if (!CutProbeTiles(im.data, im.width, im.height, k == 0, tiles)) continue;
    const int T = ProbeTileSize(im.width, im.height, k == 0);
    for (int q = 0; q < PROBE_TILES; ++q) LoadTile(d + q, tiles[q], T, T);
    FreeTiles(tiles);
    loaded = true;
  }
  ImageFree(&im);
  if (!loaded) return 0;
  CObject3D* box = Cube2(100, 100, 100);
  for (int q = 0; q < PROBE_TILES; ++q) box->Faces[2 * q].nT = box->Faces[2 * q + 1].nT = (short)(d + q);
  box->Layer = Scene.CurrentType;
  resetobjecttags(box);
  box->Status = 2;
  Scene.Focus = Scene.nbWorld;
  Scene.World[Scene.nbWorld++] = box;
  return 1;
}

int GenerateFromProbeCyl(const char* path) {
  const int d = FirstFreeSlot();
  if (d >= SCENE_SLOTS) return 0;
  IMAGE_DATAS im;
  if (!ReadProbe(path, &im)) return 0;
  const bool vertical = ProbeTileSize(im.width, im.height, true) > 0;
  const int T = ProbeTileSize(im.width, im.height, vertical);
  unsigned char* tiles[PROBE_TILES];
  const bool cut = CutProbeTiles(im.data, im.width, im.height, vertical, tiles);
  ImageFree(&im);
  if (!cut) return 0;
  unsigned char* panorama = ProbePanorama(tiles, T);
  FreeTiles(tiles);
  if (!panorama) return 0;
  LoadTile(d, panorama, PROBE_PANORAMA_WIDTH, PROBE_PANORAMA_HEIGHT);
  free(panorama);
  return 1;
}
