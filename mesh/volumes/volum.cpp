// Voxel volumes: the trilinear potential of the voxel bytes and the
// polygonisation of its iso-level through the shared sweep.
#include "mesh/volumes/volum.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "mesh/volumes/isosurface.h"

int VOLUM_K_ITERATIONS = 3;

CVolum::CVolum() {
  for (int c = 0; c < 8; ++c) Corners[c].Init((c >> 2) & 1, (c >> 1) & 1, c & 1);
}

CVolum::~CVolum() {
  if (Built) mesh.Free();
}

void CVolum::SetVolum(const unsigned char* voxels, int n) {
  Voxels = voxels;
  Edge = n;
  // n^2 past INT32_MAX (no such array fits in memory) is kept at 0 and refused.
  EdgeSquared = n > 0 && n <= 46340 ? n * n : 0;
}

void CVolum::SetEquipotentielle(float level, float scale) {
  Equipotentielle = level;
  Scale = scale;
}

float CVolum::Potentiel(const CVector& p) const {
  const int n = Edge;
  if (!Voxels || n < 2 || EdgeSquared <= 0) return 0;
  const float top = (float)(n - 1);
  if (!(p.x >= 0 && p.x <= top && p.y >= 0 && p.y <= top && p.z >= 0 && p.z <= top)) return 0;
  int i = (int)p.x, j = (int)p.y, k = (int)p.z;
  // On the last voxel plane the cell below it is used: same value, no read past.
  if (i > n - 2) i = n - 2;
  if (j > n - 2) j = n - 2;
  if (k > n - 2) k = n - 2;
  const float fx = p.x - (float)i, fy = p.y - (float)j, fz = p.z - (float)k;
  const size_t sy = (size_t)n, sz = (size_t)EdgeSquared;
  const unsigned char* v = Voxels + (size_t)i + sy * (size_t)j + sz * (size_t)k;
  const float v000 = v[0], v100 = v[1], v010 = v[sy], v110 = v[sy + 1];
  const float v001 = v[sz], v101 = v[sz + 1], v011 = v[sz + sy], v111 = v[sz + sy + 1];
  const float c00 = v000 + (v100 - v000) * fx, c10 = v010 + (v110 - v010) * fx;
  const float c01 = v001 + (v101 - v001) * fx, c11 = v011 + (v111 - v011) * fx;
  const float c0 = c00 + (c10 - c00) * fy, c1 = c01 + (c11 - c01) * fy;
  return c0 + (c1 - c0) * fz;
}

void CVolum::Init() {
  const float w = (float)(Edge - 2);
  WorldMin.Init(0, 0, 0);
  WorldMax.Init(w, w, w);
  int m = 0;
  // A quotient past the 4096-row limit is kept just above it and refused.
  if (CellSize > 0 && Edge >= 2) {
    const float q = w / CellSize;
    m = q < 4097.0f ? (int)q : 4097;
  }
  for (int a = 0; a < 3; ++a) CellMin[a] = 0, CellMax[a] = m;
  Winding = 1;
  nVertices = nFaces = 0;
}

CVector CVolum::EquiPotentielle(const CVector& P, const CVector& Q, float vP, float vQ) const {
  const float iso = Equipotentielle;
  CVector A = P, B = Q;
  float vA = vP, vB = vQ;
  if (vP < iso) A = Q, vA = vQ, B = P, vB = vP;
  if (!((vA > iso && iso > vB) || (vA < iso && iso < vB))) return A;
  CVector X = A + ((iso - vA) / (vB - vA)) * (B - A);
  float f = Potentiel(X);
  const int steps = VOLUM_K_ITERATIONS;
  for (int s = 0; s < steps; ++s) {
    if (std::fabs(f - iso) <= 0.00001f) break;
    if (f >= iso)
      A = X, vA = f;
    else
      B = X, vB = f;
    X = A + ((iso - vA) / (vB - vA)) * (B - A);
    f = Potentiel(X);
  }
  if (f >= iso) return X + ((iso - f) / (vB - f)) * (B - X);
  return A + ((iso - vA) / (f - vA)) * (X - A);
}

void CVolum::chg(int i, int j) {
  if (i < 0 || i > 7 || j < 0 || j > 7) return;
  Swap = Corners[i];
  Corners[i] = Corners[j];
  Corners[j] = Swap;
}

namespace {

// The volume as a field for the sweep.
struct VolumField {
  const CVolum* volum;
  int step;  // the cell size when it is a whole number of voxels, else 0
  float Value(const CVector& p) const { return volum->Potentiel(p); }
  // EquiPotentielle orders the ends by their values.
  void SymmetricPlace() {}
  // At a whole voxel the trilinear field is that voxel's byte.
  bool GridPoint(int i, int j, int k, float* v) const {
    if (step <= 0) return false;
    const size_t sy = (size_t)volum->Edge, sz = (size_t)volum->EdgeSquared;
    *v = (float)volum->Voxels[(size_t)i * step + sy * ((size_t)j * step) + sz * ((size_t)k * step)];
    return true;
  }
  CVector Place(const CVector& P, float vP, const CVector& Q, float vQ, float) const {
    return volum->EquiPotentielle(P, Q, vP, vQ);
  }
};

}  // namespace

int CVolum::Calculate() {
  auto finish = [this](const std::vector<CVector>* v, const std::vector<int>* f) {
    const int nv = v ? (int)v->size() : 0, nf = f ? (int)(f->size() / 3) : 0;
    if (Built) mesh.Free();
    FaceCorners.clear();
    mesh.Init(nv, nf);
    Built = 1;
    for (int i = 0; i < nf; ++i) mesh.Faces[i].Init((*f)[3 * i], (*f)[3 * i + 1], (*f)[3 * i + 2]);
    for (int i = 0; i < nv; ++i) mesh.Vertices[i].Stok = (*v)[i];
    mesh.nVertices = nVertices = nv;
    mesh.nFaces = nFaces = nf;
    mesh.SetFaces();
    mesh.CalculateNormalsQuick();
    mesh.Coo.Init(0, 0, 0);
    strcpy(mesh.Name, "Volum");
  };
  Init();
  const int m = CellMax[0];
  // Grids the sweep cannot hold give an empty mesh and 0 cells (the caller's
  // limits: n >= 3, 0 < cell size <= n - 2, at most 4096 cells along y, and
  // m^3 within an int).
  if (!Voxels || Edge < 3 || EdgeSquared <= 0 || !(CellSize > 0) || m < 1 || m > 4096 ||
      int64_t(m) * m * m > INT32_MAX) {
    finish(nullptr, nullptr);
    return nCells = 0;
  }
  const int mn[3] = {0, 0, 0}, mx[3] = {m, m, m};
  // Grid points at whole voxels within 0 .. n - 2 (m cells of a whole cell size).
  const int step = CellSize == std::floor(CellSize) && CellSize <= 4096.0f ? (int)CellSize : 0;
  VolumField field{this, step};
  IsoSurfaceSweep<VolumField> sweep;
  if (!sweep.Begin(mn, mx, CellSize) || !sweep.ActivateAll()) {
    finish(nullptr, nullptr);
    return nCells = 0;
  }
  sweep.Evaluate(field);
  if (!sweep.Sweep(field, Equipotentielle)) {
    finish(nullptr, nullptr);
    return nCells = 0;
  }
  finish(&sweep.vertices, &sweep.faces);
  FaceCorners.swap(sweep.faces);
  return nCells = (int)sweep.cells;
}

void CVolum::Free() {
  Built = 0;
  mesh.Free();
  std::vector<int>().swap(FaceCorners);
  Samples = nullptr;
  Voxels = nullptr;
  Edge = EdgeSquared = 0;
  size = 0;
}
