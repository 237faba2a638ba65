// Plane splits on the volume tree booleans.
#include "modelling/cut/planesplit.h"

#include <math.h>
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF3
#include "mesh/booleans/boolean.h"
#include "mesh/booleans/workers.h"  // Required for: CWorkerScope, RunTasks()
#include "mesh/object/object3d.h"
#include "modelling/cut/boolcut.h"  // Required for: PrismUnder()
#include "modelling/weld/postbool.h"  // Required for: OptimizeCP()

int SplitObjectDown = 0;

namespace {

enum { NO_ENV_TEXTURE = 448 };

// What a cut reads of the settings, once per call: workers may run it at once.
struct SplitSettings {
  bool down;
  float smallf, smallf3, weldFactor;
};

SplitSettings ReadSettings() { return {SplitObjectDown != 0, SMALLF, SMALLF3, COEF_MUL_OPTIMIZEFROM_LOCAL}; }

// The input in its placed space, normalised into the unit box about the box
// centre; an axis without extent is only moved.
struct WorkingCopy {
  CObject3D* obj = nullptr;
  CVector centre, size;  // size: the divisor per axis, 1 where the extent is 0

  explicit WorkingCopy(CObject3D* input) {
    obj = input->Duplicate2();
    BakePlacement(obj);
    CVector lo, hi;
    Box(obj, lo, hi);
    centre = (hi + lo) * 0.5f;
    const CVector s = hi - lo;
    size = CVector{s.x > 0 ? s.x : 1, s.y > 0 ? s.y : 1, s.z > 0 ? s.z : 1};
    for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok = ToUnit(obj->Vertices[i].Stok);
  }
  ~WorkingCopy() { Release(); }
  void Release() {
    if (obj) DeleteObject(obj);
    obj = nullptr;
  }
  CVector ToUnit(const CVector& p) const {
    return CVector{(p.x - centre.x) / size.x, (p.y - centre.y) / size.y, (p.z - centre.z) / size.z};
  }
  CVector FromUnit(const CVector& p) const {
    return CVector{p.x * size.x + centre.x, p.y * size.y + centre.y, p.z * size.z + centre.z};
  }
};

// The attributes every cap face takes from the working copy, whose face tags
// are cleared on the way.
struct CapFaces {
  short nT = 0, nT2 = 0;
  unsigned char ref = 0;
  int nL = 1;
};

CapFaces CapAttributes(CObject3D* o) {
  CapFaces c;
  int largest = -1;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag = 0;
    c.nT = f.nT;
    c.ref = f.ref;
    if (f.nT2 < NO_ENV_TEXTURE) c.nT2 = f.nT2;
    if (f.nL > largest) largest = f.nL;
  }
  c.nL = largest + 1 > 1 ? largest + 1 : 1;
  return c;
}

// The cutting triangle of circumradius r lying in the plane through the origin
// with the given unit normal, moved to p.
CObject3D* CuttingTriangle(float r, const CVector& n, const CVector& p, const CapFaces& cap) {
  CObject3D* t = new CObject3D;
  t->EquiTriangle(r);
  CMatrix M3;
  M3.Id();
  M3.Orientation_y(CVector{0, 0, 0}, n);
  CMatrix moved = M3;
  moved.Translation(p);
  t->Apply(moved, M3);
  for (int i = 0; i < t->nFaces; ++i) {
    CFace& f = t->Faces[i];
    f.nT = cap.nT;
    f.ref = cap.ref;
    f.nT2 = cap.nT2;
    f.nL = cap.nL;
  }
  t->Coo.Init(0, 0, 0);
  t->Rot.Init(0, 0, 0);
  return t;
}

bool Unit(CVector& n) {
  const float l = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(l > 0) || !isfinite(l)) return false;
  n = n * (1.0f / l);
  return true;
}

enum FinishKind { CENTRED, CENTRED_NAMED, IN_PLACE };

// The widest gap closed along a cut, in welds.
const float kGapWelds = 10.0f;

// The fewest faces of an object whose two sides merge on two threads.
const int kSharedFaces = 8192;

// Brings a merged piece back to the input's space and closes it. With a plate
// (in the input's space), the piece is one side alone, capped from its own cut
// edges in the plate's plane: false, with the piece in the input's space but
// not finished, where that cap cannot be built.
bool Finish(CObject3D* piece, const WorkingCopy& w, const CObject3D* input, FinishKind kind, float smallf,
            const CObject3D* plate) {
  CMatrix M4;
  M4.Id();
  M4.RotationDegre(piece->Rot);
  M4.Translation(piece->Coo);
  for (int i = 0; i < piece->nVertices; ++i) {
    CVertex& v = piece->Vertices[i];
    v.Calc = v.Stok * M4;
    v.Stok = w.FromUnit(v.Calc);
    v.tag = 0;
  }
  int left = 1;
  if (plate && !CapCut(piece, plate, smallf, kGapWelds * smallf, &left)) return false;
  // The crossing points of two booleans (a side and the boolean cap), or of
  // one boolean and the input's welds, may lie a few roundings apart.
  if (left) CloseGaps(piece, smallf, kGapWelds * smallf);
  piece->Env = input->Env;
  piece->Rot = input->Rot;
  if (kind == IN_PLACE) {
    piece->Coo.Init(0, 0, 0);
  } else {
    CVector g{0, 0, 0};
    for (int i = 0; i < piece->nVertices; ++i) g = g + piece->Vertices[i].Stok;
    if (piece->nVertices > 0) g = g * (1.0f / piece->nVertices);
    for (int i = 0; i < piece->nVertices; ++i) piece->Vertices[i].Stok = piece->Vertices[i].Stok - g;
    piece->Coo = g;
  }
  if (kind != CENTRED) memcpy(piece->Name, input->Name, OBJECT_NAME_SIZE);
  piece->Modified = 1;
  return true;
}

// Joins the cap (turned over for the second piece; none where the side was
// not cut) with one side, merges and finishes it into *out; a merge without
// faces leaves *out alone.
void MakePiece(CObject3D* cap, CObject3D* side, bool turned, bool fine, float smallf, const WorkingCopy& w,
               const CObject3D* input, FinishKind kind, CObject3D** out) {
  CObject3D* joined = !cap ? side->Duplicate2()
                      : side ? (turned ? AddObjsI(cap, side) : AddObjs(cap, side))
                             : cap->Duplicate2();
  CObject3D* merged = fine ? OptimizeCPX(joined) : OptimizeCP(joined);
  if (merged && merged->nFaces >= 1) {
    Finish(merged, w, input, kind, smallf, nullptr);
    *out = merged;
  } else if (merged) {
    DeleteObject(merged);
  }
  DeleteObject(joined);
}

// Merges one side and caps it from its own cut edges in the plate's plane,
// then finishes it into *out. False, leaving *out alone, where that cap cannot
// be built.
bool CapPiece(CObject3D* side, const CObject3D* plate, bool fine, float smallf, const WorkingCopy& w,
              const CObject3D* input, FinishKind kind, CObject3D** out) {
  if (!side || side->nFaces <= 0) return false;
  CObject3D* merged = fine ? OptimizeCPX(side) : OptimizeCP(side);
  if (!merged) return false;
  if (merged->nFaces < 1 || !Finish(merged, w, input, kind, smallf, plate)) {
    DeleteObject(merged);
    return false;
  }
  *out = merged;
  return true;
}

CObject3D* Join(CObject3D* a, CObject3D* b, bool turnA) {
  if (!a || !b || !AllFaceCornersValid(*a) || !AllFaceCornersValid(*b)) return nullptr;
  CObject3D* r = new CObject3D;
  r->Init(a->nVertices + b->nVertices, a->nFaces + b->nFaces);
  for (int part = 0; part < 2; ++part) {
    CObject3D* o = part ? b : a;
    const int vBase = part ? a->nVertices : 0, fBase = part ? a->nFaces : 0;
    for (int i = 0; i < o->nVertices; ++i) {
      CVertex& d = r->Vertices[vBase + i];
      d.Stok = o->Vertices[i].Stok;
      d.Norm = o->Vertices[i].Norm;
      d.Map = o->Vertices[i].Map;
    }
    const bool turn = part == 0 && turnA;
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& s = o->Faces[i];
      CFace& d = r->Faces[fBase + i];
      d.v0 = s.v0 + vBase;
      d.v1 = (turn ? s.v2 : s.v1) + vBase;
      d.v2 = (turn ? s.v1 : s.v2) + vBase;
      d.Norm = turn ? s.Norm * -1.0f : s.Norm;
      d.nT = s.nT;
      d.nT2 = s.nT2;
      d.nL = s.nL;
      d.tag = s.tag;
      d.ref = s.ref;
    }
  }
  r->SetFaces();
  return r;
}

enum SplitForm { BY_FACE, BY_POINT, BY_POINT_TEST };

// The cut shared by the three forms, from the plane (unit normal n through p,
// normalised space) on.
bool Cut(CObject3D* obj, WorkingCopy& w, SplitForm form, const CVector& n, const CVector& p,
         const SplitSettings& set, CObject3D** out1, CObject3D** out2) {
  // The plate that stands in for the plane must reach the point: a point too
  // far for that (or not a number) gives a plane that misses.
  const float reach = 2.02f * (sqrtf(p.x * p.x + p.y * p.y + p.z * p.z) + 0.866f) + 0.1f;
  if (!isfinite(reach)) {
    w.Release();
    *out1 = obj->Duplicate2();
    *out2 = nullptr;
    return true;
  }
  const CapFaces attributes = CapAttributes(w.obj);
  CObject3D* triangle = CuttingTriangle(form == BY_POINT_TEST ? 3.464f : 1.732f, n, p, attributes);
  if (form == BY_FACE && set.down)
    for (int i = 0; i < w.obj->nVertices; ++i) w.obj->Vertices[i].Stok.y += 0.2f;
  CBSPVolumic bsp;
  bsp.GroupCoplanar = 0;
  bsp.SplitBias = 1.0f;
  const bool test = form == BY_POINT_TEST;
  // The part of the triangle inside the object: the cap where a side cannot
  // be capped from its own cut edges, and the test of the sculpting form.
  CObject3D* cap = nullptr;
  auto boolCap = [&]() {
    if (!cap) {
      cap = Boolean(&bsp, triangle, w.obj, 1, 1.0f, test ? -set.smallf3 : -0.1f);
      bsp.Free();
    }
    return cap && cap->nFaces > 0;
  };
  auto missed = [&]() {
    if (cap) DeleteObject(cap);
    w.Release();
    *out1 = obj->Duplicate2();
    *out2 = nullptr;
    DeleteObject(triangle);
    return true;
  };
  bool covered = true;
  if (test && boolCap()) {
    for (CObject3D* o : {triangle, cap}) {
      for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
      for (int i = 0; i < o->nFaces; ++i) {
        const CFace& f = o->Faces[i];
        o->Vertices[f.v0].tag = o->Vertices[f.v1].tag = o->Vertices[f.v2].tag = 1;
      }
    }
    const float limit = set.smallf * set.smallf;
    for (int i = 0; i < triangle->nVertices && covered; ++i) {
      if (!triangle->Vertices[i].tag) continue;
      for (int j = 0; j < cap->nVertices && covered; ++j)
        if (cap->Vertices[j].tag && (cap->Vertices[j].Stok - triangle->Vertices[i].Stok).Norme2() < limit)
          covered = false;
    }
  }
  // The two sides by the plane: the inside test needs a closed volume, so a
  // prism under a triangle wide and deep enough to hold every part of the
  // object behind the plane stands in for the plane.
  CObject3D *inside = nullptr, *outside = nullptr;
  CObject3D* plate = CuttingTriangle(reach, n, p, attributes);
  CObject3D* behind = PrismUnder(plate, n, reach);
  DeleteObject(plate);
  if (form == BY_FACE) bsp.SplitBias = 0.0f;
  Boolean2Parts(&bsp, w.obj, behind, 1, 1.0f, test ? -set.smallf3 : 0.0f, &inside, &outside);
  DeleteObject(behind);
  bsp.SplitBias = 1.0f;
  bsp.Free();
  const FinishKind kind = form == BY_FACE ? CENTRED : form == BY_POINT ? CENTRED_NAMED : IN_PLACE;
  // A plane that meets no face may still pass between parts of the object:
  // each part goes to its side whole, with no cap.
  if (!inside && !outside) {
    std::vector<int> faces[2];
    for (int i = 0; i < w.obj->nFaces; ++i) {
      const CFace& f = w.obj->Faces[i];
      const CVertex* v = w.obj->Vertices;
      const CVector c = (v[f.v0].Stok + v[f.v1].Stok + v[f.v2].Stok) * (1.0f / 3);
      faces[n.dot(c - p) > 0].push_back(i);
    }
    if (!faces[0].empty() && !faces[1].empty()) {
      for (int k = 0; k < 2; ++k) {
        CObject3D* part = new CObject3D;
        if (AppendFacesOf(part, w.obj, faces[k].data(), int(faces[k].size())))
          MakePiece(nullptr, part, false, test, set.smallf, w, obj, kind, k ? out2 : out1);
        DeleteObject(part);
      }
      w.Release();
      DeleteObject(triangle);
      if (cap) DeleteObject(cap);
      return covered;
    }
  }
  // Each side capped from its own cut edges shares its points with its cap;
  // where that fails, the boolean cap stands in. The two sides merge and take
  // their caps side by side.
  CObject3D* placed = triangle->Duplicate2();
  for (int i = 0; i < placed->nVertices; ++i) placed->Vertices[i].Stok = w.FromUnit(placed->Vertices[i].Stok);
  CObject3D* sides[2] = {inside, outside};
  CObject3D* made[2] = {nullptr, nullptr};
  bool capped[2] = {false, false};
  {
    CWorkerScope workers(w.obj->nFaces >= kSharedFaces ? BooleanWorkers() : 1);
    RunTasks(2, SharedWorkers(), [&](int k) {
      capped[k] = CapPiece(sides[k], placed, test, set.smallf, w, obj, kind, &made[k]);
    });
  }
  DeleteObject(placed);
  if ((!capped[0] || !capped[1]) && !boolCap()) {
    for (CObject3D* o : {made[0], made[1], inside, outside})
      if (o) DeleteObject(o);
    return missed();
  }
  // The pieces go back to the input's space through the copy's box.
  w.Release();
  for (int k = 0; k < 2; ++k) {
    CObject3D** out = k ? out2 : out1;
    if (capped[k]) *out = made[k];
    else MakePiece(cap, sides[k], k == 1, test, set.smallf, w, obj, kind, out);
    if (sides[k]) DeleteObject(sides[k]);
  }
  if (cap) DeleteObject(cap);
  DeleteObject(triangle);
  return covered;
}

bool SplitByPoint(CObject3D* obj, CVector P, CVector N, float s, SplitForm form, CObject3D** out1,
                  CObject3D** out2) {
  if (!obj || !out1 || !out2) return true;
  if (!AllFaceCornersValid(*obj)) {
    *out1 = *out2 = nullptr;
    return true;
  }
  const SplitSettings set = ReadSettings();
  CVector n = N * s;
  if (!Unit(n)) {
    // Without a normal there is no plane: nothing is cut.
    *out1 = obj->Duplicate2();
    *out2 = nullptr;
    return true;
  }
  WorkingCopy w(obj);
  return Cut(obj, w, form, n, w.ToUnit(P), set, out1, out2);
}

// The plane's unit normal in the normalised copy: face nf's centre direction
// turned and times -s. False when there is none.
bool FaceNormal(const WorkingCopy& w, int nf, float s, float rx, float ry, float rz, CVector& n) {
  CMatrix M2;
  M2.Id();
  M2.RotationDegre(rx, ry, rz);
  const CFace& f = w.obj->Faces[nf];
  n = (w.obj->Vertices[f.v0].Stok + w.obj->Vertices[f.v1].Stok + w.obj->Vertices[f.v2].Stok) * (1.0f / 3);
  if (!Unit(n)) return false;
  n = (n * M2) * -s;
  return Unit(n);
}

}  // namespace

bool SplitObjectPlane(CObject3D* obj, int nf, float s, float rx, float ry, float rz, CVector* P, CVector* N) {
  if (!obj || !P || !N || nf < 0 || nf >= obj->nFaces || !AllFaceCornersValid(*obj)) return false;
  WorkingCopy w(obj);
  CVector n;
  if (w.obj->nVertices <= 0 || !FaceNormal(w, nf, s, rx, ry, rz, n)) return false;
  // n . ToUnit(x) = 0, in placed space.
  CVector m{n.x / w.size.x, n.y / w.size.y, n.z / w.size.z};
  if (!Unit(m)) return false;
  *P = w.centre;
  *N = m;
  return true;
}

void SplitObject(CObject3D* obj, int nf, float s, float rx, float ry, float rz, CObject3D** out1, CObject3D** out2) {
  if (!out1 || !out2) return;
  if (!obj || nf < 0 || nf >= obj->nFaces || !AllFaceCornersValid(*obj)) {
    *out1 = *out2 = nullptr;
    return;
  }
  const SplitSettings set = ReadSettings();
  WorkingCopy w(obj);
  if (w.obj->nFaces <= 0 || w.obj->nVertices <= 0) {
    *out1 = *out2 = nullptr;
    return;
  }
  CVector n;
  if (!FaceNormal(w, nf, s, rx, ry, rz, n)) {
    *out1 = obj->Duplicate2();
    *out2 = nullptr;
    return;
  }
  Cut(obj, w, BY_FACE, n, CVector{0, 0, 0}, set, out1, out2);
}

void SplitObjectPN(CObject3D* obj, CVector P, CVector N, float s, CObject3D** out1, CObject3D** out2) {
  SplitByPoint(obj, P, N, s, BY_POINT, out1, out2);
}

bool SplitObjectPNTest(CObject3D* obj, CVector P, CVector N, float s, CObject3D** out1, CObject3D** out2) {
  return SplitByPoint(obj, P, N, s, BY_POINT_TEST, out1, out2);
}

CObject3D* AddObjs(CObject3D* a, CObject3D* b) { return Join(a, b, false); }

CObject3D* AddObjsI(CObject3D* a, CObject3D* b) { return Join(a, b, true); }

CObject3D* OptimizeCPX(CObject3D* obj) { return OptimizeCP(obj, COEF_MUL_OPTIMIZEFROM_LOCAL); }
