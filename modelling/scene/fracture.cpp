// The fracture of scene objects.
#include "modelling/scene/fracture.h"

#include <math.h>    // Required for: fmaxf(), fabsf()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/polygons/triangulation.h"  // Required for: count_number_of_triangularisation
#include "modelling/cut/fracturecuts.h"
#include "modelling/cut/planesplit.h"
#include "modelling/groups/grouptags.h"  // Required for: tagNL()
#include "modelling/objecttags.h"        // Required for: resetobjecttags()
#include "modelling/weld/postbool.h"
#include "render/api.h"  // Required for: getNumCores()
#include "scene/editorhooks.h"  // Required for: EditLogLine()
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: WorldObjectSelected

namespace {

// The seal's reach beyond the widened weld, for the rounding of the scale.
const float kSealMargin = 1.01f;

bool InWorld(const QEL* s, int i) { return i >= 0 && i < s->nbWorld && i < SCENE_OBJECTS && s->World[i]; }

struct PieceBox {
  CVector lo, hi, centre;
  CVector Divisor() const {
    const CVector s = hi - lo;
    return CVector{s.x != 0 ? s.x : 1, s.y != 0 ? s.y : 1, s.z != 0 ? s.z : 1};
  }
};

// The box of the vertices, then the vertices normalised into it.
PieceBox Normalise(CObject3D* o) {
  PieceBox b;
  Box(o, b.lo, b.hi);
  b.centre = (b.lo + b.hi) * 0.5f;
  const CVector d = b.Divisor();
  for (int i = 0; i < o->nVertices; ++i) {
    CVector& p = o->Vertices[i].Stok;
    p = CVector{(p.x - b.centre.x) / d.x, (p.y - b.centre.y) / d.y, (p.z - b.centre.z) / d.z};
  }
  return b;
}

// A piece back in world space: placed, scaled by the box's divisors, sealed
// and centred on its mean, which Coo holds. The cuts close a piece within
// SMALLF of the box's unit space, which the scale widens to SMALLF times the
// box's largest side: the seal makes it close exactly, so that it stays
// closed at SMALLF here.
void BackToWorld(CObject3D* piece, const CVector& size, const CVector& centre) {
  piece->Calculate();
  for (int i = 0; i < piece->nVertices; ++i) {
    const CVector& c = piece->Vertices[i].Calc;
    piece->Vertices[i].Stok = CVector{c.x * size.x + centre.x, c.y * size.y + centre.y, c.z * size.z + centre.z};
  }
  const float widest = fmaxf(1.0f, fmaxf(fabsf(size.x), fmaxf(fabsf(size.y), fabsf(size.z))));
  SealSurface(piece, kSealMargin * SMALLF * widest);
  piece->Coo = piece->Centered();
}

int Iterations() {
  return SimiliVoronoiIterations > FRACTURE_MAX_ITERATIONS ? FRACTURE_MAX_ITERATIONS : SimiliVoronoiIterations;
}

}  // namespace

void SimiliVoronoi(QEL* scene, int n) {
  char line[128];
  if (SimiliVoronoiPatchBroke >= 0)
    snprintf(line, sizeof line, "BROKEPATCH %d %d %d", SimiliVoronoiPatchBroke, SimiliVoronoiPatch,
             SimiliVoronoiIterations);
  else
    snprintf(line, sizeof line, "BROKE %d %d", n, SimiliVoronoiIterations);
  EditLogLine(line);
  fnSimiliVoronoi(scene, n, 0);
}

void fnSimiliVoronoi(QEL* scene, int n) { fnSimiliVoronoi(scene, n, 0); }

bool fnSimiliVoronoi(QEL* scene, int n, int down) {
  if (!scene) return false;
  const bool patchForm = SimiliVoronoiPatchBroke >= 0;
  const int b = patchForm ? SimiliVoronoiPatchBroke : n;
  if (!InWorld(scene, b)) return false;
  const int iterations = Iterations();
  const int level = iterations < 0 ? 0 : iterations + 1;
  const int slots = 1 << level;
  // The pieces must fit the table the object leaves.
  if (scene->nbWorld - 1 + slots > SCENE_OBJECTS) return false;
  CObject3D* object = scene->World[b];
  char name[OBJECT_NAME_SIZE];
  memcpy(name, object->Name, OBJECT_NAME_SIZE);
  if (BrokenNBTH < 0) BrokenNBTH = getNumCores();
  if (BrokenNBTH > FRACTURE_MAX_WORKERS) BrokenNBTH = FRACTURE_MAX_WORKERS;
  count_number_of_triangularisation = 0;

  // The booleans take a closed mesh whose faces look outward (with
  // orientation 1) as a solid, so the root keeps the object's orientation and
  // the pieces come out facing the same way.
  std::vector<CObject3D*> tree(FRACTURE_SLOTS, nullptr);
  CObject3D* copy = object->Duplicate2();
  tagNL(copy);
  tree[0] = OptimizeCP(copy);
  DeleteObject(copy);
  if (!tree[0]) return false;
  const int property = object->Status;
  BakePlacement(tree[0]);
  const PieceBox box = Normalise(tree[0]);
  CPSmini = box.lo;
  CPSmaxi = box.hi;
  CPSmedi = box.centre;

  // The patch is taken before the removal moves the last object into slot b.
  // A patch whose faces have corners outside its vertices takes none.
  const bool patched =
      patchForm && InWorld(scene, SimiliVoronoiPatch) && AllFaceCornersValid(*scene->World[SimiliVoronoiPatch]);
  CObject3D* patch = patched ? scene->World[SimiliVoronoiPatch]->Duplicate2() : nullptr;

  DeleteObject(object);
  --scene->nbWorld;
  scene->World[b] = scene->World[scene->nbWorld];
  WorldObjectSelected[b] = WorldObjectSelected[scene->nbWorld];
  if (b != scene->nbWorld) {
    scene->World[scene->nbWorld] = nullptr;
    WorldObjectSelected[scene->nbWorld] = 0;
  }

  FractureLevels(tree.data(), iterations, BrokenNBTH, down == 1, SIGNSPLIT);

  const int first = slots - 1;
  const PieceBox cps{CPSmini, CPSmaxi, CPSmedi};
  const CVector size = cps.Divisor();
  if (patch) {
    while (patch->nFaces < slots && patch->nFaces > 0) {
      CObject3D* finer = patch->Tesselate2();
      if (!finer || finer->nFaces <= patch->nFaces) {
        if (finer) DeleteObject(finer);
        break;
      }
      DeleteObject(patch);
      patch = finer;
    }
    for (int i = 0; i < patch->nFaces; ++i) patch->Faces[i].tag = 0;
    patch->Calculate();
  }
  for (int l = 0; l < slots; ++l) {
    CVector onPatch{0, 0, 0};
    bool seated = false;
    if (patch && patch->nFaces > 0) {
      const long long from = (long long)(patch->nFaces - 1) * l / slots;
      for (int i = (int)from; i < patch->nFaces; ++i) {
        CFace& f = patch->Faces[i];
        if (f.tag != 0) continue;
        f.tag = 1;
        onPatch = (patch->Vertices[f.v0].Calc + patch->Vertices[f.v1].Calc + patch->Vertices[f.v2].Calc) *
                  (1.0f / 3);
        seated = true;
        break;
      }
    }
    CObject3D* slot = tree[first + l];
    if (!slot) continue;
    CObject3D* piece = slot->Duplicate2();
    BackToWorld(piece, size, CPSmedi);
    if (seated) piece->Coo = onPatch;
    memcpy(piece->Name, name, OBJECT_NAME_SIZE);
    piece->Status = property;
    piece->Layer = scene->CurrentType;
    const int at = scene->nbWorld;
    scene->World[at] = piece;
    WorldObjectSelected[at] = 2;
    resetobjecttags(piece);
    ++scene->nbWorld;
  }
  if (patchForm) SimiliVoronoiPatch = SimiliVoronoiPatchBroke = -1;
  if (patch) DeleteObject(patch);
  for (CObject3D* o : tree)
    if (o) DeleteObject(o);
  return true;
}

int AddedSimiliVoronoi(QEL* scene, int n, CVector P, CVector N, float s) {
  if (!scene || n < 0 || n >= scene->nbAdded || n >= SCENE_OBJECTS || !scene->Added[n]) return 0;
  count_number_of_triangularisation = 0;
  CObject3D* W = scene->Added[n]->Duplicate2();
  tagNL(W);
  CObject3D* W2 = OptimizeCP(W);
  DeleteObject(W);
  if (!W2) return 0;
  BakePlacement(W2);
  const PieceBox box = Normalise(W2);
  const CVector d = box.Divisor(), size = d;
  const CVector p{(P.x - box.centre.x) / d.x, (P.y - box.centre.y) / d.y, (P.z - box.centre.z) / d.z};
  CObject3D* halves[2] = {nullptr, nullptr};
  SplitObjectPN(W2, p, N, s, &halves[0], &halves[1]);
  DeleteObject(W2);
  int added = 0;
  for (CObject3D* half : halves) {
    if (!half) continue;
    if (scene->nbAdded >= SCENE_OBJECTS) {
      DeleteObject(half);
      continue;
    }
    half->CalculateNormals(-1);
    if (CObject3D* cleaned = PostBoolCP(half)) {
      DeleteObject(half);
      half = cleaned;
    }
    BackToWorld(half, size, box.centre);
    half->Status = 0;
    half->Status2 = 2;
    memcpy(half->Name, scene->Added[n]->Name, OBJECT_NAME_SIZE);
    scene->Added[scene->nbAdded++] = half;
    ++added;
  }
  return added;
}
