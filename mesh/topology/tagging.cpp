// Flood fills that mark connected regions of faces (coplanar, smooth, same
// texture, same mapping, connected pieces) and the plane-wide coplanar marks.
#include <algorithm>  // Required for: std::sort(), std::lower_bound()
#include <vector>     // Required for: std::vector (fill stack, edge index)

#include "mesh/topology/tagging.h"

#include "mesh/object/object3d.h"
#include "mesh/topology/edge_index.h"

namespace {

// What a fill compares before it enters a face.
enum FillTest {
  kPlane,             // dot with the reference above minDot (or a short normal, when allowed)
  kSameTexture,       // same nT, and the dot test
  kSameTextureLight,  // same nT, nL and tag3, and the dot test
  kObjectGroup,       // tag equal to the group, and the dot test or coef below 0.01
  kAlways,            // connectivity only
  kMapping,           // same texture coordinates along the edge it was reached by
};

struct FillRule {
  FillTest test;
  bool markTag2;        // mark tag2 (short) instead of tag
  float minDot;
  bool shortNormals;    // a face whose squared normal length is below 0.01 joins
  bool fromReached;     // the reference is the face from which a face was reached
  bool linear;          // neighbours by linear search instead of the neighbour fields
  int group;            // kObjectGroup
  bool trackRange;      // widen TagMin / TagMax
  std::vector<int>* reached;  // when given, the faces marked, in the order marked
};

// A pending visit: the face, its reference, and the face and edge (0 for v0-v1,
// 1 for v1-v2, 2 for v2-v0) it was reached through (-1 for the start face).
struct Visit {
  int face;
  int ref;
  int from;
  int edge;
};

bool FaceInRange(const CObject3D& o, int f) { return f >= 0 && f < o.nFaces; }

int Corner(const CFace& f, int k) { return k == 0 ? f.v0 : (k == 1 ? f.v1 : f.v2); }

// The vertex of corner k of face f, or null when its index is outside the array.
const CVertex* CornerVertex(const CObject3D& o, const CFace& f, int k) {
  const int v = Corner(f, k);
  return o.Vertices && v >= 0 && v < o.nVertices ? &o.Vertices[v] : nullptr;
}

// A neighbour field, or -1 when it names no face of the object.
int Field(const CObject3D& o, int f) { return FaceInRange(o, f) ? f : -1; }

bool Marked(const CFace& f, const FillRule& rule) { return rule.markTag2 ? f.tag2 != 0 : f.tag != 0; }

bool Accept(CObject3D& o, const FillRule& rule, const Visit& at) {
  const CFace& c = o.Faces[at.face];
  switch (rule.test) {
    case kAlways:
      return true;
    case kMapping: {
      if (at.from < 0) return true;
      const CFace& from = o.Faces[at.from];
      const CVertex* p = CornerVertex(o, from, at.edge);
      const CVertex* q = CornerVertex(o, from, (at.edge + 1) % 3);
      if (!p || !q) return false;
      CVector2 a = p->Map, b = q->Map;
      return o.ChecFaceMapCoord(at.face, a, b);
    }
    default:
      break;
  }
  const CFace& r = o.Faces[at.ref];
  const bool aligned = r.Norm.dot(c.Norm) > rule.minDot;
  switch (rule.test) {
    case kPlane:
      return aligned || (rule.shortNormals && c.Norm.Norme2() < 0.01f);
    case kSameTexture:
      return c.nT == r.nT && aligned;
    case kSameTextureLight:
      return c.nT == r.nT && c.nL == r.nL && c.tag3 == r.tag3 && aligned;
    case kObjectGroup:
      return c.tag == rule.group && (aligned || c.coef < 0.01f);
    default:
      return false;
  }
}

// The visiting order of the recursive scheme (enter a face, fill from n01, then
// from n12, then continue at n20) kept on a heap stack: a face's three
// neighbours are pushed n20 first so that n01 and everything reached from it
// comes off the stack before n12, and n12's region before n20.
template <class Neighbours>
void RunFill(CObject3D& o, int face, int ref, int value, const FillRule& rule, Neighbours& neighbours) {
  // Kept from fill to fill on each thread: most fills mark a few faces.
  thread_local std::vector<Visit> stack;
  stack.clear();
  stack.push_back({face, ref, -1, 0});
  while (!stack.empty()) {
    const Visit at = stack.back();
    stack.pop_back();
    CFace& c = o.Faces[at.face];
    if (Marked(c, rule) || !Accept(o, rule, at)) continue;
    if (rule.markTag2)
      c.tag2 = (short)value;
    else
      c.tag = value;
    if (rule.trackRange) {
      if (at.face < o.TagMin) o.TagMin = at.face;
      if (at.face > o.TagMax) o.TagMax = at.face;
    }
    if (rule.reached) rule.reached->push_back(at.face);
    int n[3];
    neighbours.Get(at.face, n);
    const int ref2 = rule.fromReached ? at.face : at.ref;
    for (int e = 2; e >= 0; --e)
      if (n[e] >= 0) stack.push_back({n[e], ref2, at.face, e});
  }
}

// Neighbours from an index built beforehand over the same faces.
struct IndexNeighbours {
  const CObject3D& o;
  const DirectedEdgeIndex& index;
  void Get(int c, int n[3]) const {
    const CFace& f = o.Faces[c];
    n[0] = index.Find(c, f.v1, f.v0);
    n[1] = index.Find(c, f.v2, f.v1);
    n[2] = index.Find(c, f.v0, f.v2);
  }
};

struct FieldNeighbours {
  const CObject3D& o;
  void Get(int c, int n[3]) const {
    const CFace& f = o.Faces[c];
    n[0] = Field(o, f.f01);
    n[1] = Field(o, f.f12);
    n[2] = Field(o, f.f20);
  }
};

// Refuses a start or reference face outside the object and a value that would
// leave the faces unmarked (a fill that marks nothing never ends).
bool FillStarts(const CObject3D& o, int face, int ref, int value, const FillRule& rule) {
  if (!FaceInRange(o, face)) return false;
  const bool usesRef = rule.test != kAlways && rule.test != kMapping;
  if (usesRef && !FaceInRange(o, ref)) return false;
  return rule.markTag2 ? (short)value != 0 : value != 0;
}

void Fill(CObject3D& o, int face, int ref, int value, const FillRule& rule) {
  if (!FillStarts(o, face, ref, value, rule)) return;
  if (rule.linear) {
    LazyNeighbours<CObject3D> n(o, o.nFaces);
    RunFill(o, face, ref, value, rule, n);
  } else {
    FieldNeighbours n{o};
    RunFill(o, face, ref, value, rule, n);
  }
}

FillRule Rule(FillTest test, float minDot, bool shortNormals, bool linear) {
  FillRule r;
  r.test = test;
  r.markTag2 = false;
  r.minDot = minDot;
  r.shortNormals = shortNormals;
  r.fromReached = false;
  r.linear = linear;
  r.group = 0;
  r.trackRange = false;
  r.reached = nullptr;
  return r;
}

FillRule Tag2Rule(FillRule r) {
  r.markTag2 = true;
  return r;
}

}  // namespace

void CObject3D::TagCoplanarFaces(int face, int ref, int value) {
  Fill(*this, face, ref, value, Rule(kPlane, 1.0f - SMALLF2, true, true));
}

void CObject3D::TagHCoplanarFaces(int face, int ref, int value) {
  Fill(*this, face, ref, value, Rule(kPlane, 1.0f - SMALLF, true, true));
}

void CObject3D::TagCoplanarFacesSet(int face, int ref, int value) {
  Fill(*this, face, ref, value, Rule(kPlane, 1.0f - SMALLF2, true, false));
}

void CObject3D::TagCoplanarFacesCool(int face, int ref, int value) {
  Fill(*this, face, ref, value, Rule(kPlane, 0.8f, true, true));
}

void CObject3D::TagCoplanarFacesCool2(int face, int ref, int value) {
  ::TagCoplanarFacesCool2(*this, face, ref, value, nullptr);
}

void TagCoplanarFacesCool2(CObject3D& o, int face, int ref, int value, std::vector<int>* reached) {
  FillRule r = Rule(kPlane, 0.75f, true, false);
  r.fromReached = true;
  r.reached = reached;
  Fill(o, face, ref, value, r);
}

void CObject3D::TagCoplanarFaces_nT(int face, int ref, int value) {
  Fill(*this, face, ref, value, Rule(kSameTexture, 1.0f - SMALLF2, false, true));
}

void CObject3D::TagCoplanarFaces_nTnLTag3(int face, int ref, int value) {
  Fill(*this, face, ref, value, Rule(kSameTextureLight, 1.0f - SMALLF2 * 0.1f, false, true));
}

void CObject3D::TagCoplanarFaces2(int face, int ref, int value) {
  Fill(*this, face, ref, value, Tag2Rule(Rule(kPlane, 1.0f - SMALLF2, false, true)));
}

void CObject3D::TagNearToNearFaces(int face, int ref, int value) {
  Fill(*this, face, ref, value, Tag2Rule(Rule(kPlane, 1.0f - SMALLF2, false, true)));
}

void CObject3D::TagObjetCoplanarFacesTag(int face, int ref, int value, int group) {
  TagObjectGroupFaces(*this, face, ref, value, group, nullptr);
}

void TagObjectGroupFaces(CObject3D& o, int face, int ref, int value, int group, std::vector<int>* reached) {
  FillRule r = Tag2Rule(Rule(kObjectGroup, 1.0f - COEF_MUL_OPTIMIZEFROM * SMALLF, false, false));
  r.group = group;
  r.trackRange = true;
  r.reached = reached;
  Fill(o, face, ref, value, r);
}

void CObject3D::TagCloseToCloseFaces2(int face, int ref, int value) {
  Fill(*this, face, ref, value, Rule(kAlways, 0.0f, false, false));
}

void CObject3D::TagMappingCoordiantesFaces(int face, int ref, int value) {
  FillRule r = Rule(kMapping, 0.0f, false, false);
  r.fromReached = true;
  Fill(*this, face, ref, value, r);
}

void CObject3D::TagGroupFaces(int face, int ref, int value) {
  if (!FaceInRange(*this, face) || !FaceInRange(*this, ref) || (short)value == 0) return;
  if (Faces[face].tag2 == 0) Faces[face].tag2 = (short)value;
  const int n[3] = {Face_01(face), Face_12(face), Face_20(face)};
  for (int e = 0; e < 3; ++e)
    if (n[e] >= 0) TagNearToNearFaces(n[e], ref, value);
}

// The passes of the pass-until-stable scheme reach the faces connected to any
// face holding value through unmarked faces; a work list reaches the same faces
// in one sweep.
void CObject3D::TagCloseToCloseFaces(int face, int, int value) {
  if (!FaceInRange(*this, face) || value == 0) return;
  SetF012();
  Faces[face].tag = value;
  std::vector<int> work;
  for (int i = 0; i < nFaces; ++i)
    if (Faces[i].tag == value) work.push_back(i);
  while (!work.empty()) {
    const CFace& f = Faces[work.back()];
    work.pop_back();
    for (int x : {f.f01, f.f12, f.f20}) {
      if (!FaceInRange(*this, x) || Faces[x].tag != 0) continue;
      Faces[x].tag = value;
      work.push_back(x);
    }
  }
}

void CObject3D::TagCloseToCloseFaces(int face) { TagCloseToCloseFaces(face, 0, 1); }

int CObject3D::TagGroupCloseToClose() {
  for (int i = 0; i < nFaces; ++i) Faces[i].tag = 0;
  int g = 1;
  // Faces only gain marks, so the lowest unmarked face never moves back.
  for (int i = 0; i < nFaces; ++i) {
    if (Faces[i].tag != 0) continue;
    TagCloseToCloseFaces2(i, 0, g);
    ++g;
  }
  return g;
}

void CObject3D::TagCoplanarOnlyFaces(int face, int value) {
  if (!FaceInRange(*this, face)) return;
  const CFace& c = Faces[face];
  const CVertex* p = CornerVertex(*this, c, 0);
  if (!p) return;
  const float d = c.Norm.dot(p->Stok);
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    if (i == face || f.tag != 0) continue;
    const CVertex* q = CornerVertex(*this, f, 0);
    if (!q) continue;
    float e;
    if (f.Norm.Norme() > 0.5f) {
      if (!(c.Norm.dot(f.Norm) > 1.0f - SMALLF)) continue;
      e = f.Norm.dot(q->Stok);
    } else {
      e = c.Norm.dot(q->Stok);
    }
    if (f_abs(d - e) < SMALLF2) f.tag = value;
  }
  Faces[face].tag = value;
}

void CObject3D::Tag2CoplanarOnlyFaces(int face, int value) {
  if (!FaceInRange(*this, face)) return;
  const CFace& c = Faces[face];
  const CVertex* p = CornerVertex(*this, c, 0);
  if (!p) return;
  const float d = c.Norm.dot(p->Stok);
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    if (i == face || f.tag2 != 0) continue;
    const CVertex* q = CornerVertex(*this, f, 0);
    if (!q || !(c.Norm.dot(f.Norm) > 1.0f - SMALLF)) continue;
    if (f_abs(d - f.Norm.dot(q->Stok)) < SMALLF) f.tag2 = (short)value;
  }
  Faces[face].tag2 = (short)value;
}

bool CObject3D::ChecFaceMapCoord(int face, CVector2& a, CVector2& b) {
  if (!FaceInRange(*this, face)) return false;
  const CFace& f = Faces[face];
  for (int k = 0; k < 3; ++k) {
    const CVertex* first = CornerVertex(*this, f, k);
    const CVertex* second = CornerVertex(*this, f, (k + 1) % 3);
    if (!first || !second) continue;
    const CVector2 db = first->Map - b;
    const CVector2 da = second->Map - a;
    if (db.Norme() < SMALLF && da.Norme() < SMALLF) return true;
  }
  return false;
}

void TagCoplanarFacesIndexed(CObject3D& o, const DirectedEdgeIndex& index, int face, int ref, int value,
                             std::vector<int>* reached) {
  FillRule r = Rule(kPlane, 1.0f - SMALLF2, true, false);
  r.reached = reached;
  if (!FillStarts(o, face, ref, value, r)) return;
  IndexNeighbours n{o, index};
  RunFill(o, face, ref, value, r, n);
}
