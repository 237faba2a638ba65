// Tileable terrain tiles: the raccordable band that repeats the opposite
// sides of a grid, and the fitting of a tile's border onto its rectangle.
#include "modelling/borders/tileborders.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: sqrtf(), fabsf()

#include <chrono>  // Required for: std::chrono::steady_clock
#include <utility>  // Required for: std::swap()
#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF, f_abs()
#include "mesh/object/object3d.h"
#include "modelling/borders/flatten.h"    // Required for: CheckFaceEdge()
#include "modelling/borders/openedges.h"  // Required for: indexTabSupX(), indexTabSupZ()
#include "modelling/hooks.h"              // Required for: ModellingMessage()

namespace {

const char* const kNotAGrid = "Cannot make raccordable other sort of grid mesh.";

double MeasureStartTime = 0;

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Usable(const CObject3D* o) {
  return o && o->nVertices >= 0 && o->nFaces >= 0 && (o->nVertices == 0 || o->Vertices) &&
         (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

int Closest(const CVector* table, int count, const CVector& p, bool z) {
  if (!table) return -1;
  int best = -1;
  float bound = 10000;
  for (int i = 0; i < count; ++i) {
    const float d = f_abs(z ? table[i].z - p.z : table[i].x - p.x);
    if (d < bound) bound = d, best = i;
  }
  return best;
}

void ExchangeSort(CVector* table, int count, bool z) {
  if (!table) return;
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j) {
      if ((z ? table[i].z > table[j].z : table[i].x > table[j].x)) {
        const CVector t = table[i];
        table[i] = table[j];
        table[j] = t;
      }
    }
}

// Every probe of a grid tile: vertical segments on the lines at a sixth of the
// box from each side, at the twelfths along them, each meeting a face.
bool CoversItsBox(CObject3D* obj, const CVector& mn, const CVector& mx) {
  const float sx = mx.x - mn.x, sz = mx.z - mn.z;
  for (int k = 1; k <= 11; ++k) {
    const float t = k * 0.083333336f;
    const float probes[4][2] = {{mn.x + t * sx, mn.z + sz * 0.16666667f},
                                {mn.x + t * sx, mn.z + sz * 0.8333334f},
                                {mn.x + sx * 0.16666667f, mn.z + t * sz},
                                {mn.x + sx * 0.8333334f, mn.z + t * sz}};
    for (const auto& q : probes) {
      CVector a{q[0], mn.y - 2, q[1]}, b{q[0], mx.y + 2, q[1]};
      if (!IntersectObjectApprox(obj, a, b)) return false;
    }
  }
  return true;
}

// What the neighbour rebuild and the border passes overwrite, so that a tile
// refused after them is given back as it came.
class Restore {
 public:
  explicit Restore(const CObject3D* o) : f012_(o->F012), modified_(o->Modified) {
    faces_.resize((size_t)o->nFaces);
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      faces_[i] = {f.f01, f.f12, f.f20, f.tag, f.nL};
    }
    tags_.resize((size_t)o->nVertices);
    for (int i = 0; i < o->nVertices; ++i) tags_[i] = o->Vertices[i].tag;
  }
  void Apply(CObject3D* o) const {
    for (int i = 0; i < o->nFaces; ++i) {
      CFace& f = o->Faces[i];
      const Face& s = faces_[i];
      f.f01 = s.f01, f.f12 = s.f12, f.f20 = s.f20, f.tag = s.tag, f.nL = s.nL;
    }
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = tags_[i];
    o->F012 = f012_;
    o->Modified = modified_;
  }

 private:
  struct Face {
    int f01, f12, f20, tag, nL;
  };
  std::vector<Face> faces_;
  std::vector<int> tags_;
  unsigned char f012_, modified_;
};

struct Triangle {
  CVector p[3];
};

// The band beyond one side of an opposite pair: the dense side A is joined to
// the sparse side B moved onto the outer line.
struct Band {
  const std::vector<CVector>* A;
  const std::vector<CVector>* B;
  bool alongX;  // the z pair: x runs along the side
  bool far;     // beyond the far side
  float out;    // the outer line (z for the z pair, x for the x pair)

  CVector Outer(int k) const {
    CVector p = (*B)[k];
    (alongX ? p.z : p.x) = out;
    return p;
  }
  // Index in B matched with the end of dense segment h.
  int Match(int h) const {
    if (h == 0) return 0;
    CVector p = (*A)[h + 1];
    return Closest(B->data(), (int)B->size(), p, !alongX);
  }
  // Whether every index the band reads lies in the lists.
  bool Fits() const {
    const int na = (int)A->size(), nb = (int)B->size();
    if (na < 2 || nb < 1) return false;
    for (int h = 1; h < na - 1; ++h)
      if (Match(h) < 0) return false;
    return true;
  }
  // Triangles in emission order; see() is shown every dense and outer vertex
  // as it is used, dense first.
  template <class See>
  void Build(std::vector<Triangle>& out, See see) const {
    // The z band beyond the far side and the x band beyond the near side
    // take the other winding.
    const bool flip = alongX == far;
    auto emit = [&](const CVector& a, const CVector& b, const CVector& c) {
      out.push_back(flip ? Triangle{{a, c, b}} : Triangle{{a, b, c}});
    };
    const int na = (int)A->size(), nb = (int)B->size();
    int prev = -1;
    for (int h = 0; h + 1 < na; ++h) {
      const int e = prev < 0 ? 0 : Match(h);
      const CVector &a0 = (*A)[h], &a1 = (*A)[h + 1];
      const CVector be = Outer(e);
      see(a0, false), see(a1, false), see(be, true);
      emit(a0, be, a1);
      if (prev >= 0)
        for (int k = prev; k < e; ++k) {
          const CVector bk = Outer(k), bk1 = Outer(k + 1);
          see(bk, true), see(bk1, true);
          emit(a0, bk, bk1);
        }
      prev = e;
    }
    for (int k = prev; k < nb - 1; ++k) {
      const CVector bk = Outer(k), bk1 = Outer(k + 1);
      see(bk, true), see(bk1, true);
      emit((*A)[na - 2], bk, bk1);
    }
  }
};

// The first entry with the strictly largest positive score.
struct Extreme {
  CVector p{};
  float best = 0;
  bool found = false;
  void See(const CVector& q, float score) {
    if (score > best) best = score, p = q, found = true;
  }
};

}  // namespace

int FER_closestX(CVector* table, int count, CVector& p) { return Closest(table, count, p, false); }

int FER_closestZ(CVector* table, int count, CVector& p) { return Closest(table, count, p, true); }

void sortVX(CVector* table, int count) { ExchangeSort(table, count, false); }

void sortVZ(CVector* table, int count) { ExchangeSort(table, count, true); }

bool IntersectObjectApprox(CObject3D* obj, CVector& a, CVector& b) {
  if (!obj || obj->nFaces <= 0 || !obj->Faces || !obj->Vertices) return false;
  for (int i = 0; i < obj->nFaces; ++i) {
    // A copy whose corner pointers follow its indices, whatever SetFaces last saw.
    CFace f = obj->Faces[i];
    if (!FaceCornersValid(*obj, f)) continue;
    f.v[0] = obj->Vertices + f.v0, f.v[1] = obj->Vertices + f.v1, f.v[2] = obj->Vertices + f.v2;
    if (obj->IntersectFaceApprox(a, b, &f)) return true;
  }
  return false;
}

void StartMeasureTime() { MeasureStartTime = NowSeconds(); }

float EndMeasureTime() { return (float)(NowSeconds() - MeasureStartTime); }

void FlattenEdgesRaccordable(CObject3D* obj, int invert, int check) {
  if (!Usable(obj)) return;
  CVertex* V = obj->Vertices;
  const int nv = obj->nVertices, nf = obj->nFaces;

  CVector mn, mx;
  Box(obj, mn, mx);
  // The probes test Calc positions: the tile in its own frame.
  for (int i = 0; i < nv; ++i) V[i].Calc = V[i].Stok, V[i].NormCalc = V[i].Norm;
  for (int i = 0; i < nf; ++i) obj->Faces[i].NormCalc = obj->Faces[i].Norm;
  if (nf == 0 || !CoversItsBox(obj, mn, mx)) {
    ModellingMessage(kNotAGrid);
    return;
  }

  const Restore before(obj);
  obj->SetF012Near();

  // First pass: the border centre.
  for (int i = 0; i < nv; ++i) V[i].tag = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const int ends[3][2] = {{f.v0, f.v1}, {f.v1, f.v2}, {f.v2, f.v0}};
    const int across[3] = {f.f01, f.f12, f.f20};
    for (int e = 0; e < 3; ++e) {
      if (across[e] >= 0) continue;
      CVertex &a = V[ends[e][0]], &b = V[ends[e][1]];
      if (check && !CheckFaceEdge(obj, a.Stok, b.Stok, i)) continue;
      a.tag = b.tag = 1;
    }
  }
  int nb = 0;
  double sumX = 0, sumZ = 0;
  for (int i = 0; i < nv; ++i)
    if (V[i].tag) ++nb, sumX += V[i].Stok.x, sumZ += V[i].Stok.z;
  if (nb == 0) {
    ModellingMessage("nb==0");
    return;
  }
  const float cx = (float)(sumX / nb), cz = (float)(sumZ / nb);

  // Second pass: the side bits, 1 near z, 2 far z, 4 far x, 8 near x.
  for (int i = 0; i < nv; ++i) V[i].tag = 0;
  double edgeSum = 0;
  int nd = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const int ends[3][2] = {{f.v0, f.v1}, {f.v1, f.v2}, {f.v2, f.v0}};
    const int across[3] = {f.f01, f.f12, f.f20};
    for (int e = 0; e < 3; ++e) {
      if (across[e] >= 0) continue;
      CVertex &a = V[ends[e][0]], &b = V[ends[e][1]];
      if (!CheckFaceEdge(obj, a.Stok, b.Stok, i)) continue;
      const CVector& s = a.Stok;
      const CVector d = b.Stok - s;
      edgeSum += d.Norme();
      ++nd;
      int bit = 0;
      if (f_abs(d.x) > f_abs(d.z)) {
        if (s.z < cz) bit = 1;
        else if (s.z > cz) bit = 2;
      } else if (f_abs(d.z) > f_abs(d.x)) {
        if (s.x < cx) bit = 8;
        else if (s.x > cx) bit = 4;
      }
      a.tag |= bit;
      b.tag |= bit;
    }
  }
  if (nd == 0) {
    ModellingMessage("nd==0");
    return;
  }

  // Side lines; a side without vertices has none, and the tile is refused.
  double sum[4] = {0, 0, 0, 0};
  int count[4] = {0, 0, 0, 0};
  const int bits[4] = {1, 2, 4, 8};
  for (int i = 0; i < nv; ++i)
    for (int s = 0; s < 4; ++s)
      if (V[i].tag & bits[s]) sum[s] += s < 2 ? V[i].Stok.z : V[i].Stok.x, ++count[s];
  if (!count[0] || !count[1] || !count[2] || !count[3]) {
    before.Apply(obj);
    ModellingMessage(kNotAGrid);
    return;
  }
  const float zLow = (float)(sum[0] / count[0]), zHigh = (float)(sum[1] / count[1]);
  const float xHigh = (float)(sum[2] / count[2]), xLow = (float)(sum[3] / count[3]);

  // The side lists as the snap will leave them, gathered before anything
  // moves, so that a tile whose band would read outside them stays as it is.
  std::vector<CVector> nearZ, farZ, farX, nearX;
  // A corner's entry in a z list still has its old x.
  for (int i = 0; i < nv; ++i) {
    const int tag = V[i].tag;
    CVector p = V[i].Stok;
    if (tag & 1) p.z = zLow, nearZ.push_back(p);
    if (tag & 2) p.z = zHigh, farZ.push_back(p);
    if (tag & 4) p.x = xHigh, farX.push_back(p);
    if (tag & 8) p.x = xLow, nearX.push_back(p);
  }
  sortVX(nearZ.data(), (int)nearZ.size());
  sortVX(farZ.data(), (int)farZ.size());
  sortVZ(farX.data(), (int)farX.size());
  sortVZ(nearX.data(), (int)nearX.size());

  const float E = (float)(edgeSum / nd);
  Band zBand, xBand;
  if (nearZ.size() < farZ.size())
    zBand = {&farZ, &nearZ, true, true, zHigh + E};
  else
    zBand = {&nearZ, &farZ, true, false, zLow - E};
  if (nearX.size() < farX.size())
    xBand = {&farX, &nearX, false, true, xHigh + E};
  else
    xBand = {&nearX, &farX, false, false, xLow - E};
  // Two triangles a list entry bound the band; its vertices must fit the tile's count.
  const double bandVertices = 3.0 * (2.0 * (nearZ.size() + farZ.size() + farX.size() + nearX.size()) + 2);
  if (!zBand.Fits() || !xBand.Fits() || (double)nv + bandVertices > INT_MAX || (double)nf + bandVertices > INT_MAX) {
    before.Apply(obj);
    ModellingMessage(kNotAGrid);
    return;
  }

  for (int i = 0; i < nv; ++i) {
    const int tag = V[i].tag;
    CVector& p = V[i].Stok;
    if (tag & 1) p.z = zLow;
    if (tag & 2) p.z = zHigh;
    if (tag & 4) p.x = xHigh;
    if (tag & 8) p.x = xLow;
  }

  const float xOut = xBand.out, zOut = zBand.out;
  std::vector<Triangle> tris;
  Extreme Zd, Zo, Xo;
  zBand.Build(tris, [&](const CVector& p, bool outer) { (outer ? Zo : Zd).See(p, (p.x - cx) * (xOut - cx)); });
  xBand.Build(tris, [&](const CVector& p, bool outer) {
    if (outer) Xo.See(p, (p.z - cz) * (zOut - cz));
  });
  // The corner patch; its height is that of the existing corner diagonally
  // opposite. Without a candidate on the corner's side it is left out.
  if (Zd.found && Zo.found && Xo.found) {
    const std::vector<CVector>& xs = *xBand.B;
    const float h = zOut > cz ? xs.front().y : xs.back().y;
    tris.push_back({{Zd.p, Xo.p, Zo.p}});
    tris.push_back({{Zo.p, Xo.p, CVector{xOut, h, zOut}}});
    // The patch faces the way the strips do, whichever sides the bands lie on.
    auto up = [](const Triangle& t) {
      const CVector a = t.p[1] - t.p[0], b = t.p[2] - t.p[0];
      return a.z * b.x - a.x * b.z;
    };
    const float strips = up(tris.front());
    for (size_t k = tris.size() - 2; k < tris.size(); ++k)
      if (up(tris[k]) * strips < 0) std::swap(tris[k].p[1], tris[k].p[2]);
  }

  CObject3D* band = new CObject3D;
  const int nt = (int)tris.size();
  band->Init(3 * nt, nt);
  const short texture = obj->Faces[0].nT;
  for (int t = 0; t < nt; ++t) {
    for (int c = 0; c < 3; ++c) {
      CVertex& v = band->Vertices[3 * t + c];
      v.Stok = tris[t].p[c];
      v.tag = v.tag2 = 0;
    }
    CFace& f = band->Faces[t];
    f.Init(3 * t, 3 * t + 1, 3 * t + 2);
    f.nT = texture;
    f.ref = 0;
    f.tag = 0;
    f.tag2 = 0;
  }
  band->SetFaces();
  band->CalculateNormals(-1);
  if (invert) band->InverseOrientation();
  obj->Add(band);
  obj->Modified = 1;
  DeleteObject(band);
}

void BordersDetectLow(CObject3D* obj, float sign, int keepEdges) {
  (void)sign;
  if (!Usable(obj)) return;
  CVertex* V = obj->Vertices;
  const int nv = obj->nVertices, nf = obj->nFaces;

  float L = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const CVector &p0 = V[f.v0].Stok, &p1 = V[f.v1].Stok, &p2 = V[f.v2].Stok;
    const float lengths[3] = {(p1 - p0).Norme(), (p2 - p0).Norme(), (p2 - p1).Norme()};
    for (float l : lengths)
      if (l > L) L = l;
  }

  CVector mn, mx;
  Box(obj, mn, mx);
  // Two vertical planes along the diagonals split the rectangle into the
  // quadrants facing each side.
  const float cx = (mn.x + mx.x) / 2, cz = (mn.z + mx.z) / 2;
  CVector n1{mx.x - mn.x, 0, mx.z - mn.z}, n2{mx.x - mn.x, 0, mn.z - mx.z};
  n1.Normalise();
  n2.Normalise();
  const float o1 = -(n1.x * cx + n1.z * cz), o2 = -(n2.x * cx + n2.z * cz);

  obj->SetF012Near();
  for (int i = 0; i < nv; ++i) V[i].tag2 = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const int ends[3][2] = {{f.v0, f.v1}, {f.v1, f.v2}, {f.v2, f.v0}};
    const int across[3] = {f.f01, f.f12, f.f20};
    int open = 0;
    for (int e = 0; e < 3; ++e) {
      if (across[e] >= 0) continue;
      V[ends[e][0]].tag2 = V[ends[e][1]].tag2 = 1;
      ++open;
    }
    if (open == 1) V[f.v0].tag2 = V[f.v1].tag2 = V[f.v2].tag2 = 1;
  }

  auto nearSide = [&](const CVector& p, float t) {
    return p.x < mn.x + t || p.x > mx.x - t || p.z < mn.z + t || p.z > mx.z - t;
  };
  for (int i = 0; i < nv; ++i)
    if (V[i].tag2) V[i].tag2 = nearSide(V[i].Stok, L / 4) ? 1 : 0;
  for (int i = 0; i < nv; ++i)
    if (nearSide(V[i].Stok, L / 8)) V[i].tag2 = 1;

  if (keepEdges == 0)
    for (int i = 0; i < nv; ++i) {
      if (!V[i].tag2) continue;
      CVector& p = V[i].Stok;
      const float d1 = n1.x * p.x + n1.z * p.z + o1, d2 = n2.x * p.x + n2.z * p.z + o2;
      if (d1 > 0 && d2 > 0) p.x = mx.x;
      else if (d1 <= 0 && d2 <= 0) p.x = mn.x;
      else if (d1 > 0) p.z = mx.z;
      else p.z = mn.z;
    }

  // The side lists, taken on the rectangle as it now is.
  Box(obj, mn, mx);
  std::vector<CVector> W, Ea, S, N;
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    V[i].tag2 = 0;
    if (p.x < mn.x + SMALLF) W.push_back(p), V[i].tag2 = 1;
    if (p.x > mx.x - SMALLF) Ea.push_back(p), V[i].tag2 = 1;
    if (p.z < mn.z + SMALLF) S.push_back(p), V[i].tag2 = 1;
    if (p.z > mx.z - SMALLF) N.push_back(p), V[i].tag2 = 1;
  }
  sortVZ(W.data(), (int)W.size());
  sortVZ(Ea.data(), (int)Ea.size());
  sortVX(S.data(), (int)S.size());
  sortVX(N.data(), (int)N.size());

  // Corners, in the order A, B, D, C, with one common height.
  const float G = L / 4;
  const float corners[4][2] = {{mn.x, mn.z}, {mx.x, mn.z}, {mn.x, mx.z}, {mx.x, mx.z}};
  auto within = [&](const CVector& p, int c) {
    const float dx = p.x - corners[c][0], dz = p.z - corners[c][1];
    return sqrtf(dx * dx + dz * dz) < G;
  };
  float heights = 0;
  int pairs = 0;
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < nv; ++i)
      if (within(V[i].Stok, c)) heights += V[i].Stok.y, ++pairs;
  if (pairs > 0) {
    const float h = heights / pairs;
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < nv; ++i)
        if (within(V[i].Stok, c)) V[i].Stok = CVector{corners[c][0], h, corners[c][1]}, V[i].tag2 = 0;
  }

  // The minimum sides take the nearest vertex of the opposite side; half-way
  // between two, the later one.
  auto opposite = [](CVector p, std::vector<CVector>& list, bool z) {
    const int n = (int)list.size();
    int k = z ? indexTabSupZ(p, list.data(), n) : indexTabSupX(p, list.data(), n);
    if (k >= 0 && k + 1 < n) {
      const float d = z ? fabsf(list[k].z - p.z) : fabsf(list[k].x - p.x);
      const float next = z ? fabsf(list[k + 1].z - p.z) : fabsf(list[k + 1].x - p.x);
      if (next == d) ++k;
    }
    return k;
  };
  for (int i = 0; i < nv; ++i) {
    if (!V[i].tag2) continue;
    const CVector p = V[i].Stok;
    if (p.x < mn.x + SMALLF) {
      const int k = opposite(p, Ea, true);
      if (k >= 0) V[i].Stok.y = Ea[k].y, V[i].Stok.z = Ea[k].z;
    }
    if (p.z < mn.z + SMALLF) {
      const int k = opposite(p, N, false);
      if (k >= 0) V[i].Stok.y = N[k].y, V[i].Stok.x = N[k].x;
    }
  }

  obj->Modified = 1;
  for (int i = 0; i < nf; ++i) obj->Faces[i].tag2 = 0;
}

void BordersDetect(CObject3D* obj, float sign, int keepEdges) {
  for (int pass = 0; pass < 8; ++pass) BordersDetectLow(obj, sign, keepEdges);
}
