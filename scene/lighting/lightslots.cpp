// Object boxes and light slots: the world object an added object stands in,
// the lights each object lists (world objects by link distance from each
// light's room, added objects by distance), and the six slots filled from them;
// the buffers an impostor shares with its source.
#include <math.h>    // Required for: sqrtf
#include <string.h>  // Required for: memcpy

#include <algorithm>  // Required for: std::copy
#include <utility>    // Required for: std::swap
#include <vector>

#include "foundation/rsqrt.h"  // Required for: RsqrtEstimate
#include "mesh/builder/builder.h"  // Required for: DeleteGenerator
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/drawhelpers.h"
#include "scene/lighting/bounds.h"
#include "scene/qel.h"

using namespace scenebounds;

namespace {

// Distance from p to where the segment p-q meets o, 10,000 when it misses.
float RayDistance(CObject3D* o, CVector p, CVector q) {
  CVector from = p;
  if (!o->IntersectObjet(from, q, p)) return 10000.0f;
  const CVector d = o->HitPoint - p;
  return sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
}

float Distance2(const CVector& a, const CVector& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

// An interior candidate a against an exterior candidate b for p: b only when a
// ray from p meets b first.
int Contest(CObject3D* a, int ia, CObject3D* b, int ib, const CVector& p) {
  const bool bNearer = Distance2(b->Coo, p) <= Distance2(a->Coo, p);
  const CVector t = bNearer ? b->Coo : a->Coo;
  const float* box = (bNearer ? b : a)->Bounds;
  float da = RayDistance(a, p, t), db = RayDistance(b, p, t);
  if (da <= 1000.0f && db <= 1000.0f) return db < da ? ib : ia;
  // Eight more rays at T's height, toward the corners and the middles of the
  // sides of the nearer one's box, taken 85 % of the way from T: the sides
  // chosen as x (min, max, or T's own) and z.
  static const int kSides[8][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, -1}, {1, -1}, {-1, 0}, {-1, 1}};
  for (const auto& side : kSides) {
    CVector q = t;
    if (side[0] >= 0) q.x = 0.85f * box[side[0]] + 0.15f * t.x;
    if (side[1] >= 0) q.z = 0.85f * box[4 + side[1]] + 0.15f * t.z;
    da = RayDistance(a, p, q);
    db = RayDistance(b, p, q);
    if (da <= 1000.0f && db <= 1000.0f && db < da) return ib;
  }
  return ia;
}

}  // namespace

// The world object holding p, among those without keys and bone tree: an
// interior object whose box holds p (its y range raised by 5 % of its height),
// the highest, or an exterior object whose box grown by 2.5 holds p, the nearest
// by position; with both, the exterior one only when a ray from p meets it
// first; with neither, an exterior object whose x and z ranges grown by 6 hold p.
int QEL::WO_w_added(CVector p) {
  const int n = WorldCount(this);
  int inner = -1, outer = -1;
  float top = 0.0f, nearest = 0.0f;
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = World[i];
    if (!o || o->nKeys != 0 || WorldTrees[i]) continue;
    const float* b = o->Bounds;
    if (o->Status != 2) {
      const float raise = 0.05f * (b[3] - b[2]);
      if (b[0] < p.x && p.x < b[1] && b[2] + raise < p.y && p.y < b[3] + raise && b[4] < p.z && p.z < b[5] &&
          (inner < 0 || b[3] > top)) {
        top = b[3];
        inner = i;
      }
      continue;
    }
    const float m = 2.5f;
    if (!(b[0] - m < p.x && p.x < b[1] + m && b[2] - m < p.y && p.y < b[3] + m && b[4] - m < p.z && p.z < b[5] + m))
      continue;
    const float d = Distance2(o->Coo, p);
    if (outer < 0 || d < nearest) {
      nearest = d;
      outer = i;
    }
  }
  if (inner >= 0 && outer >= 0) return Contest(World[inner], inner, World[outer], outer, p);
  if (inner >= 0) return inner;
  if (outer >= 0) return outer;
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = World[i];
    if (!o || o->nKeys != 0 || WorldTrees[i] || o->Status != 2) continue;
    const float* b = o->Bounds;
    if (b[0] - 6 < p.x && p.x < b[1] + 6 && b[4] - 6 < p.z && p.z < b[5] + 6) return i;
  }
  return -1;
}


namespace {

const int kListedLights = 15;  // candidates an object lists, in light-table order
const int kFilledSlots = 6;
const int kDayLight = -666;
const int kAddedSlots = 16;  // the added-light slots follow the sixteen world-light slots

int LightCount(const QEL* q) {
  if (!q->Renderer) return 0;
  return q->nbLights < 0 ? 0 : q->nbLights > RENDER_LIGHTS ? RENDER_LIGHTS : q->nbLights;
}

CVector LightAt(const QEL* q, int l) {
  const float* p = q->Renderer->lights[l].pos;
  return CVector{p[0], p[1], p[2]};
}

// |a - b| from the reciprocal square root estimate and one Newton step.
float FastDistance(const CVector& a, const CVector& b) {
  const float d2 = Distance2(a, b);
  if (d2 != d2) return d2;
  if (d2 < 1.1754944e-38f) return 0.0f;
  if (!(d2 < 3.0e38f)) return 3.0e38f;
  float r = RsqrtEstimate(d2);
  r = r * (1.5f - 0.5f * d2 * r * r);
  return d2 * r;
}

// The distance an added object lists: cut to an integer; a far or undefined
// one counts as the largest listed.
int ListedDistance(const CVector& a, const CVector& b) {
  const float d = FastDistance(a, b);
  return d >= 0.0f && d < 32767.0f ? (int)d : 32767;
}

// The added object whose mesh added object i shows, -1 none (or a source that is
// not another added object of the table).
int SourceOf(const QEL* q, int i) {
  const CObject3D* o = q->Added[i];
  if (!o) return -1;
  const int s = o->Impostor;
  return s >= 0 && s < AddedCount(q) && s != i && q->Added[s] ? s : -1;
}

bool HeldByAnother(const QEL* q, int i, const CVertexBuffer* vb) {
  const int na = AddedCount(q);
  for (int j = 0; j < na; ++j)
    if (j != i && (q->AddedVB[j] == vb || q->AddedEdgesVB[j] == vb)) return true;
  return false;
}

// The scene's own generator: its arrays and the record.
void ReleaseSceneGenerator(QEL* q) {
  DeleteGenerator(q->Generator);
  q->Generator = nullptr;
}

void VertexBox(CObject3D* o) {
  o->Calculate();
  WorldBox(o);
}

void Record(QEL* q, int i, int light, int distance) {
  unsigned char& n = q->ObjectLightCount[i];
  if (n >= kListedLights) return;
  q->ObjectLights[i][n][0] = (short)light;
  q->ObjectLights[i][n][1] = (short)(distance > 32767 ? 32767 : distance < -32768 ? -32768 : distance);
  ++n;
}

// Object i's listed lights nearest first (an unreached distance -1 counts 100),
// by exchange sort, into slots 0 to 5 from first: the day light first when
// asked, then the lights, -1 after.
void SortAndFill(QEL* q, int i, int* slots, bool day) {
  const int n = q->ObjectLightCount[i] > kListedLights ? kListedLights : q->ObjectLightCount[i];
  short(*e)[2] = q->ObjectLights[i];
  for (int a = 0; a < n; ++a)
    if (e[a][1] == -1) e[a][1] = 100;
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      if (e[b][1] < e[a][1]) {
        std::swap(e[a][0], e[b][0]);
        std::swap(e[a][1], e[b][1]);
      }
  int k = 0;
  if (day) slots[k++] = kDayLight;
  for (int a = 0; a < n && k < kFilledSlots; ++a) slots[k++] = e[a][0];
  while (k < kFilledSlots) slots[k++] = -1;
}

// Whether the added objects take the day light in the whole-scene pass: an
// exterior world object, or an exterior added object in a scene without world
// objects or beside an added object of radius above 32.
bool AddedDayLight(const QEL* q) {
  const int nw = WorldCount(q), na = AddedCount(q);
  for (int i = 0; i < nw; ++i)
    if (q->World[i] && q->World[i]->Status == 2) return true;
  bool exterior = false, large = false;
  for (int i = 0; i < na; ++i) {
    if (!q->Added[i]) continue;
    exterior = exterior || (q->Added[i]->Status & 3) == 2;
    large = large || q->Added[i]->Radius > 32.0f;
  }
  return exterior && (nw == 0 || large);
}

// Whether world object i links to an "Empty" world object without keys.
bool LinksToEmpty(const QEL* q, int i) {
  const int nw = WorldCount(q);
  for (int k = 0; k < LinkCount(q, i); ++k) {
    const int l = q->worldAdjacency[i][k];
    if (l >= 0 && l < nw && q->World[l] && q->World[l]->Status == 0 && q->World[l]->nKeys == 0) return true;
  }
  return false;
}

// The world object that holds light position p for the merging.
int WorldHost(const QEL* q, const CVector& p) {
  const int nw = WorldCount(q);
  for (int i = 0; i < nw; ++i) {
    const CObject3D* o = q->World[i];
    if (o && o->Status == 0 && !q->WorldTrees[i] && StrictlyInside(p, o->Bounds)) return i;
  }
  for (int i = 0; i < nw; ++i) {
    const CObject3D* o = q->World[i];
    if (o && o->Status == 2 && !q->WorldTrees[i] && LinksToEmpty(q, i) && StrictlyInside(p, o->Bounds)) return i;
  }
  int host = -1;
  float nearest = 10000000.0f;
  for (int i = 0; i < nw; ++i) {
    if (!q->World[i]) continue;
    const float d = FastDistance(q->World[i]->Coo, p);
    if (d < nearest) {
      nearest = d;
      host = i;
    }
  }
  return host;
}

// The added object, from first on, that holds light position p.
int AddedHost(const QEL* q, const CVector& p, int first) {
  const int na = AddedCount(q);
  for (int i = first; i < na; ++i)
    if (q->Added[i] && StrictlyInside(p, q->Added[i]->Bounds)) return i;
  int host = -1;
  float nearest = 10000000.0f;
  for (int i = first; i < na; ++i) {
    if (!q->Added[i]) continue;
    const float d = FastDistance(q->Added[i]->Coo, p);
    if (d < nearest) {
      nearest = d;
      host = i;
    }
  }
  return host;
}

// The ground of added object i and the three world-light slots it carries.
void Ground(QEL* q, int i) {
  CObject3D* o = q->Added[i];
  const int ground = q->WO_w_added(o->Coo);
  q->AddedGround[i] = o->Status4 = ground;
  if (ground >= 0) memcpy(o->Properties, q->World[ground]->Properties, 3 * sizeof(int));
}

// Radii of the added objects from first on; an impostor takes its source's
// measures and shares (never owns) its main and shadow-volume buffers.
void AddedMeasures(QEL* q, int first) {
  const int na = AddedCount(q);
  for (int i = first; i < na; ++i) {
    CObject3D* o = q->Added[i];
    if (!o || SourceOf(q, i) >= 0) continue;
    o->Radius = o->CalculateRadius();
    o->BoxRadius = o->CalculateOptimalRadius();
  }
  for (int i = first; i < na; ++i) {
    const int s = SourceOf(q, i);
    if (s < 0) continue;
    CObject3D* o = q->Added[i];
    const CObject3D* src = q->Added[s];
    o->Radius = src->Radius;
    o->BoxRadius = src->BoxRadius;
    o->BoxCenter = src->BoxCenter;
    o->Lights[0].Shadow = src->Lights[0].Shadow;
    o->Status = src->Status;
    q->SRCleanWOAdded(i);
    // Buffers of its own from before it showed another mesh go; copies stay with
    // their owner.
    CVertexBuffer* own[2] = {q->AddedVB[i], q->AddedEdgesVB[i]};
    q->AddedVB[i] = q->AddedEdgesVB[i] = nullptr;
    for (int k = 0; k < 2; ++k) {
      if (!own[k] || (k == 1 && own[1] == own[0]) || HeldByAnother(q, i, own[k])) continue;
      q->ForgetAddedBuffer(own[k], i);
      ReleaseVertexBuffer(own[k]);
    }
    q->AddedVB[i] = q->AddedVB[s];
    q->AddedEdgesVB[i] = q->AddedEdgesVB[s];
  }
}

// The added part for the added objects from start on: boxes (impostors' moved
// from their source's, from impostorsFrom on), the lights listed by distance
// (each light's host searched from hostsFrom on), slots and grounds.
void AddedPart(QEL* q, int start, int impostorsFrom, int hostsFrom, bool day) {
  const int na = AddedCount(q);
  for (int i = start; i < na; ++i) {
    if (!q->Added[i]) continue;
    q->ObjectLightCount[i] = 0;
    if (SourceOf(q, i) < 0) VertexBox(q->Added[i]);
  }
  for (int i = impostorsFrom; i < na; ++i) {
    const int s = SourceOf(q, i);
    if (s < 0) continue;
    CObject3D* o = q->Added[i];
    const CObject3D* src = q->Added[s];
    q->AddedDrawingCode[i] = q->AddedDrawingCode[s];
    const CVector d{o->Coo.x - src->Coo.x, o->Coo.y - src->Coo.y, o->Coo.z - src->Coo.z};
    const float move[6] = {d.x, d.x, d.y, d.y, d.z, d.z};
    for (int k = 0; k < 6; ++k) o->Bounds[k] = src->Bounds[k] + move[k];
  }
  // The merging marks every added object; those before start keep their ground.
  std::vector<int> kept(q->AddedGround, q->AddedGround + start);
  const int lights = LightCount(q);
  for (int l = 0; l < lights; ++l) {
    const CVector p = LightAt(q, l);
    q->Recurs_MergeObjectsLightAdded(AddedHost(q, p, hostsFrom), p, q->LightFadeRadius, 0);
    for (int i = start; i < na; ++i)
      if (q->Added[i]) Record(q, i, l, ListedDistance(p, q->Added[i]->Coo));
  }
  std::copy(kept.begin(), kept.end(), q->AddedGround);
  for (int i = start; i < na; ++i)
    if (q->Added[i]) SortAndFill(q, i, q->Added[i]->Properties + kAddedSlots, day);
  for (int i = start; i < na; ++i)
    if (q->Added[i]) Ground(q, i);
}

// The world part: each light merged from its host over the links; every world
// object reached lists it with its link distance to the host; the nearest six
// fill the slots, after the day light on an exterior object.
void WorldPart(QEL* q) {
  const int nw = WorldCount(q);
  for (int i = 0; i < nw; ++i) {
    CObject3D* o = q->World[i];
    q->ObjectLightCount[i] = 0;
    if (!o) continue;
    VertexBox(o);
    o->EmissiveFaces = q->DetectFacesEmitances(o) >= 0 ? 1 : 0;
  }
  const int lights = LightCount(q);
  for (int l = 0; l < lights; ++l) {
    const CVector p = LightAt(q, l);
    const int host = WorldHost(q, p);
    q->Recurs_MergeObjectsLight(host, p, q->LightFadeRadius, 4);
    for (int w = 0; w < nw; ++w)
      if (q->World[w] && q->WorldGather[w] == 1) Record(q, w, l, q->DistanceLinkWO(-1, w, host, 0));
  }
  for (int w = 0; w < nw; ++w) {
    CObject3D* o = q->World[w];
    if (!o) continue;
    SortAndFill(q, w, o->Properties, o->Status == 2);
    q->WorldGather[w] = 0;
  }
}

}  // namespace

void QEL::Boxes() { Boxes(-1); }

// The whole scene (the only use passes -1): boxes, radii and the light slots of
// every world and added object.
void QEL::Boxes(int) {
  const int nw = WorldCount(this), na = AddedCount(this);
  for (int i = 0; i < nw; ++i)
    if (World[i])
      for (int& s : World[i]->Properties) s = -1;
  for (int i = 0; i < na; ++i) {
    CObject3D* o = Added[i];
    if (!o) continue;
    for (int& s : o->Properties) s = -1;
    if (o->child3) {
      DeleteObject(o->child3);
      o->child3 = nullptr;
    }
  }
  ReleaseSceneGenerator(this);
  for (int i = 0; i < nw; ++i) {
    if (!World[i]) continue;
    World[i]->Radius = World[i]->CalculateRadius();
    World[i]->BoxRadius = World[i]->CalculateOptimalRadius();
  }
  AddedMeasures(this, 0);
  WorldPart(this);
  AddedPart(this, 0, 0, 0, AddedDayLight(this));
  for (int w = 0; w < nw; ++w) {
    CObject3D* o = World[w];
    if (!o || !WorldTrees[w]) continue;
    const int ground = WO_w_added(o->Coo);
    WorldGather[w] = ground;
    if (ground >= 0) memcpy(o->Properties, World[ground]->Properties, 3 * sizeof(int));
  }
}

// The added objects from first on, after a command created or changed them;
// the day light exactly when the scene has no world objects.
void QEL::BoxesAdded(int first) {
  const int start = first < 0 ? 0 : first;
  if (start >= AddedCount(this)) return;
  AddedMeasures(this, start);
  AddedPart(this, start, start, 0, WorldCount(this) == 0);
}

void QEL::AddAddedToScene(int i) {
  if (i < 0 || i >= AddedCount(this) || !Added[i]) return;
  SortAndFill(this, i, Added[i]->Properties + kAddedSlots, false);
  Ground(this, i);
}

void QEL::ForgetSharedAddedBuffers(int i) {
  if (i < 0 || i >= AddedCount(this)) return;
  CVertexBuffer* held[2] = {AddedVB[i], AddedEdgesVB[i]};
  if (SourceOf(this, i) >= 0) {
    // An impostor's buffers are its source's; no other entry keeps one of its own.
    for (CVertexBuffer** e : {&AddedVB[i], &AddedEdgesVB[i]}) {
      if (!*e) continue;
      if (HeldByAnother(this, i, *e)) *e = nullptr;
      else ForgetAddedBuffer(*e, i);
    }
    return;
  }
  for (CVertexBuffer* vb : held) ForgetAddedBuffer(vb, i);
}

void QEL::ForgetAddedBuffer(const CVertexBuffer* vb, int keep) {
  if (!vb) return;
  for (int j = 0; j < SCENE_OBJECTS; ++j) {
    if (j == keep) continue;
    if (AddedVB[j] == vb) AddedVB[j] = nullptr;
    if (AddedEdgesVB[j] == vb) AddedEdgesVB[j] = nullptr;
  }
}

void QEL::SRCleanWOAdded(int i) {
  if (i < 0 || i >= AddedCount(this) || !Added[i] || SourceOf(this, i) >= 0) return;
  ForgetSharedAddedBuffers(i);
  if (AddedEdgesVB[i] == AddedVB[i]) AddedEdgesVB[i] = nullptr;
  ReleaseVertexBuffer(AddedEdgesVB[i]);
  ReleaseVertexBuffer(AddedVB[i]);
  ReleaseVertexBuffer(AddedEditVB[i]);
  ReleaseVertexBuffer(AddedDiffuseVB[i]);
}

int QEL::DetectFacesEmitances(CObject3D* o) {
  for (int f = 0; f < Faces(o); ++f) {
    const int slot = o->Faces[f].nT;
    if (slot >= 0 && slot < SCENE_SLOTS && Textures[slot].Present && Textures[slot].TextureKind == 2) return slot;
  }
  return -1;
}

void QEL::CalcBox(CObject3D* o) {
  if (!o) return;
  float* b = o->Bounds;
  b[0] = b[2] = b[4] = 10000000.0f;
  b[1] = b[3] = b[5] = -10000000.0f;
  for (int v = 0; v < Vertices(o); ++v) GrowBox(b, o->Vertices[v].Stok);
}
