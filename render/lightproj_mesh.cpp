// Textures cast from a point light onto the coplanar face groups of a collision
// mesh: a whole textured mesh (a stained window throwing its colours around), or
// a textured quad standing in space (a leaf's shadow). Both go through one path:
// each group facing the light is given the pyramid from the light through its
// outline, the projector's triangles are cut by it, and the inside pieces are
// flattened onto the group's plane and appended to the current projection buffer
// with reversed winding, one index range per texture of the receiving groups.
#include <math.h>  // Required for: isfinite()

#include <vector>

#include "mesh/booleans/orthobsp.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "render/lightproj.h"
#include "render/placement.h"

using namespace lightproj;

namespace {

// A mesh projector lights the groups turned towards it by more than this.
const float kMeshFacing = -0.1f;
// A quad lights a group only when every ray from the light through the grid
// meets the group's plane beyond this share of the way.
const float kPlaneShare = 0.9f;
// Above this |d.y| the light counts as steep.
const float kSteep = 0.9f;
// Largest quad grid: (n + 1)^2 copies and 2 n^2 pieces.
const int kMaxGrid = 99;

struct Piece {
  int a, b, c;
};

// The projector's triangles over the scratch's source copies (which carry its
// texture coordinates), and how its projections are tested and written.
struct Source {
  std::vector<Piece> pieces;
  bool quad = false;          // the grid of a quad: plane and gap tests apply
  bool faceMap = false;       // the receiver's mapping first, the projector's second
  float gapLimit = 0;         // quad: smallest gap of a written triangle (exclusive)
  bool rangeByGroup = false;  // quad: the range's main texture is the groups'
};

void Place(CObject3D* obj, CVector* position) {
  CMatrix M, R;
  PlaceObject(obj, nullptr, &M, &R);
  obj->Calculate(&M, &R);
  if (position) *position = M.getTranslation();
}

bool Finite(const CVector& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

// The group's leading face mapping, false when it cannot map (an edge along
// the other or a zero normal).
bool FrameUsable(const FaceFrame& fr) { return fr.eb != 0 && fr.fc != 0 && isfinite(fr.eb) && isfinite(fr.fc); }

// Every ray from L through a source copy meets the plane (N, P0) beyond the
// plane share of the way.
bool PlaneBeyond(const Scratch& s, const CVector& N, const CVector& P0, const CVector& L) {
  for (int i = 0; i < s.copies; ++i)
    if (!(PlaneRatio(N, P0, L, s.vol.Vertices[i].Calc) > kPlaneShare)) return false;
  return true;
}

// One group: its volume, the source cut by it, the inside pieces projected onto
// the leading face's plane and written.
void ProjectGroup(CObject3D* recv, CFaceGROUP* g, const CVector& L, const CVector& d, const Source& src, Scratch* s,
                  Emission* e) {
  const int lead = LeadingFace(g, recv);
  if (lead < 0) return;
  const CFace& f = recv->Faces[lead];
  const CVector N = f.NormCalc;
  const CVector P0 = recv->Vertices[f.v0].Calc;
  if (src.quad) {
    CVector toCentre = FaceCentre(recv, f) - L;
    toCentre.Normalise();
    if (!(N.dot(d) < 0) || !(N.dot(toCentre) < 0)) return;
    if (!PlaneBeyond(*s, N, P0, L)) return;
  } else if (!(N.dot(d) < kMeshFacing)) {
    return;
  }
  FaceFrame fr;
  fr.Init(recv, f);
  if (!FrameUsable(fr)) return;
  s->Reset();
  s->vol.BuildGroupVolume(recv, g, -1, -1, L);
  if (s->vol.Root) {
    for (const Piece& p : src.pieces)
      if (!s->AddPiece(p.a, p.b, p.c, -1)) break;
  }
  if (s->vol.Root && s->vol.nFaces > 0) {
    s->vol.InOut(0, 0, s->vol.Root, -1);
    s->Follow();
  }
  if (s->vol.Root && s->vol.nFaces > 0 && s->Classify(true) > 0) {
    const CPlane plane{N.x, N.y, N.z, -N.dot(P0)};
    CMatrix S;
    S.ShadowProjection(CVector4{L.x, L.y, L.z, 1.0f}, plane);
    CVertexBuffer* vb = e->vb;
    CShortVertexMap* v = s->vol.Vertices;
    for (int i = 0; i < s->vol.nVertices; ++i) {
      CShortVertexMap& c = v[i];
      s->index[size_t(i)] = -1;
      if (!c.Mark) continue;
      const CVector4 X = CVector4{c.Calc.x, c.Calc.y, c.Calc.z, 1.0f} * S;
      const CVector p{X.x / X.w, X.y / X.w, X.z / X.w};
      c.Diff = (p - L).Norme() - (c.Calc - L).Norme();
      if (X.w == 0 || !Finite(p)) continue;
      const int at = e->Vertex();
      if (at < 0) continue;
      vb->SetVertex(at, p);
      if (src.faceMap) {
        vb->SetTexCoo(at, fr.Map(p));
        vb->SetTexCoo2(at, c.Map);
      } else {
        vb->SetTexCoo(at, c.Map);
      }
      if (!(src.quad && src.faceMap)) vb->SetColor(at, 1, 1, 1, 1);
      s->index[size_t(i)] = at;
    }
    for (int i = 0; i < s->vol.nFaces; ++i) {
      const CShortFaceMap& p = s->vol.Faces[i];
      if (p.Code != 1) continue;
      if (src.quad && !(v[p.v0].Diff > src.gapLimit && v[p.v1].Diff > src.gapLimit && v[p.v2].Diff > src.gapLimit))
        continue;
      e->Triangle(s->index[size_t(p.v0)], s->index[size_t(p.v1)], s->index[size_t(p.v2)]);
    }
  }
  s->vol.Free();
}

// The projection path shared by both projectors, from the receiver's world data
// to the draw: groups bucketed by texture, each bucket's triangles one range.
void ProjectOnto(C3DAPIBASE* api, CCollisionMesh* mesh, CList<CFaceGROUP*>* list, const CVector& L, const CVector& d,
                 const Source& src, Scratch* s, int flags) {
  CObject3D* recv = mesh->Object;
  CVertexBuffer* vb = api->shadowMappedBuffer;
  const bool fresh = (flags & 1) != 0;
  if (fresh) ClearRanges(vb);
  Emission e;
  e.Begin(api, vb, fresh ? 0 : vb->vertex_count, fresh ? 0 : vb->index_count / 3);
  vb->groups_used = 1;
  std::vector<long long> keys;
  std::vector<std::vector<CFaceGROUP*>> buckets;
  const auto texture = [](const CFaceGROUP& g) { return (long long)g.nT; };
  Bucket(list, texture, &keys, &buckets);
  const int current = api->textures[0];
  for (size_t b = 0; b < buckets.size(); ++b) {
    const int firstVertex = e.vertices, firstTriangle = e.triangles;
    for (CFaceGROUP* g : buckets[b]) ProjectGroup(recv, g, L, d, src, s, &e);
    if (e.triangles > firstTriangle)
      AppendRange(vb, 3 * firstTriangle, 3 * e.triangles, firstVertex, e.vertices,
                  src.rangeByGroup ? int(keys[b]) : current, current, -1, 0, 0);
  }
  CMatrix id;
  id.Id();
  api->LoadWorldMatrix(id);
  e.End();
  if (e.triangles > e.startTriangle && DrawingProjections(api)) Draw(api, vb, 4);
}

// The receiver's world data from its placement, after the collision mesh's own.
CObject3D* ActualReceiver(CCollisionMesh* mesh) {
  mesh->Actualise(0);
  CObject3D* recv = mesh->Object;
  Place(recv, nullptr);
  return recv;
}

}  // namespace

void C3DAPI::LightProjectMesh(int light, CObject3D* projector, CCollisionMesh* mesh, int flags) {
  CVector L;
  if (!drawOn || !projector || !mesh || !mesh->Object || !LightPosition(this, light, &L) || !shadowMappedBuffer) return;
  ActualReceiver(mesh);
  CVector position;
  Place(projector, &position);
  CVector d = position - L;
  d.Normalise();
  Scratch s;
  if (!s.Start(projector->nVertices, projector->nFaces)) return;
  s.CopyVertices(projector);
  Source src;
  src.faceMap = (flags & 2) != 0;
  for (int i = 0; i < projector->nFaces; ++i) {
    const CFace& f = projector->Faces[i];
    if (FaceValid(projector, i) && f.v0 < s.copies && f.v1 < s.copies && f.v2 < s.copies)
      src.pieces.push_back({f.v0, f.v1, f.v2});
  }
  ProjectOnto(this, mesh, mesh->Tree.GetGroupList(), L, d, src, &s, flags);
}

void C3DAPI::LightProjectTextureMesh(int light, CVector centre, float a, float b, CCollisionMesh* mesh, int n,
                                     int flags) {
  CVector L;
  if (!drawOn || !mesh || !mesh->Object || !LightPosition(this, light, &L) || !shadowMappedBuffer) return;
  if (n <= 0 || !Finite(centre) || !isfinite(a) || !isfinite(b)) return;
  if (n > kMaxGrid) n = kMaxGrid;
  CVector d = centre - L;
  const float length = d.Norme();
  if (!(length > 0) || !isfinite(length)) return;
  d = d / length;
  ActualReceiver(mesh);
  CVector e0, e1;
  e0.Base(d, 0);
  e1.Base(d, 1);
  const CVector U = e0 * a, V = e1 * b;
  const float r = sqrtf(a * a + b * b);
  const bool framed = (flags & 4) != 0, steep = fabsf(d.y) > kSteep;
  const CVector origin = framed && !steep ? centre - V : centre - U - V;
  const int side = n + 1;
  Scratch s;
  if (!s.Start(side * side, 2 * n * n)) return;
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j) {
      const float u = float(j) / n, w = float(k) / n;
      CShortVertexMap& c = s.vol.Vertices[j + k * side];
      c = CShortVertexMap{};
      c.Calc = c.Stok = origin + U * (2 * u) + V * (2 * w);
      c.Map = CVector2{{u}, {w}};
    }
  s.copies = s.vol.nVertices = side * side;
  Source src;
  src.quad = true;
  src.faceMap = (flags & 2) != 0;
  src.gapLimit = -r;
  src.rangeByGroup = true;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j) {
      const int g = j + k * side;
      src.pieces.push_back({g, g + n + 2, g + 1});
      src.pieces.push_back({g, g + n + 1, g + n + 2});
    }
  CList<CFaceGROUP*>* list;
  if (framed) {
    // The unit vectors of U and V (the bases turned with a negative size).
    const CVector Uh = a < 0 ? e0 * -1.0f : e0, Vh = b < 0 ? e1 * -1.0f : e1;
    const CVector E = centre + d * r;
    CVector points[5] = {L, E, E, E, E};
    if (steep) {
      points[1] = E + (Vh - Uh) * r;
      points[2] = E - (Uh + Vh) * r;
      points[3] = E + (Uh - Vh) * r;
      points[4] = E + (Uh + Vh) * r;
    } else {
      points[1] = E + Vh * r;
      points[2] = E - Vh * r;
      points[3] = E + (Uh * 2.0f - Vh) * r;
      points[4] = E + (Uh * 2.0f + Vh) * r;
    }
    list = mesh->Tree.FrustumGetGroupList(points, mesh->M);
  } else {
    list = mesh->Tree.GetGroupList();
  }
  ProjectOnto(this, mesh, list, L, d, src, &s, flags);
}
