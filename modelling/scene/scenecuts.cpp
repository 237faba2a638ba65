// The 3 x 3 tiling of an object into added objects and the grounding of
// impostors on the scene's objects.
#include "modelling/scene/scenecuts.h"

#include <math.h>  // Required for: isfinite()

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/cut/planecuts.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "modelling/select/ground.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { kTiles = 9 };

// The two sides of the line at w across axis (0 x, 2 z): *low the part with
// coordinate <= w, *high the part >= w; either may be null.
void CutAcross(CObject3D* o, int axis, float w, CObject3D** low, CObject3D** high) {
  const float ax = axis == 0 ? 1.0f : 0.0f, az = axis == 0 ? 0.0f : 1.0f;
  *low = o ? CutPlane(o, ax, 0.0f, az, -w) : nullptr;
  *high = o ? CutPlane(o, -ax, 0.0f, -az, w) : nullptr;
}

// Three slabs of o across axis at the lines w1 < w2; the middle and high ones
// come from the part above w1.
void ThreeSlabs(CObject3D* o, int axis, float w1, float w2, CObject3D* out[3]) {
  CObject3D* rest = nullptr;
  CutAcross(o, axis, w1, &out[0], &rest);
  CutAcross(rest, axis, w2, &out[1], &out[2]);
  DeleteObject(rest);
}

void PlaceTile(CObject3D* cell, const CObject3D* source, float sx, float sz, float lower) {
  if (source->Status > 0) cell->InverseOrientation();
  CMatrix M, R;
  M.Id();
  M.Scaling(sx, 1.0f, sz);
  R.Id();
  cell->Apply(M, R);
  cell->CalculateNormals(-1);
  resetobjecttags(cell);
  cell->Status2 = 2;
  cell->Status = 2;
  cell->Coo.y -= lower;
  cell->Rot.Init(0.0f, 0.0f, 0.0f);
  cell->CalculateNormals(-1);
  cell->Layer = Scene.CurrentType;
  cell->Modified = 1;
}

// The ground objects of the active table: the selected ones in selection
// mode, else the current one; each placed and indexed once.
std::vector<CGroundFaces> GroundObjects() {
  const bool added = TOGGLE_ADDED != 0;
  CObject3D* const* table = added ? Scene.Added : Scene.World;
  int count = added ? Scene.nbAdded : Scene.nbWorld;
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  std::vector<CGroundFaces> grounds;
  auto take = [&](int i) {
    if (i < 0 || i >= count || !table[i]) return;
    grounds.emplace_back();
    grounds.back().Build(table[i]);
  };
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < count; ++i)
      if (WorldObjectSelected[i]) take(i);
  } else {
    take(Scene.Focus);
  }
  return grounds;
}

// The object whose local top an object is grounded by: the added object its
// Impostor names, or itself when that is negative, outside the table or empty.
CObject3D* Reference(CObject3D* obj) {
  const int k = obj->Impostor;
  if (k < 0 || k >= Scene.nbAdded || k >= SCENE_OBJECTS || !Scene.Added[k]) return obj;
  return Scene.Added[k];
}

void Ground(CObject3D* obj, const std::vector<CGroundFaces>& grounds) {
  CObject3D* R = Reference(obj);
  R->Calculate();
  CVector lo, hi;
  Box(R, lo, hi);
  if (hi.y < lo.y) return;  // a reference without vertices has no top
  const float r = obj->CalculateRadius();
  const CVector A{obj->Coo.x, obj->Coo.y - r, obj->Coo.z};
  CVector B{obj->Coo.x, obj->Coo.y + 1000.0f, obj->Coo.z};
  for (const CGroundFaces& g : grounds) g.Lower(A, B);
  obj->Coo.y = B.y - hi.y;
}

}  // namespace

void ResetToGround(CObject3D* obj) {
  if (!obj) return;
  Ground(obj, GroundObjects());
}

void ResetToGround() {
  int n = Scene.nbAdded;
  if (n > SCENE_OBJECTS) n = SCENE_OBJECTS;
  if (n <= 0) return;
  // Impostors and the objects they stand for.
  std::vector<unsigned char> marked((size_t)n, 0);
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = Scene.Added[i];
    if (!o || o->Impostor < 0) continue;
    marked[i] = 1;
    if (o->Impostor < n) marked[o->Impostor] = 1;
  }
  const std::vector<CGroundFaces> grounds = GroundObjects();
  for (int i = 0; i < n; ++i) {
    if (!marked[i] || !Scene.Added[i]) continue;
    if (TOGGLE_SELECTION) {
      if (WorldObjectSelected[i]) continue;
    } else if (TOGGLE_ADDED && i == Scene.Focus) {
      continue;
    }
    Ground(Scene.Added[i], grounds);
  }
}

int Cutting3x3VerticalPlanes(CObject3D* obj, float bordx, float bordz, float dimx, float dimz, float lower) {
  if (!obj || !AllFaceCornersValid(*obj)) return -1;
  if (Scene.nbAdded < 0 || Scene.nbAdded > SCENE_OBJECTS - kTiles) return -1;
  CVector lo, hi;
  Box(obj, lo, hi);
  const float W = hi.x - lo.x, D = hi.z - lo.z;
  if (!(W > 0.0f) || !(D > 0.0f) || !isfinite(W) || !isfinite(D)) return -1;
  const CVector G = (lo + hi) * 0.5f;
  const float X = bordx + W, Z = bordz + D;
  const float x1 = G.x - X / 2 + X / 3, x2 = G.x - X / 2 + 2 * X / 3;
  const float z1 = G.z - Z / 2 + Z / 3, z2 = G.z - Z / 2 + 2 * Z / 3;

  CObject3D* columns[3];
  ThreeSlabs(obj, 0, x1, x2, columns);
  CObject3D* cells[3][3];  // [row][column]
  for (int c = 0; c < 3; ++c) {
    CObject3D* rows[3];
    ThreeSlabs(columns[c], 2, z1, z2, rows);
    for (int r = 0; r < 3; ++r) cells[r][c] = rows[r];
    DeleteObject(columns[c]);
  }

  int appended = 0;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      CObject3D* cell = cells[r][c];
      if (!cell) continue;
      PlaceTile(cell, obj, dimx / W, dimz / D, lower);
      Scene.Added[Scene.nbAdded++] = cell;
      ++appended;
    }
  }
  return appended;
}
