// Vertex selections along edge rings, on open borders and by mapping v.
#include "modelling/borders/rings.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: fabsf(), sqrtf()

#include <utility>  // Required for: std::swap()
#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"

namespace {

bool Usable(const CObject3D* o) { return o && o->Vertices && o->nVertices > 0 && AllFaceCornersValid(*o); }

void ClearTags(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
}

// Depth-first edge walk from a start vertex back to it, on an explicit stack.
// A visited vertex keeps its mark until the next start, so every vertex but the
// start is entered at most once; the longest closed walk (the later of equally
// long ones loses) is kept, the start at both ends.
class RingWalk {
 public:
  RingWalk(CObject3D* o, const EdgeList& list) : o_(o), list_(list.List) {
    // The entries holding each vertex, in list order.
    first_.assign((size_t)o->nVertices + 1, 0);
    for (int e = 0; e < list.nList; ++e) {
      ++first_[(size_t)list_[e].a + 1];
      if (list_[e].b != list_[e].a) ++first_[(size_t)list_[e].b + 1];
    }
    for (int v = 0; v < o->nVertices; ++v) first_[(size_t)v + 1] += first_[v];
    entries_.resize((size_t)first_.back());
    std::vector<int> fill(first_.begin(), first_.end() - 1);
    for (int e = 0; e < list.nList; ++e) {
      entries_[(size_t)fill[list_[e].a]++] = e;
      if (list_[e].b != list_[e].a) entries_[(size_t)fill[list_[e].b]++] = e;
    }
  }

  // The start's tag is expected set; second is entered at step 1 along d0.
  const std::vector<int>& Run(int start, int second, const CVector& d0) {
    start_ = start;
    kept_.clear();
    ring_.assign(1, start);
    stack_.clear();
    Enter(second, d0);
    CVertex* V = o_->Vertices;
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      const int v = f.vertex, end = first_[(size_t)v + 1];
      bool entered = false;
      while (!entered) {
        const int pos = first_[v] + f.next / 2;
        if (pos >= end) break;
        const EdgeL& e = list_[entries_[(size_t)pos]];
        const int half = f.next & 1;
        ++f.next;
        // Per entry: first as its first vertex, then as its second.
        const int candidate = half == 0 ? (e.a == v ? e.b : -1) : (e.b == v ? e.a : -1);
        if (candidate < 0 || (V[candidate].tag != 0 && candidate != start_)) continue;
        CVector n = V[candidate].Calc - V[v].Calc, u;
        n.Normalise();
        u.cross(n, f.N);
        u.Normalise();
        if (fabsf(u.dot(f.V)) > 0.9f) {
          Enter(candidate, n);  // may move the frames
          entered = true;
        }
      }
      if (!entered) {
        stack_.pop_back();
        ring_.pop_back();
      }
    }
    return kept_;
  }

 private:
  struct Frame {
    int vertex;
    CVector N, V;  // scaled normal, and the direction across the edge walked in
    int next;      // twice the next entry position, plus the end to test
  };

  void Enter(int vertex, const CVector& in) {
    const int step = (int)ring_.size();
    ring_.push_back(vertex);
    o_->Vertices[vertex].tag = step + 1;
    if (vertex == start_) {
      if (step >= (int)kept_.size()) kept_ = ring_;
      ring_.pop_back();
      return;
    }
    Frame f;
    f.vertex = vertex;
    f.N = o_->Vertices[vertex].NormCalc * o_->NormalSign;
    f.V.cross(in, f.N);
    f.V.Normalise();
    f.next = 0;
    stack_.push_back(f);
  }

  CObject3D* o_;
  const EdgeL* list_;
  std::vector<int> first_, entries_;
  int start_ = 0;
  std::vector<int> ring_, kept_;
  std::vector<Frame> stack_;
};

bool ListUsable(const CObject3D* o, int start, const EdgeList* list) {
  return o && o->Vertices && start >= 0 && start < o->nVertices && list && (list->List || list->nList <= 0);
}

// The vertex at the other end of entry e from start, -1 when start is at
// neither end or the other end is outside the object.
int OtherEnd(const CObject3D* o, const EdgeL& e, int start) {
  const int c = e.a == start ? e.b : e.b == start ? e.a : -1;
  return c >= 0 && c < o->nVertices ? c : -1;
}

void SelectRing(CObject3D* obj, int vertex, bool vertical) {
  if (!Usable(obj) || vertex < 0 || vertex >= obj->nVertices || obj->nFaces > INT_MAX / 3) return;
  EdgeList list;
  list.Init(3 * obj->nFaces);
  for (int k = 0; k < obj->nFaces; ++k) {
    const CFace& f = obj->Faces[k];
    list.AddEdge2(f.v0, f.v1);
    list.AddEdge2(f.v1, f.v2);
    list.AddEdge2(f.v2, f.v0);
  }
  if (list.nList != 3 * obj->nFaces) return;
  RingWalk walk(obj, list);
  CVertex* V = obj->Vertices;
  const CVector picked = V[vertex].Calc;
  for (int j = 0; j < obj->nVertices; ++j) {
    if (!((V[j].Calc - picked).Norme2() < SMALLF)) continue;
    ClearTags(obj);
    const int s = vertical ? StartingPointRingYM(obj, j, &list) : StartingPointRingY(obj, j, &list);
    CVector d0 = V[s].Calc - V[j].Calc;
    d0.Normalise();
    const std::vector<int>& kept = walk.Run(j, s, d0);
    ClearTags(obj);
    int tagged = 0;
    for (int k : kept)
      if (V[k].tag == 0) V[k].tag = 1, ++tagged;
    if (tagged >= 3)
      for (int k : kept) V[k].tag2 = 1;
  }
}

}  // namespace

void SelectVerticesRing(CObject3D* obj, int vertex) { SelectRing(obj, vertex, false); }

void SelectVerticesRingY(CObject3D* obj, int vertex) { SelectRing(obj, vertex, true); }

int StartingPointRingY(CObject3D* obj, int start, EdgeList* edges) {
  if (!ListUsable(obj, start, edges)) return -1;
  CVertex* V = obj->Vertices;
  V[start].tag = 1;
  const float y = V[start].Calc.y;
  float best = 100000;
  int found = 0;
  for (int e = 0; e < edges->nList; ++e) {
    const int c = OtherEnd(obj, edges->List[e], start);
    if (c < 0 || V[c].tag != 0) continue;
    const float d = fabsf(V[c].Calc.y - y);
    if (d < best) best = d, found = c;
  }
  return found;
}

int StartingPointRingYM(CObject3D* obj, int start, EdgeList* edges) {
  if (!ListUsable(obj, start, edges)) return -1;
  CVertex* V = obj->Vertices;
  V[start].tag = 1;
  const CVector& p = V[start].Calc;
  struct Candidate {
    int vertex;
    float across;  // horizontal distance
  };
  std::vector<Candidate> c;
  bool plain = true;
  for (int e = 0; e < edges->nList; ++e) {
    const int k = OtherEnd(obj, edges->List[e], start);
    if (k < 0 || V[k].tag != 0) continue;
    const float dx = V[k].Calc.x - p.x, dz = V[k].Calc.z - p.z;
    c.push_back({k, sqrtf(dx * dx + dz * dz)});
    plain = plain && c.back().across == c.back().across;
  }
  // The steepest candidate, the first in order of horizontal distance; the
  // exchange sort's order among equal distances matters only when distinct
  // vertices tie on both, so the full sort runs only then.
  float steepest = 0;
  for (const Candidate& k : c) {
    const float d = fabsf(V[k.vertex].Calc.y - p.y);
    if (d > steepest) steepest = d;
  }
  if (!(steepest > 0)) return start;
  int nearest = -1;
  float across = 0;
  bool tie = false;
  for (const Candidate& k : c) {
    if (fabsf(V[k.vertex].Calc.y - p.y) != steepest) continue;
    if (nearest < 0 || k.across < across) nearest = k.vertex, across = k.across, tie = false;
    else if (k.across == across && k.vertex != nearest) tie = true;
  }
  if (plain && !tie) return nearest;
  for (size_t i = 0; i < c.size(); ++i)
    for (size_t k = i + 1; k < c.size(); ++k)
      if (c[i].across > c[k].across) std::swap(c[i], c[k]);
  float best = 0;
  int found = start;
  for (const Candidate& k : c) {
    const float d = fabsf(V[k.vertex].Calc.y - p.y);
    if (d > best) best = d, found = k.vertex;
  }
  return found;
}

void SelectVerticesCut(CObject3D* obj) {
  if (!Usable(obj)) return;
  obj->SetF012Near();
  CVertex* V = obj->Vertices;
  for (int i = 0; i < obj->nVertices; ++i) V[i].tag2 = 0;
  for (int k = 0; k < obj->nFaces; ++k) {
    const CFace& f = obj->Faces[k];
    if (f.f01 < 0) V[f.v0].tag2 = V[f.v1].tag2 = 1;
    if (f.f12 < 0) V[f.v1].tag2 = V[f.v2].tag2 = 1;
    if (f.f20 < 0) V[f.v2].tag2 = V[f.v0].tag2 = 1;
  }
}

void MapCoordSelect(CObject3D* obj, int up, int wide) {
  if (!obj || !obj->Vertices) return;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    const float m = v.Map.v;
    const bool in = up == 1 ? m > (wide ? 0.75f : 0.95f) : m < (wide ? 0.25f : 0.05f);
    if (in) v.tag2 = 1;
  }
}
