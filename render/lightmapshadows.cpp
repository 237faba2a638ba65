// Shadows cut into the light-map cells of a collision mesh's face groups: the
// casting faces are cut by each group's light volume (kept in the group per
// light), projected onto its plane and written with the receiver's mapping and
// two light-map cell positions, recorded as ranges for a later draw or bake.
#include <vector>

#include "mesh/booleans/orthobsp.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "render/lightproj.h"

using namespace lightproj;

namespace {

// Slot of the shadow cell by the light mask left once the light's bits are cleared.
const int kCellSlot[8] = {-1, 0, 2, 3, 4, 5, 6, 7};

// A face's three light slots are the low three bytes of its nL; its cell size
// in quarter tiles is shadow2, its pass number ref; shadow marks a source face
// already written whole.
int LightSlot(const CFace& f, int k) { return (unsigned(f.nL) >> (8 * k)) & 0xFF; }

// The list record at position i, null outside the list.
CLightmap* Cell(CList<CLightmap>* list, long long i) {
  if (!list || i < 0 || i >= list->Count()) return nullptr;
  return (*list)[int(i)];
}

// The group's volume for this light: from its cache, or built and cached.
CBSPVolumic* CachedVolume(CFaceGROUP* g, CObject3D* recv, int light, const CVector& L) {
  if (!g->Volumes) g->Volumes = new CList<CGroupVolume>;
  for (CElement<CGroupVolume>* e = g->Volumes->First; e; e = e->next)
    if (e->data.Light == light) return &e->data.Tree;
  CGroupVolume* v = g->Volumes->InsertLast();
  v->Light = light;
  v->Tree.BuildGroupVolume(recv, g, -1, 1, L);
  return &v->Tree;
}

// The working arrays move from one record to the other; `from` keeps none.
void Lend(CBSPVolumic* from, CBSPVolumic* to) {
  to->Faces = from->Faces, to->nFaces = from->nFaces, to->MaxFaces = from->MaxFaces;
  to->Vertices = from->Vertices, to->nVertices = from->nVertices, to->MaxVertices = from->MaxVertices;
  from->Faces = nullptr, from->Vertices = nullptr;
  from->nFaces = from->MaxFaces = from->nVertices = from->MaxVertices = 0;
}

bool FiguresComplete(const CFaceGROUP* g) {
  if (!g->Figures) return true;
  for (CElement<CFigure>* e = g->Figures->First; e; e = e->next)
    if (e->data.Count() == 0) return false;
  return true;
}

CVector2 CellCoordinates(const CLightmap* c, const CVector2& m, int size, float k) {
  return CVector2{{((c->tileX + c->cellX / 4.0f) + m.u * size / 4.0f) * k},
                  {((c->tileY + c->cellY / 4.0f) + m.v * size / 4.0f) * k}};
}

}  // namespace

void C3DAPI::LightShadowsMeshMappingBL(int light, CObject3D* occluder, CCollisionMesh* mesh, unsigned int flags) {
  CVector L;
  if (!occluder || !mesh || !mesh->Object || !drawOn || !LightPosition(this, light, &L) || !shadowMappedBuffer)
    return;
  CVertexBuffer* vb = shadowMappedBuffer;
  const bool fresh = (flags & 16) != 0;
  if (fresh) ClearRanges(vb);
  mesh->Actualise(0);
  CObject3D* recv = mesh->Object;
  CVector C;
  CObject3D* src = PlaceSource(this, occluder, recv, L, &C);
  for (int i = 0; i < src->nFaces; ++i) src->Faces[i].shadow = 0;
  Scratch s;
  if (!s.Start(src->nVertices, src->nFaces)) return;
  CVector points[5];
  Frustum(C, src->Radius, L, 1.0f, 0.25f, 5.0f, points);
  CList<CFaceGROUP*>* list = mesh->Tree.FrustumGetGroupList(points, mesh->M);
  Emission e;
  e.Begin(this, vb, fresh ? 0 : vb->vertex_count, fresh ? 0 : vb->index_count / 3);
  s.CopyVertices(src);
  std::vector<long long> keys;
  std::vector<std::vector<CFaceGROUP*>> buckets;
  Bucket(list,
         [](const CFaceGROUP& g) { return (long long)g.LightMap * 4096 + g.nT + (long long)g.Tag * 268435456; },
         &keys, &buckets);
  const float k = SIZE_LIGHTMAPS / 256.0f;
  const CVector4 L4{L.x, L.y, L.z, 1.0f};
  for (size_t b = 0; b < buckets.size(); ++b) {
    const long long base = (keys[b] >> 12) & 0xFFFF;
    const int firstVertex = e.vertices, firstTriangle = e.triangles;
    int pageS = 0, pageP = 0, pass = 0;
    for (CFaceGROUP* g : buckets[b]) {
      const int lead = LeadingFace(g, recv);
      if (lead < 0) continue;
      const CFace& f = recv->Faces[lead];
      int mask = f.tag;
      bool present = false;
      for (int slot = 0; slot < 3; ++slot) {
        if (LightSlot(f, slot) != light) continue;
        present |= (mask >> slot) & 1;
        mask &= ~(1 << slot);
      }
      mask &= 7;
      const CLightmap* P = Cell(lightmaps, base + 1);
      const CLightmap* S = mask ? Cell(lightmaps, kCellSlot[mask] + base) : Cell(lightmaps, 0);
      if (!P || !S) continue;
      pageS = S->page, pageP = P->page, pass = f.ref;
      const CVector n = f.NormCalc;
      const CVector A = recv->Vertices[f.v0].Calc;
      CPlane plane{n.x, n.y, n.z, -n.dot(A)};
      plane.Normalise();
      CMatrix SM;
      SM.ShadowProjection(L4, plane);
      if (!present || (FaceCentre(recv, f) - L).dot(n) >= 0) continue;
      if (!FlagInFront(src, n, A, L) || !FiguresComplete(g)) continue;
      CBSPVolumic* volume = CachedVolume(g, recv, light, L);
      s.Reset();
      CastingPieces(&s, src, true, true);
      Lend(&s.vol, volume);
      volume->InOutNoMapFaces(0, 0, volume->Root, -1);
      Lend(volume, &s.vol);
      s.Follow();
      if (s.Classify(true) == 0) continue;
      CShortVertexMap* v = s.vol.Vertices;
      for (int i = 0; i < s.vol.nFaces; ++i) {
        const CShortFaceMap& p = s.vol.Faces[i];
        if (p.Code == 1 && !p.Cut && p.Face >= 0 && p.Face < src->nFaces) src->Faces[p.Face].shadow = 1;
      }
      FaceFrame fr;
      fr.Init(recv, f);
      const int size = f.shadow2;
      for (int i = 0; i < s.vol.nVertices; ++i) {
        CShortVertexMap& c = v[i];
        s.index[size_t(i)] = -1;
        if (!c.Mark) continue;
        const CVector4 X = CVector4{c.Calc.x, c.Calc.y, c.Calc.z, 1.0f} * SM;
        if (X.w == 0) {
          c.Mark = 0;
          c.Diff = -1;
          continue;
        }
        const CVector Q{X.x / X.w, X.y / X.w, X.z / X.w};
        c.Diff = (Q - L).Norme() - (c.Calc - L).Norme();
        c.Calc = Q;
      }
      for (int i = 0; i < s.vol.nVertices; ++i) {
        const CShortVertexMap& c = v[i];
        if (!c.Mark || !(c.Diff > -SMALLF3)) continue;
        const int at = e.Vertex();
        if (at < 0) continue;
        const CVector2 m2 = fr.Map2(c.Calc);
        vb->SetVertex(at, c.Calc);
        vb->SetTexCoo(at, fr.Map(c.Calc));
        vb->SetTexCoo2(at, CellCoordinates(S, m2, size, k));
        if (vb->texcoords2) vb->SetTexCoo3(at, CellCoordinates(P, m2, size, k));
        s.index[size_t(i)] = at;
      }
      for (int i = 0; i < s.vol.nFaces; ++i) {
        const CShortFaceMap& p = s.vol.Faces[i];
        if (p.Code != 1) continue;
        if (v[p.v0].Diff <= -SMALLF3 || v[p.v1].Diff <= -SMALLF3 || v[p.v2].Diff <= -SMALLF3) continue;
        e.Triangle(s.index[size_t(p.v0)], s.index[size_t(p.v1)], s.index[size_t(p.v2)]);
      }
    }
    if (e.triangles > firstTriangle)
      AppendRange(vb, 3 * firstTriangle, 3 * e.triangles, firstVertex, e.vertices, int(keys[b] & 0xFFF), 0, pageS,
                  pageP, pass);
  }
  e.End();
  vb->groups_used = 1;
}
