// Re-texturing and clean-up of scans: the texture through a Delaunay re-mesh,
// the re-bakes from another object or after a reduction, the removal of
// overlapping faces and the marking of vertices that are not numbers.
#include <math.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "foundation/hostwindows.h"         // Required for: POK_INFO()
#include "mesh/booleans/volumebsp.h"         // Required for: CalcFacesCollision()
#include "mesh/object/object3d.h"
#include "modelling/decimate/decimate.h"     // Required for: ReduceSimplyfier(), ReduceSimplyfierEdges()
#include "modelling/scene/normalmaps.h"      // Required for: CalculateBumpMapColorRef
#include "modelling/scene/remodelize.h"
#include "modelling/scene/remodelshared.h"
#include "modelling/scene/texturebake.h"     // Required for: GenerateTextureFromVerticesColorRef()
#include "modelling/transfer/projection.h"   // Required for: ProjectMappingFrom()
#include "modelling/weld/weld.h"             // Required for: ConvertLinear()

namespace {

bool Usable(const CObject3D* o) { return o && o->nFaces > 0 && o->Vertices && AllFaceCornersValid(*o); }

void ClearMarks(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0, o->Faces[i].tag2 = 0;
}

// The welded object textured from the reference's look, named after obj.
CObject3D* Rebake(CObject3D* W, CObject3D* reference, const CObject3D* obj) {
  W->SetF012();
  for (int i = 0; i < W->nFaces; ++i) W->Faces[i].tag = 0, W->Faces[i].tag2 = 0, W->Faces[i].ref = 0;
  W->CalculateNormals(-1);
  if (!GenerateTextureFromVerticesColorRef(W, reference)) POK_INFO("Object is obsolete with this triangulation");
  TakeIdentity(W, obj);
  return W;
}

// Two parallel faces (Calc) are one over the other when they lie within
// SMALLF3 of one plane and their triangles overlap there by more than a touch.
bool Overlapping(const CFace& f, const CFace& g) {
  const CVector n = f.NormCalc;
  const CVector P[3] = {f.v[0]->Calc, f.v[1]->Calc, f.v[2]->Calc};
  const CVector Q[3] = {g.v[0]->Calc, g.v[1]->Calc, g.v[2]->Calc};
  for (const CVector& q : Q)
    if (!(fabsf(n.dot(q - P[0])) <= SMALLF3)) return false;
  // The plane's two largest axes.
  const float ax = fabsf(n.x), ay = fabsf(n.y), az = fabsf(n.z);
  const int drop = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
  const int u = drop == 0 ? 1 : 0, w = drop == 2 ? 1 : 2;
  float p[3][2], q[3][2];
  for (int k = 0; k < 3; ++k) {
    p[k][0] = (&P[k].x)[u], p[k][1] = (&P[k].x)[w];
    q[k][0] = (&Q[k].x)[u], q[k][1] = (&Q[k].x)[w];
  }
  // Separating axes: the six edge normals. Overlaps thinner than a part in a
  // million of the faces' size count as touching.
  float size = 0;
  for (int k = 0; k < 3; ++k)
    size = std::max(size, std::max(fabsf(p[k][0] - p[(k + 1) % 3][0]), fabsf(p[k][1] - p[(k + 1) % 3][1])));
  const float tiny = 1e-5f * size * size;
  for (const auto* t : {p, q})
    for (int e = 0; e < 3; ++e) {
      const float ex = t[(e + 1) % 3][0] - t[e][0], ey = t[(e + 1) % 3][1] - t[e][1];
      const float nx = -ey, ny = ex;
      float lo1 = 1e30f, hi1 = -1e30f, lo2 = 1e30f, hi2 = -1e30f;
      for (int k = 0; k < 3; ++k) {
        const float a = nx * p[k][0] + ny * p[k][1], b = nx * q[k][0] + ny * q[k][1];
        lo1 = std::min(lo1, a), hi1 = std::max(hi1, a), lo2 = std::min(lo2, b), hi2 = std::max(hi2, b);
      }
      if (std::min(hi1, hi2) - std::max(lo1, lo2) <= tiny) return false;
    }
  return true;
}

// Faces of one surface that meet at a corner they share are neighbours, not
// overlaps (the collision test answers "touching" for them).
bool ShareACorner(const CFace& f, const CFace& g) {
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      if ((f.v[a]->Calc - g.v[b]->Calc).Norme() <= SMALLF) return true;
  return false;
}

bool Redundant(CFace* f, CFace* g) {
  if (f_abs(f->NormCalc.dot(g->NormCalc)) > 1 - SMALLF) return Overlapping(*f, *g);
  return !ShareACorner(*f, *g) && CalcFacesCollision(f, g);
}

}  // namespace

void ReTexturageMappingDelaunay(CObject3D* obj) {
  if (!Usable(obj)) return;
  CObject3D* T = ReModelizeObjectTriangulate(obj, 20, 3, 0);
  if (!T) return;
  ProjectMappingFrom(obj, T, 20);
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].nT = T->Faces[0].nT;
  obj->Modified = 1;
  DeleteObject(T);
}

CObject3D* ReModelizeObjectPrev(CObject3D* obj, CObject3D* reference) {
  if (!Usable(reference)) return nullptr;
  CObject3D* ref = reference->Duplicate2();
  if (!ref) return nullptr;
  ClearMarks(ref);
  CObject3D* made = OnCopy(obj, [ref](CObject3D* o) {
    CObject3D* W = ConvertLinear(o, SMALLF, 4 * SMALLF3, 1);
    return W ? Rebake(W, ref, o) : nullptr;
  });
  DeleteObject(ref);
  return made;
}

CObject3D* ReModelizeObjectReduce(CObject3D* obj, int percent, int method) {
  return OnCopy(obj, [percent, method](CObject3D* o) {
    ClearMarks(o);
    CObject3D* W = nullptr;
    if (percent == -666) {
      W = o->Duplicate2();
      CalculateBumpMapColorRef = 0;
    } else {
      CObject3D* R = method == 1 ? ReduceSimplyfierEdges(o, percent) : ReduceSimplyfier(o, percent);
      if (!R) return (CObject3D*)nullptr;
      W = ConvertLinear(R, SMALLF, 4 * SMALLF3, 1);
      DeleteObject(R);
    }
    return W ? Rebake(W, o, o) : nullptr;
  });
}

static CObject3D* SuppressOn(CObject3D* obj) {
  obj->Calculate();
  obj->SetFaces();
  const int n = obj->nFaces;
  // Faces can meet only where their boxes, widened by the tests' tolerances, do.
  std::vector<CVector> lo((size_t)n), hi((size_t)n);
  CVector all0{1e30f, 1e30f, 1e30f}, all1{-1e30f, -1e30f, -1e30f};
  bool finite = true;
  for (int i = 0; i < n; ++i) {
    const CFace& f = obj->Faces[i];
    CVector a = f.v[0]->Calc, b = a;
    float edge = 0;
    for (int k = 0; k < 3; ++k) {
      const CVector& p = f.v[k]->Calc;
      a.Init(std::min(a.x, p.x), std::min(a.y, p.y), std::min(a.z, p.z));
      b.Init(std::max(b.x, p.x), std::max(b.y, p.y), std::max(b.z, p.z));
      edge = std::max(edge, (f.v[(k + 1) % 3]->Calc - p).Norme());
    }
    const float m = std::max(SMALLF3, 2 * SMALLF * edge) * 1.01f + 1e-6f;
    lo[(size_t)i] = a - CVector{m, m, m}, hi[(size_t)i] = b + CVector{m, m, m};
    finite = finite && std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z + m);
    all0.Init(std::min(all0.x, lo[(size_t)i].x), std::min(all0.y, lo[(size_t)i].y), std::min(all0.z, lo[(size_t)i].z));
    all1.Init(std::max(all1.x, hi[(size_t)i].x), std::max(all1.y, hi[(size_t)i].y), std::max(all1.z, hi[(size_t)i].z));
  }
  for (int i = 0; i < n; ++i) obj->Faces[i].tag = 1;
  // A grid of about one face per cell over the boxes; faces too wide for it
  // (or not finite) are candidates of every face.
  const int side = std::max(1, std::min(256, (int)cbrtf((float)n)));
  const CVector span = all1 - all0;
  std::unordered_map<int64_t, std::vector<int>> cells;
  std::vector<int> wide;
  auto cellOf = [&](float p, float o, float s) {
    const float q = s > 0 ? (p - o) / s * side : 0;
    if (!(q > 0)) return 0;  // NaN as well
    return q >= side ? side - 1 : (int)q;
  };
  std::vector<int> c0((size_t)n * 3), c1((size_t)n * 3);
  for (int i = 0; i < n; ++i) {
    int* a = &c0[(size_t)i * 3];
    int* b = &c1[(size_t)i * 3];
    for (int k = 0; k < 3; ++k) {
      a[k] = cellOf((&lo[(size_t)i].x)[k], (&all0.x)[k], (&span.x)[k]);
      b[k] = cellOf((&hi[(size_t)i].x)[k], (&all0.x)[k], (&span.x)[k]);
    }
    const long count = (long)(b[0] - a[0] + 1) * (b[1] - a[1] + 1) * (b[2] - a[2] + 1);
    if (!finite || count > 64) {
      wide.push_back(i);
      continue;
    }
    for (int x = a[0]; x <= b[0]; ++x)
      for (int y = a[1]; y <= b[1]; ++y)
        for (int z = a[2]; z <= b[2]; ++z) cells[(int64_t)x + side * ((int64_t)y + side * z)].push_back(i);
  }
  std::vector<int> candidates;
  std::vector<int> stamp((size_t)n, -1);
  for (int i = 0; i < n; ++i) {
    CFace* f = &obj->Faces[i];
    if (f->tag != 1) continue;
    candidates.clear();
    auto take = [&](int j) {
      if (j > i && stamp[(size_t)j] != i) stamp[(size_t)j] = i, candidates.push_back(j);
    };
    if (!finite || std::find(wide.begin(), wide.end(), i) != wide.end()) {
      for (int j = i + 1; j < n; ++j) take(j);
    } else {
      const int* a = &c0[(size_t)i * 3];
      const int* b = &c1[(size_t)i * 3];
      for (int x = a[0]; x <= b[0]; ++x)
        for (int y = a[1]; y <= b[1]; ++y)
          for (int z = a[2]; z <= b[2]; ++z) {
            auto it = cells.find((int64_t)x + side * ((int64_t)y + side * z));
            if (it != cells.end())
              for (int j : it->second) take(j);
          }
      for (int j : wide) take(j);
    }
    for (int j : candidates) {
      CFace* g = &obj->Faces[j];
      if (g->tag != 1) continue;
      const bool apart = finite && (lo[(size_t)j].x > hi[(size_t)i].x || hi[(size_t)j].x < lo[(size_t)i].x ||
                                    lo[(size_t)j].y > hi[(size_t)i].y || hi[(size_t)j].y < lo[(size_t)i].y ||
                                    lo[(size_t)j].z > hi[(size_t)i].z || hi[(size_t)j].z < lo[(size_t)i].z);
      if (!apart && Redundant(f, g)) g->tag = 0;
    }
  }
  CObject3D* result = obj->DuplicateSelected2(1);
  if (!result) result = obj->Duplicate2();
  if (result) TakeIdentity(result, obj);
  return result;
}

CObject3D* SuppressRedondant(CObject3D* obj) {
  if (obj && obj->nFaces == 0) {
    CObject3D* copy = obj->Duplicate2();
    if (copy) TakeIdentity(copy, obj);
    return copy;
  }
  return OnCopy(obj, SuppressOn);
}

void CleanNaNVertices(CObject3D* obj) {
  if (!obj || !obj->Vertices) return;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    v.tag = 1;
    if (isnan(v.Stok.x) || isnan(v.Stok.y) || isnan(v.Stok.z)) v.tag = 0;
  }
}
