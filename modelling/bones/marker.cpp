// The marker probe: the marker sphere placed as an ellipsoid about a point,
// each of its faces tested against the boxes of the mesh faces in the height
// band (found through a box tree), the touching faces gathered into openings.
#include "modelling/bones/marker.h"

#include <vector>

#include "mesh/object/object3d.h"

namespace {

void MarkerGrow(CVector& mn, CVector& mx, const CVector& p) {
  if (p.x < mn.x) mn.x = p.x;
  if (p.y < mn.y) mn.y = p.y;
  if (p.z < mn.z) mn.z = p.z;
  if (p.x > mx.x) mx.x = p.x;
  if (p.y > mx.y) mx.y = p.y;
  if (p.z > mx.z) mx.z = p.z;
}

void MarkerStart(CVector& mn, CVector& mx) {
  mn.Init(10000, 10000, 10000);
  mx.Init(-10000, -10000, -10000);
}

float MarkerVolume(const CVector& mn, const CVector& mx) {
  return (mx.x - mn.x) * (mx.y - mn.y) * (mx.z - mn.z);
}

bool MarkerMarksFit(const CObject3D* marker, const CObject3D* mesh, const MarkerMarks& m) {
  if (!marker || !mesh || marker->nFaces < 0 || mesh->nFaces < 0 || marker->nFaces > 65535) return false;
  const size_t nf = (size_t)mesh->nFaces;
  return m.Connected.size() == nf && m.BoxMin.size() == nf && m.BoxMax.size() == nf &&
         AllFaceCornersValid(*marker) && AllFaceCornersValid(*mesh);
}

}  // namespace

void MarkerBox(CFace* face, CVector& min, CVector& max) {
  MarkerStart(min, max);
  for (int k = 0; k < 3; ++k)
    if (face->v[k]) MarkerGrow(min, max, face->v[k]->Calc);
}

void MarkerBoxObj(CFace* face, CVector& min, CVector& max) {
  MarkerStart(min, max);
  for (int k = 0; k < 3; ++k)
    if (face->v[k]) MarkerGrow(min, max, face->v[k]->Stok);
}

void MarkerMarks::Prepare(CObject3D* mesh) {
  const int nf = mesh && mesh->nFaces > 0 ? mesh->nFaces : 0;
  Connected.assign(nf, 1);
  BoxMin.resize(nf);
  BoxMax.resize(nf);
  const bool valid = mesh && AllFaceCornersValid(*mesh);
  for (int i = 0; i < nf; ++i) {
    MarkerStart(BoxMin[i], BoxMax[i]);
    if (!valid) continue;
    const CFace& f = mesh->Faces[i];
    MarkerGrow(BoxMin[i], BoxMax[i], mesh->Vertices[f.v0].Stok);
    MarkerGrow(BoxMin[i], BoxMax[i], mesh->Vertices[f.v1].Stok);
    MarkerGrow(BoxMin[i], BoxMax[i], mesh->Vertices[f.v2].Stok);
  }
  Band.assign(nf, 0);
  Hit.assign(nf, 0);
  HitFlag.clear();
  GroupMark.clear();
  TreeBuilt = false;
}

CVector IntersectMarkerFaces(CVector point, CVector, float radius, CObject3D* marker, CObject3D* mesh,
                             MarkerMarks& marks) {
  if (!MarkerMarksFit(marker, mesh, marks)) return point;
  const int nf = mesh->nFaces, nm = marker->nFaces;
  marks.Band.assign(nf, 0);
  marks.Hit.assign(nf, 0);
  marks.HitFlag.assign(nm, 0);
  marks.GroupMark.resize(nm);

  for (int i = 0; i < marker->nVertices; ++i) {
    CVertex& v = marker->Vertices[i];
    v.Calc.Init(v.Stok.x * radius * KF_IMF + point.x, v.Stok.y * radius + point.y,
                v.Stok.z * radius * KF_IMF + point.z);
  }
  for (int i = 0; i < mesh->nVertices; ++i) mesh->Vertices[i].Calc = mesh->Vertices[i].Stok;

  const float top = point.y + 1.2f * radius, bottom = point.y - 1.2f * radius;
  for (int i = 0; i < nf; ++i)
    if (marks.Connected[i]) marks.Band[i] = !(marks.BoxMin[i].y > top || marks.BoxMax[i].y < bottom);

  if (!marks.TreeBuilt) {
    std::vector<CBox> boxes(nf);
    for (int i = 0; i < nf; ++i) {
      const CVector &lo = marks.BoxMin[i], &hi = marks.BoxMax[i];
      boxes[i] = CBox{{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
    }
    marks.Tree.Build(std::move(boxes));
    marks.TreeBuilt = true;
  }

  // Every marker face starts from cleared mesh tags: after the first clear only
  // the faces the previous marker face tagged carry a tag.
  if (nm > 0)
    for (int i = 0; i < nf; ++i) mesh->Faces[i].tag = 0;
  std::vector<int> tagged;
  CVector sum{0, 0, 0};
  int count = 0;
  for (int i = 0; i < nm; ++i) {
    const CFace& mf = marker->Faces[i];
    CVector bmin, bmax;
    MarkerStart(bmin, bmax);
    MarkerGrow(bmin, bmax, marker->Vertices[mf.v0].Calc);
    MarkerGrow(bmin, bmax, marker->Vertices[mf.v1].Calc);
    MarkerGrow(bmin, bmax, marker->Vertices[mf.v2].Calc);
    for (int f : tagged) mesh->Faces[f].tag = 0;
    tagged.clear();
    const float lo[3] = {bmin.x, bmin.y, bmin.z}, hi[3] = {bmax.x, bmax.y, bmax.z};
    marks.Tree.Query(lo, hi, [&](int f) {
      if (marks.Connected[f] && marks.Band[f]) tagged.push_back(f);
    });
    if (tagged.empty()) continue;
    CVector hmin, hmax;
    MarkerStart(hmin, hmax);
    for (int f : tagged) {
      mesh->Faces[f].tag = 1;
      MarkerGrow(hmin, hmax, marks.BoxMin[f]);
      MarkerGrow(hmin, hmax, marks.BoxMax[f]);
    }
    sum += (hmin + hmax) * 0.5f;
    ++count;
    if (MarkerVolume(bmin, bmax) < 4.0f * MarkerVolume(hmin, hmax)) {
      for (int f : tagged) marks.Hit[f] = (unsigned short)(i + 1);
      marks.HitFlag[i] = 1;
    }
  }
  if (!count) return point;
  sum /= (float)count;
  return sum;
}

CVector IntersectMarkerFacesRelax(CVector point, CVector direction, float radius, CObject3D* marker,
                                  CObject3D* mesh, MarkerMarks& marks) {
  CVector c = IntersectMarkerFaces(point, direction, radius, marker, mesh, marks);
  float step = (point - c).Norme();
  point = c;
  if (step < 0.1f * radius) return point;
  for (int probes = 1; probes < MARKER_MAX_RELAX_STEPS; ++probes) {
    c = IntersectMarkerFaces(point, direction, radius, marker, mesh, marks);
    const float s = (point - c).Norme();
    point = c;
    if (s < 0.1f * radius || s > step) break;
    step = s;
  }
  return point;
}

int GetSelectedGroupNodes(CObject3D* marker, CObject3D* mesh, CVector* centres, float* sizes, MarkerMarks& marks) {
  if (!centres || !sizes || !MarkerMarksFit(marker, mesh, marks)) return 0;
  const int nf = mesh->nFaces, nm = marker->nFaces;
  if (marks.HitFlag.size() != (size_t)nm || marks.Hit.size() != (size_t)nf) return 0;
  marks.GroupMark = marks.HitFlag;
  for (int i = 0; i < nf; ++i) mesh->Faces[i].tag = 0;

  // The mesh faces of each hit mark, in face order.
  std::vector<int> first(nm + 2, 0), byHit(nf);
  for (int i = 0; i < nf; ++i)
    if (marks.Hit[i] && marks.Hit[i] <= nm) ++first[marks.Hit[i] + 1];
  for (int h = 0; h <= nm; ++h) first[h + 1] += first[h];
  {
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int i = 0; i < nf; ++i)
      if (marks.Hit[i] && marks.Hit[i] <= nm) byHit[next[marks.Hit[i]]++] = i;
  }

  int k = 0;
  int cursor = 0;
  std::vector<int> members;
  for (;;) {
    while (cursor < nm && !marks.GroupMark[cursor]) ++cursor;
    if (cursor >= nm) break;
    for (int i = 0; i < nm; ++i) marker->Faces[i].tag = 0;
    TagCloseToCloseFaces2(marker, cursor, 1, marks.GroupMark.data());
    ++k;
    const bool kept = k <= MARKER_MAX_OPENINGS;  // later openings are dropped
    CVector bmin, bmax, sum{0, 0, 0};
    MarkerStart(bmin, bmax);
    int count = 0;
    for (int j = cursor; j < nm; ++j) {
      CFace& mf = marker->Faces[j];
      if (mf.tag != 1) continue;
      mf.tag = 0;
      marks.GroupMark[j] = 0;
      MarkerGrow(bmin, bmax, marker->Vertices[mf.v0].Stok);
      MarkerGrow(bmin, bmax, marker->Vertices[mf.v1].Stok);
      MarkerGrow(bmin, bmax, marker->Vertices[mf.v2].Stok);
      if (!kept) continue;
      for (int a = first[j + 1]; a < first[j + 2]; ++a) {
        CFace& f = mesh->Faces[byHit[a]];
        f.tag = k;
        CVector c = mesh->Vertices[f.v0].Stok + mesh->Vertices[f.v1].Stok + mesh->Vertices[f.v2].Stok;
        c /= 3.0f;
        sum += c;
        ++count;
      }
    }
    if (!kept) continue;
    if (count) sum /= (float)count;
    centres[k - 1] = sum;
    sizes[k - 1] = (bmax - bmin).Norme();
  }
  return k < MARKER_MAX_OPENINGS ? k : MARKER_MAX_OPENINGS;
}

void TagCloseToCloseFaces2(CObject3D* obj, int face, int tag, const unsigned short* groupMark) {
  if (!obj || !obj->Faces || !groupMark || face < 0 || face >= obj->nFaces || tag == 0) return;
  if (obj->Faces[face].tag != 0 || !groupMark[face]) return;
  obj->Faces[face].tag = tag;
  std::vector<int> stack(1, face);
  while (!stack.empty()) {
    const CFace& f = obj->Faces[stack.back()];
    stack.pop_back();
    for (int n : {f.f01, f.f12, f.f20}) {
      if (n < 0 || n >= obj->nFaces || obj->Faces[n].tag != 0 || !groupMark[n]) continue;
      obj->Faces[n].tag = tag;
      stack.push_back(n);
    }
  }
}
