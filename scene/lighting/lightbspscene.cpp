// Shadow BSPs of the scene's lights built from its geometry: the occluders near a
// point light (or under the day light) are gathered into the scene's generator,
// grouped into connected coplanar groups, cut into patches of at most six faces,
// and each patch's shadow volume (a side plane per outline edge and the patch's
// own plane) becomes one tree of the light's CBSPLight.
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/list.h"
#include "foundation/vector.h"             // Required for: SMALLF2
#include "mesh/booleans/volumebsp.h"       // Required for: CTriangles, CTriangle
#include "mesh/booleans/workers.h"         // Required for: RunTasks()
#include "mesh/builder/builder.h"          // Required for: CGenerator
#include "mesh/object/object3d.h"
#include "render/api.h"                    // Required for: the light table
#include "scene/lighting/bounds.h"
#include "scene/lighting/lightbsp.h"
#include "scene/qel.h"
#include "world/vegetal.h"

using namespace scenebounds;

namespace {

constexpr int kGatherVertices = 150000, kGatherFaces = 50000;
constexpr int kPatchFaces = 6;
constexpr int kLinkDepth = 7;

// How a gathered object enters the generator.
enum Entry { kItself, kInverted, kCopy, kPlaced };

struct Source {
  CObject3D* object;
  Entry entry;
  CVector position;  // kPlaced: where the mesh goes (rotation 0)
};

// The generator with room for at least nv vertices and nf faces (never less than
// the first allocation), emptied. Keeps the old one when a larger cannot be made.
void Reserve(CGenerator*& g, long long nv, long long nf) {
  nv = std::max<long long>(nv, kGatherVertices);
  nf = std::max<long long>(nf, kGatherFaces);
  const bool fits = g && g->nVerticesMax >= nv && g->nFacesMax >= nf;
  if (!fits && nv <= INT32_MAX && nf <= INT32_MAX) {
    const int v = g ? std::max<int>(g->nVerticesMax, (int)nv) : (int)nv;
    const int f = g ? std::max<int>(g->nFacesMax, (int)nf) : (int)nf;
    if (CGenerator* bigger = NewGenerator(v, f)) {
      DeleteGenerator(g);
      g = bigger;
    }
  }
  if (g) g->nVertices = g->nFaces = 0;
}

// Appends a placed copy of p's object (turned inside out for kInverted), the
// object itself left as it is.
void AppendCopy(CGenerator* g, const Source& p) {
  CObject3D* o = p.object;
  CObject3D* c = p.entry == kInverted ? o->Inverse2() : o->Duplicate2();
  if (!c) return;
  c->Coo = o->Coo;
  c->Rot = o->Rot;
  c->Calculate();
  g->AddCalc(c);
  DeleteObject(c);
}

void Append(CGenerator* g, const Source& p) {
  CObject3D* o = p.object;
  if (p.entry == kItself || p.entry == kPlaced) {
    if (p.entry == kPlaced) {
      o->Rot.Init(0, 0, 0);
      o->Coo = p.position;
    }
    o->Calculate();
    g->AddCalc(o);
    return;
  }
  AppendCopy(g, p);
}

// Empties the generator, grown first to hold every source whole, and appends them.
void Gather(CGenerator*& g, const std::vector<Source>& sources) {
  long long nv = 0, nf = 0;
  for (const Source& p : sources) {
    nv += Vertices(p.object);
    nf += Faces(p.object);
  }
  Reserve(g, nv, nf);
  if (!g) return;
  for (const Source& p : sources) Append(g, p);
}

bool HasBones(const QEL* q, int i) { return q->WorldTrees[i] != nullptr; }

// Light i's position in the renderer's table.
CVector LightPosition(const C3DAPIBASE* api, int i) {
  const float* p = api->lights[i].pos;
  return CVector{p[0], p[1], p[2]};
}

float Distance(const CVector& a, const CVector& b) {
  const CVector d = a - b;
  return sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The world object holding a light at L: an "Empty" one whose box holds it, an
// exterior one linked to an "Empty" one whose box holds it, or the nearest by
// position (lowest index on ties); -1 without world objects.
int Host(const QEL* q, const CVector& L) {
  const int n = WorldCount(q);
  for (int i = 0; i < n; ++i)
    if (q->World[i] && q->World[i]->Status == 0 && StrictlyInside(L, q->World[i]->Bounds)) return i;
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = q->World[i];
    if (!o || o->Status != 2 || !StrictlyInside(L, o->Bounds)) continue;
    for (int k = 0; k < LinkCount(q, i); ++k) {
      const int l = q->worldAdjacency[i][k];
      if (l >= 0 && l < n && q->World[l] && q->World[l]->Status == 0) return i;
    }
  }
  int best = -1;
  float nearest = 10000000.0f;
  for (int i = 0; i < n; ++i) {
    if (!q->World[i]) continue;
    const float d = Distance(q->World[i]->Coo, L);
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  return best;
}

// Whether a box edge of o comes within reach of L inside the slab |y - L.y| < t.
bool Near(const CObject3D* o, const CVector& L, float reach, float t) {
  const float* b = o->Bounds;
  const CVector c[8] = {{b[0], b[3], b[5]}, {b[1], b[3], b[5]}, {b[1], b[2], b[5]}, {b[0], b[2], b[5]},
                        {b[0], b[3], b[4]}, {b[1], b[3], b[4]}, {b[1], b[2], b[4]}, {b[0], b[2], b[4]}};
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {5, 6}, {6, 7},
                                    {7, 4}, {4, 5}, {6, 2}, {5, 1}, {4, 0}, {7, 3}};
  for (const auto& e : kEdges) {
    const CVector A = c[e[0]], B = c[e[1]];
    if ((Distance(A, L) <= reach || Distance(B, L) <= reach) && fabsf(A.y - L.y) < t && fabsf(B.y - L.y) < t)
      return true;
    for (int k = 1; k < 16; ++k) {
      const CVector P = A + (B - A) * (k / 16.0f);
      if (Distance(P, L) < reach && fabsf(P.y - L.y) < t) return true;
    }
  }
  return false;
}

// A point light's source for world object j: itself for "Empty", an inverted copy
// for "Plain" and "Exterior"; nothing for others or an object animated by keys.
void AddLit(std::vector<Source>& sources, CObject3D* o) {
  if (o->nKeys != 0) return;
  if (o->Status == 0) sources.push_back({o, kItself, {}});
  if (o->Status == 1 || o->Status == 2) sources.push_back({o, kInverted, {}});
}

// The first face of every directed edge, and the second, so that the first
// other face holding an edge reversed is found without a scan.
class EdgeFaces {
 public:
  explicit EdgeFaces(const CGenerator& g) {
    const int nf = HeldFaces(g);
    keys_.reserve(3 * (size_t)nf);
    for (int i = 0; i < nf; ++i) {
      const CFace& f = g.Faces[i];
      const int v[3] = {f.v0, f.v1, f.v2};
      for (int e = 0; e < 3; ++e) keys_.push_back({Key(v[e], v[(e + 1) % 3]), i});
    }
    std::sort(keys_.begin(), keys_.end());
  }
  // The first face other than c, in index order, holding the edge from x to y.
  int Holding(int x, int y, int c) const {
    const uint64_t k = Key(x, y);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), std::make_pair(k, INT32_MIN));
    for (; it != keys_.end() && it->first == k; ++it)
      if (it->second != c) return it->second;
    return -1;
  }

 private:
  static uint64_t Key(int x, int y) { return ((uint64_t)(uint32_t)x << 32) | (uint32_t)y; }
  std::vector<std::pair<uint64_t, int>> keys_;
};

// Faces whose corners all lie in the held vertices, for the tag passes.
bool Held(const CFace& f, int nv) {
  return f.v0 >= 0 && f.v0 < nv && f.v1 >= 0 && f.v1 < nv && f.v2 >= 0 && f.v2 < nv;
}

// Groups and patches of the faces tagged 0, each qualifying patch's list of
// groups handed to take (which may keep it). The outline walk gets the patch's
// outline edges and appends the side groups.
template <class Walk, class Take>
void Patches(CGenerator* g, CList<OutlineEdge>& outline, Walk walk, Take take) {
  const int nf = HeldFaces(*g), nv = HeldVertices(*g);
  const EdgeFaces edges(*g);
  // Patch numbers as ints: a 16-bit field would wrap in a group of more than
  // 196,602 faces and join faces of different patches.
  std::vector<int> patch(nf, 0);
  std::vector<int> group, taken, seen(nf, 0);
  int g0 = 2, next = 0;
  for (;;) {
    while (next < nf && g->Faces[next].tag != 0) ++next;
    if (next >= nf) break;
    const int f = next;
    g->TagCoplanarFacesTopo(f, f, g0);
    g->Faces[f].tag = g0;
    // The faces the fill tagged, found through the same neighbours, in index order.
    group.assign(1, f);
    seen[f] = g0;
    for (size_t k = 0; k < group.size(); ++k) {
      const CFace& face = g->Faces[group[k]];
      for (int m : {face.f01, face.f12, face.f20})
        if (m >= 0 && m < nf && seen[m] != g0 && g->Faces[m].tag == g0) {
          seen[m] = g0;
          group.push_back(m);
        }
    }
    std::sort(group.begin(), group.end());
    size_t cursor = 0;
    for (int p = 1; cursor < group.size(); ++p) {
      taken.clear();
      for (; cursor < group.size() && (int)taken.size() < kPatchFaces; ++cursor) {
        patch[group[cursor]] = p;
        taken.push_back(group[cursor]);
      }
      for (int i : taken) {
        const CFace& face = g->Faces[i];
        const int v[3] = {face.v0, face.v1, face.v2};
        for (int e = 0; e < 3; ++e) {
          const int a = v[e], b = v[(e + 1) % 3];
          const int across = edges.Holding(b, a, i);
          if (across >= 0 && patch[across] == p) continue;
          if (a < 0 || a >= nv || b < 0 || b >= nv) continue;
          outline.Add(OutlineEdge{g->Vertices[a].Stok, g->Vertices[b].Stok, across, a, b, 0});
        }
      }
      CList<CTriangles> groups;
      walk(outline, &groups);
      // A side with no normal (the light on the line of an outline edge, so in
      // the patch's plane) would give the tree a plane of no direction; such a
      // patch shades nothing and adds no tree.
      bool flat = false;
      for (const CElement<CTriangles>* e = groups.First; e; e = e->next) flat = flat || e->data.Normal.Norme2() == 0;
      if (groups.Count() > 2 && !flat) {
        const CFace* normal = nullptr;
        for (int i : taken)
          if (g->Faces[i].Norm.Norme() > 0.5f) normal = &g->Faces[i];
        if (normal) {
          CTriangles* cap = groups.InsertLast();
          cap->Flag = 0;
          cap->Normal = normal->Norm;
          cap->Point = g->Vertices[g->Faces[taken[0]].v0].Stok;
          for (int i : taken) {
            const CFace& face = g->Faces[i];
            cap->List.Add(CTriangle{{g->Vertices[face.v0].Stok, g->Vertices[face.v1].Stok, g->Vertices[face.v2].Stok}});
          }
          take(groups);
        }
      }
      groups.Free();
      outline.Free();
    }
    // Back to 0 for the next group, as every face was at its start.
    for (int i : group) patch[i] = 0;
    ++g0;
  }
}

CVector Normalised(const CVector& v) {
  const float l = v.Norme();
  return l > 0 ? v * (1.0f / l) : CVector{0, 0, 0};
}

// The closed loops of the outline edge list, each given to side(A, B) edge by edge.
template <class Side>
void Loops(CList<OutlineEdge>& list, Side side) {
  std::vector<CVector> loop;
  for (;;) {
    OutlineEdge* start = nullptr;
    for (CElement<OutlineEdge>* e = list.First; e && !start; e = e->next)
      if (e->data.used == 0) start = &e->data;
    if (!start) return;
    loop.assign(1, start->start);
    int target = start->endIndex;
    bool closed = false;
    for (;;) {
      OutlineEdge* found = nullptr;
      for (CElement<OutlineEdge>* e = list.First; e && !found; e = e->next)
        if (e->data.used == 0 && e->data.startIndex == target) found = &e->data;
      if (found == start) {
        closed = true;
        break;
      }
      if (!found) break;
      found->used = 1;
      loop.push_back(found->start);
      target = found->endIndex;
    }
    start->used = 1;
    if (!closed || loop.size() < 3) continue;
    const size_t n = loop.size();
    for (size_t j = 0; j < n; ++j) side(loop[j], loop[(j + 1) % n]);
  }
}

void AddSide(CList<CTriangles>* groups, const CVector& A, const CVector& EA, const CVector& EB, const CVector& B,
             const CVector& normal) {
  CTriangles* s = groups->InsertLast();
  s->Flag = 1;
  s->Point = A;
  s->Normal = normal;
  s->List.Add(CTriangle{{A, EA, EB}});
  s->List.Add(CTriangle{{A, EB, B}});
}

// The side groups of every closed loop of the outline, for a point light at L.
void PointSides(CList<OutlineEdge>& outline, CList<CTriangles>* groups, const CVector& L) {
  if (!groups) return;
  Loops(outline, [groups, L](const CVector& A, const CVector& B) {
    const CVector EA = A + Normalised(A - L), EB = B + Normalised(B - L);
    CVector n;
    n.cross(B - L, A - L);
    AddSide(groups, A, EA, EB, B, Normalised(n));
  });
}

// The same for light travelling along D.
void DirectionSides(CList<OutlineEdge>& outline, CList<CTriangles>* groups, const CVector& D) {
  if (!groups) return;
  Loops(outline, [groups, D](const CVector& A, const CVector& B) {
    const CVector EA = A + D, EB = B + D;
    CVector n;
    n.cross(EB - A, D);
    AddSide(groups, A, EA, EB, B, Normalised(n));
  });
}

// The world objects near the light at L and seen from host h (the visibility
// table's column h, or links within depth); sets the gather marks to 0 and,
// without a table, the visibility marks.
std::vector<Source> PointSources(QEL* q, int h, const CVector& L, float reach, int depth) {
  std::vector<Source> sources;
  const int n = WorldCount(q);
  if (n == 0) return sources;
  for (int i = 0; i < n; ++i) q->WorldGather[i] = 0;
  const float t = 0.65f * q->LightFadeRadius;
  if (q->VisibilityTable) {
    const int side = q->VisibilityTableSize;
    for (int j = 0; h >= 0 && h < side && j < n && j < side; ++j) {
      CObject3D* o = q->World[j];
      if (!o || !q->VisibilityTable[(size_t)j * side + h] || HasBones(q, j)) continue;
      if (Near(o, L, reach, t)) AddLit(sources, o);
    }
    return sources;
  }
  q->Recurs_CheckVisibility(-1, h, 0, depth);
  for (int i = 0; i < n; ++i) {
    if (!q->World[i] || q->World[i]->InView <= 0 || HasBones(q, i)) continue;
    const float* b = q->World[i]->Bounds;
    for (int k = 0; k < n; ++k) {
      CObject3D* o = q->World[k];
      if (k == i || !o || o->InView != 0) continue;
      if (b[0] - 0.3f < o->Coo.x && o->Coo.x < b[1] + 0.3f && b[4] - 0.3f < o->Coo.z && o->Coo.z < b[5] + 0.3f)
        o->InView = -1;
    }
  }
  for (int j = 0; j < n; ++j) {
    CObject3D* o = q->World[j];
    if (!o || o->InView == 0 || HasBones(q, j)) continue;
    if (Near(o, L, reach, t)) AddLit(sources, o);
  }
  return sources;
}

// The day light's objects: the exterior ones, the interior ones standing in
// them or linked to them (gather marks), and the vegetation meshes unless
// daylight is 1 or the full vegetal shadow maps are on.
std::vector<Source> DaySources(QEL* q, int daylight) {
  const int n = WorldCount(q);
  for (int i = 0; i < n; ++i) q->WorldGather[i] = 0;
  std::vector<Source> sources;
  for (int e = 0; e < n; ++e) {
    CObject3D* o = q->World[e];
    if (!o || o->Status != 2 || HasBones(q, e) || o->EnvPhysic != 0 || o->nKeys != 0) continue;
    for (int k = 0; k < n; ++k)
      if (q->World[k] && (q->World[k]->Status == 0 || q->World[k]->Status == 1) &&
          StrictlyInside(q->World[k]->Coo, o->Bounds))
        q->WorldGather[k] = 1;
    for (int a = 0; a < LinkCount(q, e); ++a) {
      const int k = q->worldAdjacency[e][a];
      if (k < 0 || k >= n) continue;
      q->WorldGather[k] = 1;
      for (int b = 0; b < LinkCount(q, k); ++b) {
        const int m = q->worldAdjacency[k][b];
        if (m >= 0 && m < n) q->WorldGather[m] = 1;
      }
    }
    sources.push_back({o, kInverted, {}});
  }
  for (int i = 0; i < n; ++i) {
    CObject3D* o = q->World[i];
    if (!o || !q->WorldGather[i] || HasBones(q, i) || o->nKeys != 0) continue;
    if (o->Status == 0) sources.push_back({o, kCopy, {}});
    if (o->Status == 1) sources.push_back({o, kInverted, {}});
  }
  if (daylight != 1 && q->VegetalFullShadowMaps == 0) {
    const int count = q->nbVegetals < 0 ? 0 : std::min(q->nbVegetals, (int)SCENE_OBJECTS);
    for (int v = 0; v < count; ++v) {
      const CVegetal* first = q->Vegetals[v].Near;
      if (!first || first->converted != 0) continue;
      CVegetal* tree = daylight == -2 ? q->Vegetals[v].Near : q->Vegetals[v].Far;
      if (!tree || !tree->params || tree->params->levels < 2) continue;
      const int last = std::min(tree->params->levels - 2, (int)VEGETAL_LEVELS - 1);
      for (int m = 0; m <= last; ++m)
        if (tree->objects[m]) sources.push_back({tree->objects[m], kPlaced, first->position});
    }
  }
  return sources;
}

// Occluder candidates of a point light at L get tag 0: faces with all corners
// held, a normal of length 0.5 or more, facing away from L at every corner.
void TagPoint(CGenerator* g, const CVector& L) {
  const int nf = HeldFaces(*g), nv = HeldVertices(*g);
  for (int i = 0; i < nf; ++i) {
    CFace& face = g->Faces[i];
    face.tag = Held(face, nv) ? 0 : 1;  // a face without its corners casts nothing
    if (face.tag || face.Norm.Norme() < 0.5f) continue;
    const int v[3] = {face.v0, face.v1, face.v2};
    for (int k = 0; k < 3 && !face.tag; ++k)
      if (face.Norm.dot(L - g->Vertices[v[k]].Stok) > 0) face.tag = 1;
  }
}

// The same for light travelling along D: faces held and not facing along D.
void TagDay(CGenerator* g, const CVector& D) {
  const int nf = HeldFaces(*g), nv = HeldVertices(*g);
  for (int i = 0; i < nf; ++i) {
    CFace& face = g->Faces[i];
    face.tag = !Held(face, nv) || face.Norm.dot(D) <= 0 ? 1 : 0;
  }
}

// Faces are neighbours only within one gathered object, so the patches of a
// light's generator are those of its objects taken one by one, in order: each
// object is a piece of work of its own, its trees built as its patches come.
// The trees are then joined in the order a single thread adds them.
struct Construction {
  CBSPLight* bsp;
  bool day;
  CVector at;  // the light's position, or the day light's direction
};

struct Piece {
  int construction;
  Source source;
  CGenerator* filled = nullptr;  // placed meshes: gathered before the workers start
  std::vector<CBSPLightNode*> roots;  // one per qualifying patch, in order
  std::vector<CBSPLightExtent> boxes;
};

// Appends p to g with the world positions it already has (kItself) or gets on
// a copy; touches neither p's object nor any other shared record.
void AppendPrepared(CGenerator* g, const Source& p) {
  CObject3D* o = p.object;
  if (p.entry == kItself) {
    g->AddCalc(o);
    return;
  }
  AppendCopy(g, p);
}

// The workers' scratch generators, kept from one construction to the next so
// that their arrays are not mapped and touched anew on every call.
struct SpareGenerators {
  std::mutex lock;
  std::vector<CGenerator*> kept;
};

SpareGenerators& Spares() {
  static SpareGenerators* s = new SpareGenerators;
  return *s;
}

void TakeSpares(std::vector<CGenerator*>* scratch) {
  SpareGenerators& s = Spares();
  std::lock_guard<std::mutex> hold(s.lock);
  for (CGenerator*& g : *scratch) {
    if (s.kept.empty()) break;
    g = s.kept.back();
    s.kept.pop_back();
  }
}

// Keeps at most a few, the largest ones.
void GiveSpares(std::vector<CGenerator*>* scratch) {
  const size_t kKept = 16;
  SpareGenerators& s = Spares();
  std::lock_guard<std::mutex> hold(s.lock);
  for (CGenerator*& g : *scratch)
    if (g) s.kept.push_back(g), g = nullptr;
  std::sort(s.kept.begin(), s.kept.end(), [](const CGenerator* a, const CGenerator* b) {
    return (long long)a->nFacesMax + a->nVerticesMax < (long long)b->nFacesMax + b->nVerticesMax;
  });
  while (s.kept.size() > kKept) {
    DeleteGenerator(s.kept.front());
    s.kept.erase(s.kept.begin());
  }
}

void PatchesOf(Piece& piece, const Construction& c, CGenerator*& scratch) {
  CGenerator* g = piece.filled;
  if (!g && piece.source.entry == kPlaced) return;  // no memory for its copy
  if (!g) {
    if (!GeneratorRoom(&scratch, Vertices(piece.source.object), Faces(piece.source.object))) return;
    g = scratch;
    AppendPrepared(g, piece.source);
  }
  g->SetFaces();
  if (c.day)
    TagDay(g, c.at);
  else
    TagPoint(g, c.at);
  // Without an occluder candidate there is no group.
  bool candidate = false;
  for (int i = 0, nf = HeldFaces(*g); i < nf && !candidate; ++i) candidate = g->Faces[i].tag == 0;
  if (!candidate) return;
  g->SetTopo();
  CList<OutlineEdge> outline;
  auto take = [&piece, &c](CList<CTriangles>& groups) {
    CVector at = c.day ? CVector{0, 0, 0} : c.at;
    piece.roots.push_back(c.bsp->BuildNode(&groups, at));
    piece.boxes.push_back(CBSPLight::ExtentOf(&groups));
  };
  if (c.day)
    Patches(g, outline, [&c](CList<OutlineEdge>& o, CList<CTriangles>* groups) { DirectionSides(o, groups, c.at); },
            take);
  else
    Patches(g, outline, [&c](CList<OutlineEdge>& o, CList<CTriangles>* groups) { PointSides(o, groups, c.at); },
            take);
}

}  // namespace

OutlineEdge* QEL::Suivante(int v) {
  for (OutlineEdge* e = OutlineEdges.GetFirst(); e; e = OutlineEdges.GetNext())
    if (e->used == 0 && e->startIndex == v) return e;
  return nullptr;
}

OutlineEdge* QEL::GetEdge() {
  for (OutlineEdge* e = OutlineEdges.GetFirst(); e; e = OutlineEdges.GetNext())
    if (e->used == 0) return e;
  return nullptr;
}

void QEL::AddPortion(CList<CTriangles>* groups, CVector L) { PointSides(OutlineEdges, groups, L); }

void QEL::AddPortionDirectionnal(CList<CTriangles>* groups) { DirectionSides(OutlineEdges, groups, DayLightVector); }

void QEL::Recurs_MergeObjectsLightGen(int h, CVector L, float reach, int depth) {
  if (!Generator) Reserve(Generator, 0, 0);
  if (Generator) Generator->nVertices = Generator->nFaces = 0;
  const std::vector<Source> sources = PointSources(this, h, L, reach, depth);
  if (WorldCount(this) > 0) Gather(Generator, sources);
}

void QEL::CalculeBSPLight(int light, float r) { CalculeBSPLight(light, r, 1.0f); }

void QEL::CalculeBSPLight(int light, float r, float f) {
  // The table of light BSPs holds SCENE_LIGHTS; lights beyond it keep no BSP.
  if (light < 0 || light >= SCENE_LIGHTS || !Renderer || light >= Renderer->lightCount) return;
  if (!BSPLights[light]) BSPLights[light] = new CBSPLight;
  CBSPLight* bsp = BSPLights[light];
  if (!Generator) Reserve(Generator, 0, 0);
  if (!Generator) return;
  Generator->nVertices = Generator->nFaces = 0;
  const CVector L = LightPosition(Renderer, light);
  const int h = Host(this, L);
  if (r > 0) {
    bsp->Free();
    bsp->LightObject = h;
  }
  Recurs_MergeObjectsLightGen(h, L, f * 2 * LightFadeRadius, kLinkDepth);
  CGenerator* g = Generator;
  if (!g) return;
  g->SetFaces();
  TagPoint(g, L);
  g->SetTopo();
  CBSPLight* keep = r > 0 ? bsp : nullptr;
  Patches(g, OutlineEdges, [L](CList<OutlineEdge>& o, CList<CTriangles>* groups) { PointSides(o, groups, L); },
          [keep, L](CList<CTriangles>& groups) {
            CVector at = L;
            if (keep) keep->Add(&groups, at);
          });
  if (r > 0) bsp->IndexPointLight(L);
}

void QEL::CalculeBSPDayLight(int daylight) {
  if (!BSPDayLight) BSPDayLight = new CBSPLight;
  BSPDayLight->Free();
  if (!Generator) Reserve(Generator, 0, 0);
  if (!Generator) return;
  Generator->nVertices = Generator->nFaces = 0;
  const std::vector<Source> sources = DaySources(this, daylight);
  Gather(Generator, sources);
  CGenerator* g = Generator;
  if (!g) return;
  g->SetFaces();
  const CVector D = DayLightVector;
  TagDay(g, D);
  g->SetTopo();
  CBSPLight* bsp = BSPDayLight;
  Patches(g, OutlineEdges, [D](CList<OutlineEdge>& o, CList<CTriangles>* groups) { DirectionSides(o, groups, D); },
          [bsp](CList<CTriangles>& groups) {
            CVector origin = {0, 0, 0};
            bsp->Add(&groups, origin);
          });
  BSPDayLight->IndexDayLight(D);
}

namespace {

// The items of the construction (and of the light-map records given with it),
// each run by one worker: the patches of one gathered object, the index of one
// light's trees, the records of one world object, a run of old trees to free.
struct Item {
  enum Kinds { PIECE, INDEX, RECORDS, FREED };
  int kind;
  int arg;
  double cost;  // expected microseconds of the item and of what waits on it: the longest first
};

bool Shorter(const Item& a, const Item& b) {
  if (a.cost != b.cost) return a.cost < b.cost;
  if (a.kind != b.kind) return a.kind > b.kind;
  return a.arg > b.arg;  // the earlier first among equals
}

// Items taken by the workers as they become ready; an item finished makes
// ready those that waited on it.
class ReadyItems {
 public:
  explicit ReadyItems(int items) : left_(items) {}
  void Add(const Item& item) {
    std::lock_guard<std::mutex> hold(lock_);
    Push(item);
  }
  void Add(const std::vector<Item>& items) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Item& item : items) Push(item);
  }
  // The next item, or false once every item has run. A worker waits only
  // while another runs an item, whose end may make more ready.
  bool Take(Item* item) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      if (!ready_.empty()) {
        std::pop_heap(ready_.begin(), ready_.end(), Shorter);
        *item = ready_.back();
        ready_.pop_back();
        ++running_;
        return true;
      }
      if (left_ == 0 || running_ == 0) return false;
      changed_.wait(hold);
    }
  }
  void Finished() {
    std::lock_guard<std::mutex> hold(lock_);
    --running_;
    --left_;
    changed_.notify_all();
  }

 private:
  void Push(const Item& item) {
    ready_.push_back(item);
    std::push_heap(ready_.begin(), ready_.end(), Shorter);
    changed_.notify_one();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Item> ready_;
  int left_;
  int running_ = 0;
};

// Expected costs, in microseconds, from profiles of the seeded town: a
// piece's patches, an object's records with its bake that waits on them, a
// light's index (from its trees, or before they are built from the faces its
// pieces gather), a run of old trees freed.
double PieceCost(const CObject3D* o) { return 0.5 * Faces(o); }
double RecordsCost(const CObject3D* o) { return 1.8 * Faces(o); }
const double kFreedCost = 2000;
double IndexCost(const Construction& c) { return (c.day ? 5.0 : 13.0) * c.bsp->Roots.Count(); }
double IndexCost(long long gathered) { return 0.4 * (double)gathered; }

// The records asked with the construction: the entries of a list whose
// objects are computed on the workers, and each entry's highest group.
struct Records {
  QEL* scene;
  const int* objects;
  std::vector<int> firsts;  // entries computed on the workers
  std::vector<int>* highest;
};

void BuildShadowTrees(QEL* q, bool day, int daylight, float f, int workers, Records* records) {
  std::vector<Construction> builds;
  std::vector<Piece> pieces;
  auto add = [&](CBSPLight* bsp, bool isDay, const CVector& at, const std::vector<Source>& sources) {
    builds.push_back({bsp, isDay, at});
    for (const Source& s : sources) {
      pieces.emplace_back();
      pieces.back().construction = (int)builds.size() - 1;
      pieces.back().source = s;
    }
  };
  const int lights = q->Renderer ? std::min(q->Renderer->lightCount, (int)SCENE_LIGHTS) : 0;
  if (day && !q->BSPDayLight) q->BSPDayLight = new CBSPLight;
  for (int l = 0; l < lights; ++l)
    if (!q->BSPLights[l]) q->BSPLights[l] = new CBSPLight;
  // The old trees are taken from their lights here and freed by the workers.
  std::vector<CBSPLightNode*> old;
  for (int l = 0; l <= lights; ++l) {
    CBSPLight* bsp = l < lights ? q->BSPLights[l] : day ? q->BSPDayLight : nullptr;
    if (!bsp) continue;
    if (!bsp->SharedTrees) {
      bool listed = false;
      for (CElement<CBSPLightNode*>* e = bsp->Roots.First; e; e = e->next) {
        listed = listed || e->data == bsp->Root;
        old.push_back(e->data);
      }
      if (!listed) old.push_back(bsp->Root);
    }
    bsp->Roots.Free();
    bsp->Root = nullptr;
    bsp->Free();
  }
  // On this thread, in the order of the one-thread constructions: the sources,
  // the marks they set, and the world positions of the objects gathered as they
  // are (a placed mesh is gathered at once: one mesh may serve several trees).
  if (day) add(q->BSPDayLight, true, q->DayLightVector, DaySources(q, daylight));
  for (int l = 0; l < lights; ++l) {
    CBSPLight* bsp = q->BSPLights[l];
    const CVector L = LightPosition(q->Renderer, l);
    const int h = Host(q, L);
    bsp->LightObject = h;
    add(bsp, false, L, PointSources(q, h, L, f * 2 * q->LightFadeRadius, kLinkDepth));
  }
  for (Piece& p : pieces) {
    CObject3D* o = p.source.object;
    if (p.source.entry == kItself) o->Calculate();
    if (p.source.entry != kPlaced) continue;
    o->Rot.Init(0, 0, 0);
    o->Coo = p.source.position;
    o->Calculate();
    if (GeneratorRoom(&p.filled, Vertices(o), Faces(o))) p.filled->AddCalc(o);
  }

  // What waits: each light's index on its patches; an object's records on
  // every patch work that reads the object.
  std::vector<int> piecesLeft(builds.size(), 0);
  std::unordered_map<const CObject3D*, int> readers;
  for (const Piece& p : pieces) {
    ++piecesLeft[(size_t)p.construction];
    ++readers[p.source.object];
  }
  std::unordered_map<const CObject3D*, std::vector<int>> waiting;  // entries by object
  std::vector<Item> first;
  if (records)
    for (int e : records->firsts) {
      const CObject3D* o = q->World[records->objects[e]];
      if (readers.count(o))
        waiting[o].push_back(e);
      else
        first.push_back({Item::RECORDS, e, RecordsCost(o)});
    }
  // A piece goes by the longest work it holds back: its light's index, or
  // the records of its object.
  std::vector<long long> gathered(builds.size(), 0);
  for (const Piece& p : pieces) gathered[(size_t)p.construction] += Faces(p.source.object);
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& p = pieces[k];
    const auto held = waiting.find(p.source.object);
    const double after = std::max(IndexCost(gathered[(size_t)p.construction]),
                                  held == waiting.end() ? 0.0 : RecordsCost(p.source.object));
    first.push_back({Item::PIECE, (int)k, PieceCost(p.source.object) + after});
  }
  for (size_t c = 0; c < builds.size(); ++c)
    if (piecesLeft[c] == 0) first.push_back({Item::INDEX, (int)c, 0});
  const int kFreed = 256;
  const int runs = (int)((old.size() + kFreed - 1) / kFreed);
  for (int r = 0; r < runs; ++r) first.push_back({Item::FREED, r, kFreedCost});
  const int items = (int)pieces.size() + (int)builds.size() + runs + (records ? (int)records->firsts.size() : 0);
  ReadyItems work(items);
  work.Add(first);
  std::mutex counts;  // piecesLeft, readers, waiting

  const int threads = std::max(1, std::min(workers, items));
  std::vector<CGenerator*> scratch((size_t)threads, nullptr);
  TakeSpares(&scratch);
  RunTasks(threads, threads, [&](int w) {
    for (Item item; work.Take(&item);) {
      // An item that throws makes nothing ready: the others end, and RunTasks
      // throws again.
      struct Done {
        ReadyItems& work;
        ~Done() { work.Finished(); }
      } done{work};
      if (item.kind == Item::PIECE) {
        Piece& p = pieces[(size_t)item.arg];
        PatchesOf(p, builds[(size_t)p.construction], scratch[(size_t)w]);
        DeleteGenerator(p.filled);
        p.filled = nullptr;
        std::vector<Item> next;
        bool joined = false;
        {
          std::lock_guard<std::mutex> hold(counts);
          joined = --piecesLeft[(size_t)p.construction] == 0;
          if (--readers[p.source.object] == 0) {
            auto it = waiting.find(p.source.object);
            if (it != waiting.end())
              for (int e : it->second) next.push_back({Item::RECORDS, e, RecordsCost(p.source.object)});
          }
        }
        if (joined) {
          // The light's trees in the order a single thread adds them.
          const Construction& c = builds[(size_t)p.construction];
          for (const Piece& o : pieces)
            if (o.construction == p.construction)
              for (size_t i = 0; i < o.roots.size(); ++i) c.bsp->AddBuilt(o.roots[i], o.boxes[i]);
          next.push_back({Item::INDEX, p.construction, IndexCost(c)});
        }
        work.Add(next);
      } else if (item.kind == Item::INDEX) {
        const Construction& c = builds[(size_t)item.arg];
        if (c.day)
          c.bsp->IndexDayLight(c.at, 1);
        else
          c.bsp->IndexPointLight(c.at, 1);
      } else if (item.kind == Item::RECORDS) {
        (*records->highest)[(size_t)item.arg] = records->scene->LightmapRecordsOf(records->objects[item.arg]);
      } else {
        for (size_t t = (size_t)item.arg * kFreed; t < old.size() && t < (size_t)(item.arg + 1) * kFreed; ++t)
          CBSPLight::FreeNode(old[t]);
      }
    }
  });
  GiveSpares(&scratch);
}

}  // namespace

void QEL::CalculeShadowTrees(bool day, int daylight, float f, int workers) {
  BuildShadowTrees(this, day, daylight, f, workers, nullptr);
}

void QEL::CalculeShadowTreesAndReserve(bool day, int daylight, float f, int workers, const int* objects, int count) {
  if (count <= 0) {
    BuildShadowTrees(this, day, daylight, f, workers, nullptr);
    return;
  }
  std::vector<int> highest((size_t)count, -1);
  std::vector<int> again;
  Records r{this, objects, FirstLightmapEntries(objects, count, &again), &highest};
  BuildShadowTrees(this, day, daylight, f, workers, &r);
  for (int k : again) highest[(size_t)k] = LightmapRecordsOf(objects[k]);
  NumberLightmapObjects(objects, count, highest.data());
}
