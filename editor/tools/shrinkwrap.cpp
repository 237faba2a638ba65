// Shrink-wrapping: each vertex of a copy is carried along one direction onto
// the nearest facing face of a target, keeping its height below the copy's top.
#include "editor/tools/shrinkwrap.h"

#include <math.h>  // Required for: sqrtf()

#include <algorithm>
#include <vector>

#include "editor/state/extra_create.h"  // Required for: POZADDED_SINGLE
#include "editor/state/extra_modes.h"   // Required for: POZADDED_SINGLE_START, SPOUZE_OBJECT_REWORKED
#include "editor/text/editinput.h"      // Required for: TabKeys
#include "foundation/matrix.h"
#include "mesh/booleans/boxtree.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"        // Required for: Scene
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

int face_spouze_vertices = -1;

namespace {

const float kNone = 1000000.0f;

bool CornersValid(const CObject3D* o, const CFace& f) {
  const int n = o->nVertices;
  return f.v0 >= 0 && f.v0 < n && f.v1 >= 0 && f.v1 < n && f.v2 >= 0 && f.v2 < n;
}

// The unit direction of d, zero when d has no length.
CVector Unit(CVector d) {
  const float l = d.Norme();
  return l > 0 ? d / l : CVector{0, 0, 0};
}

// Measures face i against the search segment; keeps it when strictly nearer.
void Measure(CObject3D* t, int i, CVector& A, CVector& B, const CVector& P, float& best, int& face,
             CVector& hit) {
  CFace* f = &t->Faces[i];
  if (!t->IntersectFaceApprox(A, B, f)) return;
  const float dist = (t->HitPoint - P).Norme();
  if (dist < best || (dist == best && face >= 0 && i < face)) {
    best = dist;
    face = i;
    hit = t->HitPoint;
  }
}

// The candidate faces of one wrap that face against the direction, in a box
// tree over their world corners.
struct Candidates {
  CBoxTree tree;
  float pad = 0;
  std::vector<int> found;

  // Faces outside the box of all the searches (reach) are left out.
  void Build(CObject3D* t, const std::vector<char>& candidate, const CVector& du, const CBox& reach) {
    std::vector<CBox> boxes(t->nFaces);
    float big = 0;
    for (int i = 0; i < t->nFaces; ++i) {
      CBox& b = boxes[i];
      const CFace& f = t->Faces[i];
      if (!candidate[i] || !CornersValid(t, f) || !(f.NormCalc.dot(du) < 0)) {
        b.lo[0] = 1, b.hi[0] = 0, b.lo[1] = b.lo[2] = b.hi[1] = b.hi[2] = 0;
        continue;
      }
      const CVector* c[3] = {&t->Vertices[f.v0].Calc, &t->Vertices[f.v1].Calc, &t->Vertices[f.v2].Calc};
      for (int k = 0; k < 3; ++k) {
        const float a = (&c[0]->x)[k], e = (&c[1]->x)[k], g = (&c[2]->x)[k];
        b.lo[k] = std::min(a, std::min(e, g));
        b.hi[k] = std::max(a, std::max(e, g));
        big = std::max(big, std::max(fabsf(b.lo[k]), fabsf(b.hi[k])));
      }
      if (!CBoxTree::Meets(b, reach.lo, reach.hi)) b.lo[0] = 1, b.hi[0] = 0;
    }
    // Widens the queries past the rounding of the face test.
    pad = 1e-5f * (1.0f + big) + 2 * SMALLF;
    tree.Build(std::move(boxes));
  }

  float Nearest(CObject3D* t, CVector& P, const CVector& d, CVector* hit) {
    CVector A = P + d * 100.0f, B = P - d * 100.0f;
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      const float a = (&A.x)[k], b = (&B.x)[k];
      lo[k] = std::min(a, b) - pad;
      hi[k] = std::max(a, b) + pad;
    }
    found.clear();
    tree.Query(lo, hi, [&](int i) { found.push_back(i); });
    float best = kNone;
    int face = -1;
    CVector h = P;
    for (int i : found) Measure(t, i, A, B, P, best, face, h);
    if (face >= 0) {
      face_spouze_vertices = face;
      if (hit) *hit = h;
    }
    return best;
  }
};

bool FlagsOr(int a, int b, int c) { return a != 0 && b != 0 && c != 0; }

// Replaces the copy's arrays by those of its faces tagged 1; all faces stay
// when none is.
void KeepTagged(CObject3D* copy) {
  CObject3D* kept = copy->DuplicateSelected2(1);
  if (!kept) return;
  DropKeys(copy);
  delete[] copy->Vertices;
  delete[] copy->Faces;
  copy->Vertices = kept->Vertices;
  copy->Faces = kept->Faces;
  copy->nVertices = kept->nVertices;
  copy->nFaces = kept->nFaces;
  kept->Vertices = nullptr;
  kept->Faces = nullptr;
  kept->nVertices = kept->nFaces = 0;
  DeleteObject(kept);
  copy->SetFaces();
}

bool Neighbours(const CObject3D* t, int f, int a, int b) {
  if (f < 0 || f >= t->nFaces) return false;
  const CFace& F = t->Faces[f];
  auto has = [&](int g) { return F.f01 == g || F.f12 == g || F.f20 == g; };
  return has(a) && has(b);
}

}  // namespace

float SpouzeVertice(CVector& P, CVector d, CObject3D* target, CVector* hit) {
  if (!target || !target->Faces || target->nFaces <= 0) return kNone;
  const CVector du = Unit(d);
  CVector A = P + d * 100.0f, B = P - d * 100.0f;
  float best = kNone;
  int face = -1;
  CVector h = P;
  for (int i = 0; i < target->nFaces; ++i) {
    const CFace& f = target->Faces[i];
    if (!f.tag3 || !CornersValid(target, f) || !(f.NormCalc.dot(du) < 0)) continue;
    Measure(target, i, A, B, P, best, face, h);
  }
  if (face >= 0) {
    face_spouze_vertices = face;
    if (hit) *hit = h;
  }
  return best;
}

bool SpouzeGrid::Frame(const std::vector<CVector>& points) {
  for (int k = 0; k < 3; ++k) lo[k] = 100000.0f, hi[k] = -100000.0f, n[k] = 0;
  for (const CVector& p : points)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], (&p.x)[k]);
      hi[k] = std::max(hi[k], (&p.x)[k]);
    }
  float L = 0;
  for (int k = 0; k < 3; ++k) {
    const float w = (hi[k] - lo[k]) / 12.0f;
    if (!(w >= 0)) return false;
    lo[k] -= w;
    hi[k] += w;
    L = std::max(L, hi[k] - lo[k]);
  }
  if (!(L > 0) || !(L < 1e30f)) return false;
  const float s = 128.0f / L;
  for (int k = 0; k < 3; ++k) n[k] = std::min(std::max((int)(s * (hi[k] - lo[k])), 1), 128);
  first.assign((size_t)n[0] * n[1] * n[2], 0);
  second.assign(first.size(), 0);
  return true;
}

int SpouzeGrid::Cell(const CVector& p) const {
  if (first.empty()) return -1;
  int c[3];
  for (int k = 0; k < 3; ++k) {
    const float e = hi[k] - lo[k], x = (&p.x)[k];
    if (e > 0) {
      const float f = (x - lo[k]) * n[k] / e;
      if (!(f >= 0 && f < n[k])) return -1;
      c[k] = std::min((int)f, n[k] - 1);
    } else {
      if (x != lo[k]) return -1;
      c[k] = 0;
    }
  }
  return c[0] + n[0] * (c[1] + n[1] * c[2]);
}

void SpouzeGrid::Fill(CObject3D* r) {
  if (!r || first.empty() || !r->Vertices || !r->Faces) return;
  r->Calculate();
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    if (!CornersValid(r, f)) continue;
    const CVector A = r->Vertices[f.v0].Calc, B = r->Vertices[f.v1].Calc, C = r->Vertices[f.v2].Calc;
    for (int a = 0; a <= 12; ++a)
      for (int b = 0; b <= 12; ++b) {
        const float t = a / 12.0f, u = b / 12.0f;
        const CVector p = A + (B - A) * t + (C - B) * (t * u);
        bool inside = true;
        for (int k = 0; k < 3; ++k) inside = inside && (&p.x)[k] > lo[k] && (&p.x)[k] < hi[k];
        if (!inside) continue;
        const int c = Cell(p);
        if (c >= 0) second[c] = 12288;
      }
  }
}

void SpouzeGrid::Blur(int passes) {
  if (first.empty()) return;
  const int nx = n[0], ny = n[1], nz = n[2];
  for (int pass = 0; pass < passes; ++pass) {
    const std::vector<unsigned short>& src = pass % 2 == 0 ? second : first;
    std::vector<unsigned short>& dst = pass % 2 == 0 ? first : second;
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          int sum = 0;
          for (int c = std::max(k - 1, 0); c <= std::min(k + 1, nz - 1); ++c)
            for (int b = std::max(j - 1, 0); b <= std::min(j + 1, ny - 1); ++b)
              for (int a = std::max(i - 1, 0); a <= std::min(i + 1, nx - 1); ++a)
                sum += src[(size_t)a + (size_t)nx * (b + (size_t)ny * c)];
          dst[(size_t)i + (size_t)nx * (j + (size_t)ny * k)] = (unsigned short)(sum / 27);
        }
  }
}

void SpouzeGrid::Mark(const std::vector<CVector>& world, std::vector<int>& flag) const {
  for (size_t j = 0; j < world.size() && j < flag.size(); ++j) {
    if (!flag[j]) continue;
    const int c = Cell(world[j]);
    if (c >= 0 && first[c] >= 17) flag[j] = 2;
  }
}

void SpouzeWrap(CObject3D* copy, CObject3D* target, const CVector& b, const CMatrix& M, bool shift, bool turn,
                CObject3D* receiver) {
  if (!copy || !target) return;
  const CVector bu = Unit(b);
  const CVector d = b.Norme() >= 1.0f ? b : bu;
  const CMatrix Mi = M.Inverse4x4();

  const bool flip = turn || target->Status == 0;
  if (flip) target->InverseOrientation();
  else target->SetFaces();
  target->Calculate();
  struct Back {
    CObject3D* t;
    bool flip;
    ~Back() {
      if (flip) t->InverseOrientation();
    }
  } back{target, flip};

  const int nf = target->Faces && target->Vertices ? std::max(target->nFaces, 0) : 0;
  const int tv = target->Vertices ? std::max(target->nVertices, 0) : 0;
  std::vector<char> candidate(nf, 0);
  if (shift) {
    std::fill(candidate.begin(), candidate.end(), 1);
  } else {
    const float r = copy->CalculateRadius();
    std::vector<char> nearv(tv, 0);
    for (int i = 0; i < tv; ++i) nearv[i] = (target->Vertices[i].Calc - copy->Coo).Norme2() < 1.7f * r * r;
    for (int i = 0; i < nf; ++i) {
      const CFace& f = target->Faces[i];
      candidate[i] = CornersValid(target, f) && (nearv[f.v0] || nearv[f.v1] || nearv[f.v2]);
    }
  }
  for (int i = 0; i < nf; ++i) target->Faces[i].tag3 = candidate[i];

  const int nv = copy->Vertices ? std::max(copy->nVertices, 0) : 0;
  if (nv == 0) return;
  float minY = 1000000.0f, maxY = -1000000.0f;
  for (int j = 0; j < nv; ++j) {
    minY = std::min(minY, copy->Vertices[j].Stok.y);
    maxY = std::max(maxY, copy->Vertices[j].Stok.y);
  }
  const float H = maxY - minY;

  CBox reach;
  for (int k = 0; k < 3; ++k) reach.lo[k] = 1e30f, reach.hi[k] = -1e30f;
  for (int j = 0; j < nv; ++j) {
    const CVector W = copy->Vertices[j].Stok * M;
    const CVector ends[2] = {W + d * 100.0f, W - d * 100.0f};
    for (const CVector& e : ends)
      for (int k = 0; k < 3; ++k) {
        reach.lo[k] = std::min(reach.lo[k], (&e.x)[k]);
        reach.hi[k] = std::max(reach.hi[k], (&e.x)[k]);
      }
  }
  // A margin past the rounding of the face test (a NaN position crosses nothing).
  for (int k = 0; k < 3; ++k) {
    const float m = 1e-4f * (1.0f + std::max(fabsf(reach.lo[k]), fabsf(reach.hi[k]))) + 2 * SMALLF;
    reach.lo[k] -= m;
    reach.hi[k] += m;
  }
  Candidates cand;
  if (nf) cand.Build(target, candidate, Unit(d), reach);
  const float c0 = bu.dot(copy->Coo);
  std::vector<int> flag(nv, 0), hitFace(nv, -1);
  std::vector<CVector> world(nv), saved(nv);
  std::vector<float> savedY(nv, 0);
  int hits = 0;
  for (int j = 0; j < nv; ++j) {
    CVertex& v = copy->Vertices[j];
    CVector W = v.Stok * M;
    world[j] = W;
    CVector h;
    if (!nf || !(cand.Nearest(target, W, d, &h) < 10000.0f)) continue;
    hitFace[j] = face_spouze_vertices;
    hits++;
    saved[j] = h;
    savedY[j] = v.Stok.y;
    world[j] = h + bu * (maxY - v.Stok.y);
    v.Stok = world[j] * Mi;
    const float s = bu.dot(world[j]) - c0;
    if (s > -12 * H && s < 12 * H) flag[j] = 1;
  }
  if (hits == nv) return;

  const int cf = copy->Faces ? std::max(copy->nFaces, 0) : 0;
  if (receiver) {
    // Vertices inside the gathered geometry: the blurred occupancy at 17 or more.
    std::vector<CVector> box;
    for (int j = 0; j < nv; ++j)
      if (flag[j]) box.push_back(world[j]);
    SpouzeGrid grid;
    if (grid.Frame(box)) {
      grid.Fill(receiver);
      grid.Blur();
      grid.Mark(world, flag);
    }
    // Lifts the buried vertices by their distance to the nearest free one.
    std::vector<int> sample(nv);
    const float H2 = H * H;
    for (int pass = 0; pass < 2; ++pass) {
      std::fill(sample.begin(), sample.end(), 0);
      for (int i = 0; i < cf; ++i) {
        const CFace& f = copy->Faces[i];
        if (!CornersValid(copy, f)) continue;
        const int c[3] = {f.v0, f.v1, f.v2};
        if (!FlagsOr(flag[c[0]], flag[c[1]], flag[c[2]])) continue;
        for (int k = 0; k < 3; ++k) {
          if (flag[c[k]] != 2) continue;
          for (int j = 0; j < nv; ++j) {
            if (flag[j] != 1) continue;
            const float K = (world[j] - world[c[k]]).Norme2();
            if (K < 18 * H2) {
              sample[c[k]] = (int)(3.5555556f * K / H2 + 1);
              break;
            }
          }
        }
      }
      for (int j = 0; j < nv; ++j) {
        if (!sample[j]) continue;
        flag[j] = 1;
        const float w = (sample[j] - 24) * 0.025f;
        if (!(w > 0)) continue;
        world[j] = saved[j] + bu * (maxY + (std::min(w, 1.0f) - 1) * savedY[j]);
        copy->Vertices[j].Stok = world[j] * Mi;
      }
    }
  }

  for (int i = 0; i < cf; ++i) {
    CFace& f = copy->Faces[i];
    f.tag = 0;
    if (!CornersValid(copy, f)) continue;
    if (receiver) {
      const int U = hitFace[f.v0], V = hitFace[f.v1], X = hitFace[f.v2];
      if (U != V && V != X && U != X && !Neighbours(target, U, V, X) && !Neighbours(target, V, U, X) &&
          !Neighbours(target, X, U, V))
        continue;
    }
    if (receiver ? flag[f.v0] == 1 && flag[f.v1] == 1 && flag[f.v2] == 1
                 : flag[f.v0] + flag[f.v1] + flag[f.v2] == 3)
      f.tag = 1;
  }
  KeepTagged(copy);
}

void SpouzeFormObjectNormal(CObject3D* copy, CObject3D* target, CVector, CVector b, CMatrix M) {
  SpouzeWrap(copy, target, b, M, TabKeys[329] != 0, TOGGLE_ADDED != 0, nullptr);
}

void SpouzeFormObjectAvoid(CObject3D* copy, CObject3D* target, CVector, CVector b, CMatrix M) {
  const int s = POZADDED_SINGLE_START;
  const int n = std::min(std::max(Scene.nbAdded, 0), (int)SCENE_OBJECTS);
  CObject3D* receiver = s >= 0 && s < n ? Scene.Added[s] : nullptr;
  // Without its receiving object the wrap is the plain one.
  SpouzeWrap(copy, target, b, M, TabKeys[329] != 0, TOGGLE_ADDED != 0, receiver);
}

void SpouzeFormObject(CObject3D* copy, CObject3D* target, CVector a, CVector b, CMatrix M) {
  if ((TabKeys[120] || TabKeys[88]) && POZADDED_SINGLE && POZADDED_SINGLE_START >= 0)
    SpouzeFormObjectAvoid(copy, target, a, b, M);
  else
    SpouzeFormObjectNormal(copy, target, a, b, M);
}

CObject3D* FacesVertices(CObject3D* obj) {
  if (!obj) return nullptr;
  const int nf = obj->Faces && obj->Vertices ? std::max(obj->nFaces, 0) : 0;
  int valid = 0;
  for (int i = 0; i < nf; ++i) valid += CornersValid(obj, obj->Faces[i]);
  CObject3D* o = new CObject3D();
  o->Init(3 * valid, valid);
  int n = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& s = obj->Faces[i];
    if (!CornersValid(obj, s)) continue;
    o->Vertices[3 * n] = obj->Vertices[s.v0];
    o->Vertices[3 * n + 1] = obj->Vertices[s.v1];
    o->Vertices[3 * n + 2] = obj->Vertices[s.v2];
    CFace& f = o->Faces[n];
    f.Init(3 * n, 3 * n + 1, 3 * n + 2);
    f.nT = s.nT;
    f.ref = s.ref;
    f.tag = 0;
    f.tag2 = 0;
    n++;
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  CopyObjectValues(o, obj);
  o->M = obj->M;
  return o;
}

void FreeSpouzeCache() {
  if (SPOUZE_OBJECT_REWORKED) DeleteObject(SPOUZE_OBJECT_REWORKED);
  SPOUZE_OBJECT_REWORKED = nullptr;
  SPOUZE_SELECTED = -1;
}
