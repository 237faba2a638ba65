// Spheres filling a closed mesh: placed between vertices of different flat
// regions of a centred, welded copy, largest first, inside its volume tree.
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "mesh/booleans/volumebsp.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"

SphereTreeRecursFunction SphereTreeRecursHook = nullptr;

namespace {

const int kMaxSpheres = 15000;
const int kFewVertices = 100;
const int kEnoughVertices = 500;
const int kMostVertices = 650;
const int kReductionSteps = 24;

void Release(CObject3D*& o) {
  if (o) DeleteObject(o);
  o = nullptr;
}

void ClearFaceTags(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 0;
}

float Root(float square) { return square < 1.1754944e-38f ? 0.0f : sqrtf(square); }

float Distance2(const CVector& a, const CVector& b) {
  const CVector d = a - b;
  return d.dot(d);
}

// Welds with a growing cell until at most kMostVertices remain, for a bounded
// number of steps; the last copy that still has faces is kept.
CObject3D* Reduce(CObject3D* S, float R) {
  CObject3D* kept = S->Duplicate2();
  float cell = R * 0.01f;
  for (int step = 0; step < kReductionSteps && kept->nVertices > kMostVertices; ++step, cell *= 1.5f) {
    CObject3D* next = S->Regroupe2(cell);
    if (!next || next->nFaces <= 0 || next->nVertices <= 0) {
      if (next) DeleteObject(next);
      continue;
    }
    DeleteObject(kept);
    kept = next;
  }
  return kept;
}

// The placed centres bucketed in cells as wide as the smallest spacing, so the
// spacing test looks at the 27 cells around a candidate only.
class CentreGrid {
 public:
  CentreGrid(float R, float spacing, const CSphereNode* nodes) : nodes_(nodes) {
    cell_ = spacing > 0 ? spacing : 1.0f;
    const float span = 2.0f * R / cell_ + 3.0f;
    side_ = span < 512.0f ? int(span) : 512;
    origin_ = -R - cell_;
    cells_.resize(size_t(side_) * size_t(side_) * size_t(side_));
  }
  bool Spaced(const CVector& m, float s2) const {
    int c[3];
    Cell(m, c);
    for (int x = c[0] - 1; x <= c[0] + 1; ++x)
      for (int y = c[1] - 1; y <= c[1] + 1; ++y)
        for (int z = c[2] - 1; z <= c[2] + 1; ++z) {
          if (x < 0 || y < 0 || z < 0 || x >= side_ || y >= side_ || z >= side_) continue;
          for (int s : cells_[Index(x, y, z)]) {
            const CSphereNode& q = nodes_[s];
            if (Distance2(m, CVector{q.centre[0], q.centre[1], q.centre[2]}) < s2) return false;
          }
        }
    return true;
  }
  void Add(const CVector& m, int index) {
    int c[3];
    Cell(m, c);
    cells_[Index(c[0], c[1], c[2])].push_back(index);
  }

 private:
  // Cells outside the grid (a centre beyond R, which the volume forbids) fold
  // onto its border, where the neighbour scan still finds them.
  void Cell(const CVector& m, int c[3]) const {
    const float p[3] = {m.x, m.y, m.z};
    for (int k = 0; k < 3; ++k) {
      const float f = (p[k] - origin_) / cell_;
      c[k] = f < 0 ? 0 : f >= float(side_ - 1) ? side_ - 1 : int(f);
    }
  }
  size_t Index(int x, int y, int z) const { return (size_t(x) * size_t(side_) + size_t(y)) * size_t(side_) + size_t(z); }

  const CSphereNode* nodes_;
  float cell_, origin_;
  int side_;
  std::vector<std::vector<int>> cells_;
};

}  // namespace

CSphereTree* CObject3D::CalculateSphereTree() {
  CSphereTree* tree = new CSphereTree;
  tree->count = 0;
  tree->levels = 0;
  tree->nodes = (CSphereNode*)malloc(sizeof(CSphereNode) * kMaxSpheres);
  if (!tree->nodes) return tree;

  // Copies in the object's own frame: centred, placement cleared, welded.
  CObject3D* D = Duplicate2();
  D->Centered();
  D->Coo = CVector{0, 0, 0};
  D->Rot = CVector{0, 0, 0};
  ClearFaceTags(D);
  CObject3D* S = D->Regroupe2(SMALLF2);
  S->Coo = CVector{0, 0, 0};
  S->Rot = CVector{0, 0, 0};
  ClearFaceTags(S);
  S->CalculateNormals(-1);

  float r2max = 0.0f;
  for (int i = 0; i < S->nVertices; ++i) {
    const float l = S->Vertices[i].Stok.dot(S->Vertices[i].Stok);
    if (l > r2max) r2max = l;
  }
  const float R = Root(r2max);
  const float rmin = R * 0.014285714f;

  // The copy the spheres are placed on, and which vertices count.
  int mode = 2;
  CObject3D* P = nullptr;
  std::vector<CObject3D*> steps;
  if (S->nVertices <= kFewVertices) {
    const float L = R * 0.05f;
    CObject3D* T = S->TesselateLength2(L);
    steps.push_back(T);
    if (T && T->nVertices <= kEnoughVertices) {
      mode = 3;
      for (int k = 0; k < 4; ++k) {
        CObject3D* next = T->TesselateLength2(L);
        steps.push_back(next);
        T = next;
        if (!T) break;
        if (k == 3) mode = 1;  // the fifth tessellation is taken whatever its size
        if (k == 3 || T->nVertices > kEnoughVertices) break;
      }
      P = T ? T->Duplicate2() : nullptr;
    }
  }
  for (CObject3D* t : steps)
    if (t) DeleteObject(t);
  if (!P) {
    mode = 2;
    P = S->nVertices <= kMostVertices ? S->Duplicate2() : Reduce(S, R);
  }

  CBSPVolumic volume;
  volume.Build(S, 1.0f, 1.0f);

  // Flat regions of P, then each vertex's code of the regions meeting there.
  P->CalculateNormals(-1);
  ClearFaceTags(P);
  int g = 1;
  for (int f = 0; f < P->nFaces; ++f) {
    if (P->Faces[f].tag != 0) continue;
    P->TagCoplanarFaces(f, f, g);
    P->Faces[f].tag = g;
    ++g;
  }
  const unsigned G = unsigned(g);
  for (int i = 0; i < P->nVertices; ++i) P->Vertices[i].tag = 0;
  for (int f = 0; f < P->nFaces; ++f) {
    const CFace& c = P->Faces[f];
    if (!FaceCornersValid(*P, c)) continue;
    for (int v : {c.v0, c.v1, c.v2}) {
      CVertex& x = P->Vertices[v];
      if (x.tag != c.tag) x.tag = int((x.tag ? unsigned(x.tag) << 8 : 0u) + unsigned(c.tag));
    }
  }
  auto single = [&](int i) { return unsigned(P->Vertices[i].tag) < G; };

  // Bands from the largest radii down.
  const float dR = (R - rmin) * 0.1f;
  const float s2 = 16.0f * rmin * rmin;
  const float rmin2 = rmin * rmin;
  CentreGrid placed(R, 4.0f * rmin, tree->nodes);
  const int n = P->nVertices;
  for (int b = 9; b >= 0 && n > 1 && tree->count < kMaxSpheres; --b) {
    const float lo = rmin + float(b) * dR, hi = rmin + float(b + 1) * dR;
    for (int i = 0; i < n - 1 && tree->count < kMaxSpheres; ++i) {
      if (mode == 1 && !single(i)) continue;
      const CVector& pi = P->Vertices[i].Stok;
      for (int j = i + 1; j < n && tree->count < kMaxSpheres; ++j) {
        if (mode != 2 && !single(j)) continue;
        if (P->Vertices[i].tag == P->Vertices[j].tag) continue;
        const CVector m = (pi + P->Vertices[j].Stok) * 0.5f;
        const float d = sqrtf(Distance2(m, pi));
        if (!(lo < d && d < hi) || !volume.Inside(m)) continue;
        // A centre too near a placed one is refused whatever its radius: tested
        // first, as is a radius already down to rmin, which saves the scans.
        if (!placed.Spaced(m, s2)) continue;
        float r2 = d * d;
        for (int k = 0; k < n && r2 > rmin2; ++k) {
          if (mode != 2 && !single(k)) continue;
          const float e = Distance2(m, P->Vertices[k].Stok);
          if (e < r2) r2 = e;
        }
        const float r = Root(r2);
        if (!(r > rmin)) continue;
        const float o = 0.8f * r;
        const CVector probes[6] = {{m.x + o, m.y, m.z}, {m.x - o, m.y, m.z}, {m.x, m.y + o, m.z},
                                   {m.x, m.y - o, m.z}, {m.x, m.y, m.z + o}, {m.x, m.y, m.z - o}};
        bool inside = true;
        for (const CVector& p : probes)
          if (!volume.Inside(p)) {
            inside = false;
            break;
          }
        if (!inside) continue;
        placed.Add(m, tree->count);
        CSphereNode& node = tree->nodes[tree->count++];
        node.centre[0] = m.x, node.centre[1] = m.y, node.centre[2] = m.z;
        node.radius = r;
        node.children[0] = node.children[1] = node.children[2] = -1;
        node.level = 0;
      }
    }
  }

  volume.Free();
  if (SphereTreeRecursHook) tree->levels = SphereTreeRecursHook(tree, 0, 1);
  Release(P);
  Release(S);
  Release(D);
  return tree;
}
