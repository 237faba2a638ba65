// Metaball objects of the scene: balls, tubes, and objects turned into balls.
#include "mesh/volumes/scene/metaballobjects.h"

#include <math.h>   // Required for: sqrtf(), fabsf(), isfinite()
#include <stdio.h>  // Required for: snprintf()

#include <algorithm>  // Required for: std::sort()
#include <vector>

#include "foundation/matrix.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "mesh/volumes/scaleobj.h"
#include "scene/qel.h"

MetaballUndoFunction MetaballUndoHook = nullptr;

namespace {

enum { FILL_COLUMNS = 6, SPHERE_SEGMENTS = 6 };

const float kBallRadius = 0.5f;
const float kRayReach = 1000000.0f;
const float kBoundsStart = 10000000.0f;

int WorldCount(const QEL* scene) { return scene->nbWorld; }

// Room for n more world objects.
bool WorldRoom(const QEL* scene, int n) {
  const int count = WorldCount(scene);
  return count >= 0 && count <= SCENE_OBJECTS - n;
}

// A link from parent to a new child can be recorded.
bool LinkRoom(const QEL* scene, int parent) {
  const int links = scene->nbLinks < 0 ? 0 : scene->nbLinks > SCENE_LINKS ? SCENE_LINKS : scene->nbLinks;
  for (int r = links - 1; r >= 0; --r)
    if (scene->Links[r].Parent == parent) return scene->Links[r].nbChildren < SCENE_LINK_CHILDREN;
  return links < SCENE_LINKS;
}

// One ball appended to the world table; the caller checked the room.
int AppendBall(QEL* scene, CVector centre, float radius, int status, const char* name, int layer) {
  if (MetaballUndoHook) MetaballUndoHook(METABALL_UNDO_ADD, 0);
  CObject3D* o = new CObject3D;
  o->OpenSphereTri(radius, SPHERE_SEGMENTS);
  snprintf(o->Name, sizeof o->Name, "%s", name);
  o->SetRefTexture();
  o->Rot = CVector{0, 0, 0};
  o->Coo = centre;
  o->Status = status;
  o->Layer = layer;
  ResetRefTagA(o);
  const int index = WorldCount(scene);
  scene->World[index] = o;
  scene->nbWorld = index + 1;
  return index;
}

int Ball(QEL* scene, CVector centre, float radius, int status, const char* name, int layer) {
  if (!scene || !WorldRoom(scene, 1)) return -1;
  return AppendBall(scene, centre, radius, status, name, layer);
}

// A float count truncated towards zero, kept within int range.
int Truncated(float v) {
  if (!(v > -1e9f)) return -1000000000;
  if (v > 1e9f) return 1000000000;
  return (int)v;
}

// The height where the vertical line through (x, z) meets the plane of the
// face, from its corners in double precision: the hit point of a segment
// millions of units long is only good to a tenth of a unit.
double PlaneHeight(const CVector& p0, const CVector& p1, const CVector& p2, double x, double z, double fallback) {
  const double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
  const double bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  if (ny == 0) return fallback;
  return p0.y - (nx * (x - p0.x) + nz * (z - p0.z)) / ny;
}

// Sorted heights of the faces the vertical line through (x, z) crosses. A line
// through an edge or a corner shared by several faces crosses the surface
// once, so heights that meet within tolerance count once.
std::vector<float> ColumnHeights(CObject3D* o, float x, float z, float tolerance) {
  std::vector<float> heights;
  CVector a{x, -kRayReach, z}, b{x, kRayReach, z};
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    if (!FaceCornersValid(*o, face)) continue;
    face.v[0] = o->Vertices + face.v0;
    face.v[1] = o->Vertices + face.v1;
    face.v[2] = o->Vertices + face.v2;
    if (!o->IntersectFace(a, b, &face)) continue;
    const double y = PlaneHeight(face.v[0]->Calc, face.v[1]->Calc, face.v[2]->Calc, x, z, o->HitPoint.y);
    heights.push_back((float)y);
  }
  std::sort(heights.begin(), heights.end());
  size_t kept = 0;
  for (size_t k = 0; k < heights.size(); ++k)
    if (kept == 0 || heights[k] - heights[kept - 1] > tolerance) heights[kept++] = heights[k];
  heights.resize(kept);
  return heights;
}

// Whether the column at position i of n (the other index fixed) gets balls by
// the rule along one axis: u is the truncated extent along it, empty(k) tells
// whether neighbour k has no hit.
template <typename Empty>
bool AlongAxis(int i, int n, int u, Empty empty) {
  if (i == 0 || i == n - 1) return true;
  if (empty(i - 1) || empty(i + 1)) return true;
  if (u >= 3 && u <= 5 && i == n / 2) return true;
  return u >= 6 && (i == 2 || i == 4);
}

int FromSelection(QEL* scene, const MetaballEditorState& state) {
  CObject3D** table = state.addedMode ? scene->Added : scene->World;
  int count = state.addedMode ? scene->nbAdded : scene->nbWorld;
  count = count < 0 ? 0 : count > SCENE_OBJECTS ? SCENE_OBJECTS : count;
  struct Box {
    CVector centre, axis[3];
  };
  // Every box first: the balls made go into the table being read.
  std::vector<Box> boxes;
  for (int j = 0; state.selected && j < count; ++j) {
    if (!state.selected[j] || !table[j]) continue;
    Box box;
    if (OrientedVectors(table[j], &box.centre, &box.axis[0], &box.axis[1], &box.axis[2])) boxes.push_back(box);
  }
  int made = 0;
  for (const Box& box : boxes) {
    float L[3];
    for (int k = 0; k < 3; ++k) L[k] = box.axis[k].Norme();
    int longest;
    float r;
    if (L[0] > L[1] && L[0] > L[2]) {
      longest = 0, r = sqrtf(L[1] * L[1] + L[2] * L[2]);
    } else if (L[1] > L[0] && L[1] > L[2]) {
      longest = 1, r = sqrtf(L[0] * L[0] + L[2] * L[2]);
    } else {
      longest = 2, r = sqrtf(L[0] * L[0] + L[1] * L[1]);
    }
    // Without thickness (or with a box that is not finite) there is no ball.
    if (!(r > 0) || !isfinite(r) || !isfinite(L[longest])) continue;
    const float length = L[longest];
    if (length > 1.5f * r) {
      const CVector u = box.axis[longest] * (1.0f / length);
      if (AddMetaBallTube(scene, box.centre - u * length, box.centre + u * length, r / 2, state.layer) >= 0) made += 2;
    } else if (AddMetaBall(scene, box.centre, r / 2, state.layer) >= 0) {
      made++;
    }
  }
  return made;
}

int Fill(QEL* scene, const MetaballEditorState& state, int* calcMetaballs) {
  if (state.treeEditMode) return 0;
  const int n = state.current;
  const int count = state.addedMode ? scene->nbAdded : scene->nbWorld;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return 0;
  CObject3D* o = state.addedMode ? scene->Added[n] : scene->World[n];
  if (!o || (!state.addedMode && scene->WorldTrees[n])) return 0;
  if (calcMetaballs) *calcMetaballs = 1;

  o->Calculate();
  CVector lo{kBoundsStart, kBoundsStart, kBoundsStart}, hi{-kBoundsStart, -kBoundsStart, -kBoundsStart};
  for (int i = 0; o->Vertices && i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Calc;
    lo.x = p.x < lo.x ? p.x : lo.x, lo.y = p.y < lo.y ? p.y : lo.y, lo.z = p.z < lo.z ? p.z : lo.z;
    hi.x = p.x > hi.x ? p.x : hi.x, hi.y = p.y > hi.y ? p.y : hi.y, hi.z = p.z > hi.z ? p.z : hi.z;
  }
  const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  // No vertex, or positions that are not finite: nothing to fill.
  if (!(dx >= 0 && dy >= 0 && dz >= 0) || !isfinite(dx) || !isfinite(dy) || !isfinite(dz)) return 0;

  const int ux = Truncated(dx), uz = Truncated(dz);
  const int nx = ux + 1 < FILL_COLUMNS ? ux + 1 : FILL_COLUMNS;
  const int nz = uz + 1 < FILL_COLUMNS ? uz + 1 : FILL_COLUMNS;
  const float sx = dx / nx, sz = dz / nz;
  // Under 1 unit high the halved level count would be 0; it counts as 1.
  const int levels = (Truncated(dy) + 1) / 2;
  const float sy = dy / (levels > 0 ? levels : 1);

  const float tolerance = 1e-5f * (1.0f + dy);
  std::vector<float> heights[FILL_COLUMNS * FILL_COLUMNS];
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i)
      heights[i + j * nx] = ColumnHeights(o, lo.x + (i + 0.5f) * sx, lo.z + (j + 0.5f) * sz, tolerance);
  auto empty = [&](int i, int j) { return heights[i + j * nx].empty(); };

  std::vector<int> balls;
  bool full = false;
  for (int i = 0; i < nx && !full; ++i)
    for (int j = 0; j < nz && !full; ++j) {
      const std::vector<float>& h = heights[i + j * nx];
      if (h.empty()) continue;
      const bool x = AlongAxis(i, nx, ux, [&](int k) { return empty(k, j); });
      const bool z = AlongAxis(j, nz, uz, [&](int k) { return empty(i, k); });
      if (!x && !z) continue;
      const float px = lo.x + (i + 0.5f) * sx, pz = lo.z + (j + 0.5f) * sz;
      float at[2];
      int m = 0;
      if (h.size() < 3) {
        at[m++] = (lo.y + hi.y) / 2;
      } else {
        at[m++] = h[1];
        at[m++] = h[h.size() - 2];
      }
      for (int k = 0; k < m; ++k) {
        const int index = AddMetaBall(scene, CVector{px, at[k], pz}, kBallRadius, state.layer);
        if (index < 0) {
          full = true;
          break;
        }
        balls.push_back(index);
      }
    }

  // A flat object (no extent) or no ball: no sizing.
  const float extent = sqrtf(dx * dx + dy * dy + dz * dz);
  if (balls.empty() || !(extent > 0)) return (int)balls.size();
  float s = fabsf(sx);
  s = fabsf(sy) > s ? fabsf(sy) : s;
  s = fabsf(sz) > s ? fabsf(sz) : s;
  const float factor = 0.15f * s * (float)balls.size() / extent;
  for (int index : balls) ScaleObj(scene->World[index], factor);
  return (int)balls.size();
}

}  // namespace

int AddMetaBall(QEL* scene, CVector centre, float radius, int layer) {
  return Ball(scene, centre, radius, METABALL_POSITIVE, "BALL +", layer);
}

int SubMetaBall(QEL* scene, CVector centre, float radius, int layer) {
  return Ball(scene, centre, radius, METABALL_NEGATIVE, "BALL -", layer);
}

int AddMetaBallTube(QEL* scene, CVector a, CVector b, float radius, int layer) {
  if (!scene || !WorldRoom(scene, 2)) return -1;
  const int i = WorldCount(scene);
  if (!LinkRoom(scene, i)) return -1;
  AppendBall(scene, a, radius, METABALL_POSITIVE, "BALL +", layer);
  AppendBall(scene, b, radius, METABALL_POSITIVE, "BALL +", layer);
  scene->setlink(i, i + 1, CVector{0, 0, 0}, 1.0f);
  return i;
}

bool OrientedVectors(CObject3D* obj, CVector* centre, CVector* axis0, CVector* axis1, CVector* axis2) {
  if (!obj || !AllFaceCornersValid(*obj)) return false;
  CMatrix M;
  M.Id();
  M.RotationDegre(obj->Rot);
  for (int i = 0; obj->Vertices && i < obj->nVertices; ++i) obj->Vertices[i].tag = 1;
  for (int i = 0; obj->Faces && i < obj->nFaces; ++i) obj->Faces[i].tag = 1;
  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2(obj, 1, 0);
  if (!box) return false;
  CVector* axes[3] = {axis0, axis1, axis2};
  for (int k = 0; k < 3; ++k)
    if (axes[k]) *axes[k] = (box->axis[k] * M) * box->extentMax[k];
  if (centre) *centre = (box->centre * M) + obj->Coo;
  obj->Physic.FreePob(box);
  return true;
}

int MetaballsFromObjects(QEL* scene, const MetaballEditorState& state, int* calcMetaballs) {
  if (!scene) return 0;
  if (!state.selectionMode) return Fill(scene, state, calcMetaballs);
  const int made = FromSelection(scene, state);
  if (calcMetaballs) *calcMetaballs = 1;
  return made;
}
