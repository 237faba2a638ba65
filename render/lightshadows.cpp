// Shadows of an occluder cast from one light: onto a plane given by its
// equation (flat or with the plane's mapping), onto another object's faces, and
// onto the faces or coplanar face groups of a collision mesh found through a
// frustum behind the occluder.
#include <math.h>  // Required for: isfinite()

#include <vector>

#include "mesh/booleans/orthobsp.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "render/lightproj.h"
#include "render/placement.h"

using namespace lightproj;

namespace {

const float kThird = 0.33333334f;

// ---- Planes ---------------------------------------------------------------------

// Placement, facing tags from the local centres carried by M, and every vertex
// projected onto the plane: tag 1 where the projection fails.
void ProjectOntoPlane(C3DAPIBASE* api, CObject3D* occ, const CVector& L, float a, float b, float c, float d) {
  CMatrix M, R;
  PlaceObject(occ, nullptr, &M, &R);
  CMatrix id;
  id.Id();
  api->LoadWorldMatrix(id);
  for (int i = 0; i < occ->nFaces; ++i) {
    CFace& f = occ->Faces[i];
    if (!FaceValid(occ, i)) {
      f.tag = 0;
      continue;
    }
    const CVertex* v = occ->Vertices;
    const CVector centre = ((v[f.v0].Stok + v[f.v1].Stok + v[f.v2].Stok) * kThird) * M;
    const CVector n = f.Norm * R;
    f.tag = (centre - L).dot(n) >= 0 ? 1 : 0;
  }
  const CVector n{a, b, c};
  const float nL = n.dot(L);
  for (int i = 0; i < occ->nVertices; ++i) {
    CVertex& v = occ->Vertices[i];
    const CVector P = v.Stok * M;
    const float den = nL - n.dot(P);
    const float k = den != 0 ? (nL + d) / den : NAN;  // a ray parallel to the plane fails
    if (isfinite(k) && k >= 0) {
      v.tag = 0;
      v.Calc = L + (P - L) * k;
    } else {
      v.tag = 1;
    }
  }
}

// The casting faces whose three vertices projected and were written.
void PlaneTriangles(CObject3D* occ, Emission* e) {
  for (int i = 0; i < occ->nFaces; ++i) {
    const CFace& f = occ->Faces[i];
    if (f.tag != 1 || !FaceValid(occ, i)) continue;
    const CVertex* v = occ->Vertices;
    if (v[f.v0].tag || v[f.v1].tag || v[f.v2].tag) continue;
    if (f.v0 >= e->vertices || f.v1 >= e->vertices || f.v2 >= e->vertices) continue;
    e->Triangle(f.v0, f.v1, f.v2);
  }
}

// Room for every vertex of the occluder and a triangle for each casting face,
// then the vertex numbers taken: the count written.
int PlaneVertices(Emission* e, const CObject3D* occ) {
  int casting = 0;
  for (int i = 0; i < occ->nFaces; ++i) casting += occ->Faces[i].tag == 1;
  e->Reserve(occ->nVertices, casting);
  int written = 0;
  for (int j = 0; j < occ->nVertices && e->Vertex() >= 0; ++j) ++written;
  return written;
}

// The drawing switch is on, the light exists and there is a mapped buffer.
bool Ready(C3DAPIBASE* api, int light, CVector* L) {
  return api->drawOn && LightPosition(api, light, L) && api->shadowMappedBuffer;
}

// ---- Objects and meshes -----------------------------------------------------------

// Projects the flagged copies onto the receiver face's plane by the ray formula
// and writes them: mapping of the face, ambient colour; lift along the normal.
void WriteRayProjected(C3DAPIBASE* api, Scratch* s, const CObject3D* recv, const CFace& f, const CVector& L,
                       float lift, Emission* e) {
  FaceFrame fr;
  fr.Init(recv, f);
  const CVector n = f.NormCalc;
  s->Follow();
  for (int i = 0; i < s->vol.nVertices; ++i) {
    CShortVertexMap& c = s->vol.Vertices[i];
    s->index[size_t(i)] = -1;
    if (!c.Mark) continue;
    const CVector X = L + (c.Calc - L) * PlaneRatio(n, fr.A, L, c.Calc);
    const CVector2 uv = fr.Map(X);
    const int k = e->Vertex();
    if (k < 0) continue;
    e->vb->SetVertex(k, X + n * lift);
    e->vb->SetTexCoo(k, uv);
    e->vb->SetColor(k, api->ambient[0], api->ambient[1], api->ambient[2], 1.0f);
    s->index[size_t(i)] = k;
  }
}

void InsideTriangles(Scratch* s, Emission* e) {
  for (int i = 0; i < s->vol.nFaces; ++i) {
    const CShortFaceMap& p = s->vol.Faces[i];
    if (p.Code != 1) continue;
    e->Triangle(s->index[size_t(p.v0)], s->index[size_t(p.v1)], s->index[size_t(p.v2)]);
  }
}


// Cut by the listed planes of the volume, then classify by the tree.
int CutAndClassify(Scratch* s) {
  CBSPVolumic& v = s->vol;
  v.ListePlans(v.Root);
  v.nFaces = v.CutFaces(0, v.Faces, v.nFaces, -1);
  s->Follow();
  return v.nFaces > 0 ? s->Classify(false) : 0;
}

// One receiver face of an object shadow: volume, cut, projection, triangles.
void ShadowFace(C3DAPIBASE* api, Scratch* s, CObject3D* recv, int face, const CObject3D* occ, const CVector& L,
                float lift, Emission* e) {
  s->Reset();
  s->vol.BuildVolumeFace(recv, face, -1, -1, L);
  if (CastingPieces(s, occ, false, false) && CutAndClassify(s) > 0) {
    WriteRayProjected(api, s, recv, recv->Faces[face], L, lift, e);
    InsideTriangles(s, e);
  }
  s->vol.Free();
}

// Receiver and occluder placed and given world data, occluder faces tagged.
void PlacePair(C3DAPIBASE* api, CObject3D* occ, CObject3D* recv, const CVector& L) {
  CMatrix M, R;
  PlaceObject(recv, nullptr, &M, &R);
  recv->Calculate(&M, &R);
  PlaceObject(occ, occ, &M, &R);
  CMatrix id;
  id.Id();
  api->LoadWorldMatrix(id);
  occ->Calculate(&M, &R);
  FacingTags(occ, L);
}

void ObjectShadows(C3DAPI* api, int light, CObject3D* occ, CObject3D* recv, bool byTexture) {
  CVector L;
  if (!occ || !recv || !Ready(api, light, &L)) return;
  CVertexBuffer* vb = api->shadowMappedBuffer;
  ClearRanges(vb);
  PlacePair(api, occ, recv, L);
  Scratch s;
  if (!s.Start(occ->nVertices, occ->nFaces)) return;
  api->SetParams(6, 0);
  api->SetParams(10, 0);
  s.CopyVertices(occ);
  Emission e;
  e.Begin(api, vb, 0, 0);
  const float lift = byTexture ? 0.0f : SMALLF2 * 0.2f;
  if (!byTexture) {
    for (int f = 0; f < recv->nFaces; ++f)
      if (FaceSelected(recv, f, occ, L, 1.0f)) ShadowFace(api, &s, recv, f, occ, L, lift, &e);
  } else {
    // Texture groups in order of first occurrence, faces in face order.
    std::vector<short> textures;
    std::vector<std::vector<int>> faces;
    for (int f = 0; f < recv->nFaces; ++f) {
      size_t g = 0;
      while (g < textures.size() && textures[g] != recv->Faces[f].nT) ++g;
      if (g == textures.size()) {
        textures.push_back(recv->Faces[f].nT);
        faces.emplace_back();
      }
      faces[g].push_back(f);
    }
    for (size_t g = 0; g < textures.size(); ++g) {
      const int first = e.triangles;
      for (int f : faces[g])
        if (FaceSelected(recv, f, occ, L, 1.0f)) ShadowFace(api, &s, recv, f, occ, L, lift, &e);
      if (e.triangles > first) AppendRange(vb, 3 * first, 3 * e.triangles, -1, -1, textures[g], 0, 0, 0, 0);
    }
    vb->groups_used = 1;
  }
  e.End();
  if (e.triangles > 0 && DrawingProjections(api)) Draw(api, vb, -1);
}

// ---- Collision meshes ---------------------------------------------------------------





void GroupShadows(C3DAPI* api, int light, CObject3D* occ, CCollisionMesh* mesh, bool second) {
  CVector L;
  if (!occ || !mesh || !mesh->Object || !Ready(api, light, &L)) return;
  CVertexBuffer* vb = api->shadowMappedBuffer;
  CObject3D* recv = mesh->Object;
  ClearRanges(vb);
  if (!second) mesh->Actualise(0);
  CVector C;
  CObject3D* src = PlaceSource(api, occ, recv, L, &C);
  Scratch s;
  if (!s.Start(src->nVertices, src->nFaces)) return;
  api->SetParams(6, 0);
  api->SetParams(10, 0);
  CVector points[5];
  if (second)
    Frustum(C, src->Radius, L, 0.5f, 1.0f, 13.0f, points);
  else
    Frustum(C, src->Radius, L, 1.0f, 0.5f, 7.0f, points);
  CList<CFaceGROUP*>* list = mesh->Tree.FrustumGetGroupList(points, mesh->M);
  Emission e;
  e.Begin(api, vb, 0, 0);
  s.CopyVertices(src);
  std::vector<long long> keys;
  std::vector<std::vector<CFaceGROUP*>> buckets;
  Bucket(list, [](const CFaceGROUP& g) { return (long long)g.LightMap * 65536 + g.nT; }, &keys, &buckets);
  const CVector4 L4{L.x, L.y, L.z, 1.0f};
  for (size_t b = 0; b < buckets.size(); ++b) {
    for (CFaceGROUP* g : buckets[b]) {
      const int lead = LeadingFace(g, recv);
      if (lead < 0) continue;
      const CFace& f = recv->Faces[lead];
      const CVector n = f.NormCalc;
      const CVector A = recv->Vertices[f.v0].Calc;
      CPlane plane{n.x, n.y, n.z, -n.dot(A)};
      plane.Normalise();
      CMatrix S;
      S.ShadowProjection(L4, plane);
      if ((FaceCentre(recv, f) - L).dot(n) >= 0) continue;
      if (!FlagInFront(src, n, A, L)) continue;
      s.Reset();
      s.vol.BuildGroupVolume(recv, g, -1, second ? -1.0f : 1.0f, L);
      int inside = 0;
      if (CastingPieces(&s, src, true, second)) {
        if (second) {
          s.vol.InOutNoMapFaces(0, 0, s.vol.Root, -1);
          s.Follow();
          inside = s.Classify(true);
        } else {
          inside = CutAndClassify(&s);
        }
      }
      const int first = e.triangles;
      if (inside > 0) {
        FaceFrame fr;
        fr.Init(recv, f);
        for (int i = 0; i < s.vol.nVertices; ++i) {
          CShortVertexMap& c = s.vol.Vertices[i];
          s.index[size_t(i)] = -1;
          if (!c.Mark) continue;
          const CVector4 X = CVector4{c.Calc.x, c.Calc.y, c.Calc.z, 1.0f} * S;
          if (X.w == 0) {  // no projection: the copy's pieces are dropped
            c.Diff = -1;
            continue;
          }
          const CVector P{X.x / X.w, X.y / X.w, X.z / X.w};
          c.Diff = (P - L).Norme() - (c.Calc - L).Norme();
          const int k = e.Vertex();
          if (k < 0) continue;
          vb->SetVertex(k, P);
          vb->SetTexCoo(k, fr.Map(P));
          vb->SetColor(k, api->ambient[0], api->ambient[1], api->ambient[2], 1.0f);
          s.index[size_t(i)] = k;
        }
        for (int i = 0; i < s.vol.nFaces; ++i) {
          const CShortFaceMap& p = s.vol.Faces[i];
          if (p.Code != 1) continue;
          const CShortVertexMap* v = s.vol.Vertices;
          if (!second && (v[p.v0].Diff <= -SMALLF3 || v[p.v1].Diff <= -SMALLF3 || v[p.v2].Diff <= -SMALLF3)) continue;
          e.Triangle(s.index[size_t(p.v0)], s.index[size_t(p.v1)], s.index[size_t(p.v2)]);
        }
      }
      s.vol.Free();
      if (e.triangles > first) {
        const long long key = keys[b];
        AppendRange(vb, 3 * first, 3 * e.triangles, -1, -1, short(key & 0xFFFF), 0, short((key >> 16) & 0xFFFF), 0,
                    0);
      }
    }
  }
  e.End();
  vb->groups_used = 1;
  if (e.triangles > 0 && DrawingProjections(api)) Draw(api, vb, 4);
}

}  // namespace

void C3DAPI::LightShadowsPlaneFlat(int light, CObject3D* occluder, float a, float b, float c, float d) {
  CVector L;
  if (!occluder || !Ready(this, light, &L)) return;
  ProjectOntoPlane(this, occluder, L, a, b, c, d);
  SetParams(5, 0);
  SetParams(6, 1);
  SetParams(10, 0);
  CVertexBuffer* vb = &shadowFlat;
  Emission e;
  e.Begin(this, vb, 0, 0);
  const int n = PlaneVertices(&e, occluder);
  for (int j = 0; j < n; ++j) {
    const CVector& P = occluder->Vertices[j].Calc;
    vb->SetColor(j, 0, 0, 0, 0.6f);
    vb->SetVertex(j, P.x, -P.y, P.z);
  }
  PlaneTriangles(occluder, &e);
  e.End();
  Draw(this, vb, -1);
  SetParams(6, 0);
}

void C3DAPI::LightShadowsPlaneMapping(int light, CObject3D* occluder, float a, float b, float c, float d,
                                      CVector origin, CVector uEnd, CVector vEnd, float uScale, float vScale) {
  CVector L;
  if (!occluder || !Ready(this, light, &L)) return;
  CVector U = uEnd - origin, V = vEnd - origin;
  const float lu = U.Normalise2(), lv = V.Normalise2();
  ProjectOntoPlane(this, occluder, L, a, b, c, d);
  SetParams(6, 0);
  SetParams(10, 0);
  CVertexBuffer* vb = shadowMappedBuffer;
  Emission e;
  e.Begin(this, vb, 0, 0);
  const int n = PlaneVertices(&e, occluder);
  for (int j = 0; j < n; ++j) {
    const CVector& P = occluder->Vertices[j].Calc;
    vb->SetVertex(j, P.x, -P.y, P.z);
    vb->SetTexCoo(j, U.dot(P - origin) * uScale / lu, V.dot(P - origin) * vScale / lv);
    vb->SetColor(j, ambient[0], ambient[1], ambient[2], 1.0f);
  }
  PlaneTriangles(occluder, &e);
  e.End();
  if (DrawingProjections(this)) Draw(this, vb, -1);
}

void C3DAPI::LightShadowsObjectMapping(int light, CObject3D* occluder, CObject3D* receiver) {
  ObjectShadows(this, light, occluder, receiver, false);
}

void C3DAPI::LightShadowsObjectMapping_nT(int light, CObject3D* occluder, CObject3D* receiver) {
  ObjectShadows(this, light, occluder, receiver, true);
}

void C3DAPI::LightShadowsMeshMapping2(int light, CObject3D* occluder, CCollisionMesh* mesh) {
  GroupShadows(this, light, occluder, mesh, false);
}

void C3DAPI::LightShadowsMeshMapping2b(int light, CObject3D* occluder, CCollisionMesh* mesh) {
  GroupShadows(this, light, occluder, mesh, true);
}

void C3DAPI::LightShadowsMeshMapping(int light, CObject3D* occluder, CCollisionMesh* mesh) {
  CVector L;
  if (!occluder || !mesh || !mesh->Object || !Ready(this, light, &L)) return;
  CVertexBuffer* vb = shadowMappedBuffer;
  CObject3D* recv = mesh->Object;
  ClearRanges(vb);
  mesh->Actualise(0);
  CMatrix M, R;
  PlaceObject(recv, nullptr, &M, &R);
  recv->Calculate(&M, &R);
  CVector C;
  CObject3D* src = PlaceSource(this, occluder, recv, L, &C);
  SetParams(6, 0);
  SetParams(10, 0);
  Scratch s;
  if (!s.Start(src->nVertices, src->nFaces)) return;
  CVector points[5];
  Frustum(C, src->Radius, L, 1.0f, 1.0f, 10.0f, points);
  CList<int>* list = mesh->Tree.FrustumGetFaceList(points, mesh->M);
  Emission e;
  e.Begin(this, vb, 0, 0);
  s.CopyVertices(src);
  const float spread = SMALLF2 * 0.5f, lift = SMALLF2 * 0.2f;
  for (CElement<int>* el = list ? list->First : nullptr; el; el = el->next) {
    const int face = el->data;
    if (!FaceSelected(recv, face, src, L, 1.0f)) continue;
    s.Reset();
    s.vol.BuildVolumeFace(recv, face, -1, -1, L);
    if (CastingPieces(&s, src, false, false) && CutAndClassify(&s) > 0) {
      const CFace& f = recv->Faces[face];
      const CVector n = f.NormCalc;
      FaceFrame fr;
      fr.Init(recv, f);
      // Projected points, then each moved away from their centroid.
      std::vector<CVector> X(size_t(s.vol.nVertices));
      CVector G{0, 0, 0};
      int count = 0;
      for (int i = 0; i < s.vol.nVertices; ++i) {
        const CShortVertexMap& c = s.vol.Vertices[i];
        if (!c.Mark) continue;
        X[size_t(i)] = L + (c.Calc - L) * PlaneRatio(n, fr.A, L, c.Calc);
        G += X[size_t(i)];
        ++count;
      }
      G = G / float(count);
      CVector b0, b1;
      b0.Base(n, 0);
      b1.Base(n, 1);
      for (int i = 0; i < s.vol.nVertices; ++i) {
        s.index[size_t(i)] = -1;
        if (!s.vol.Vertices[i].Mark) continue;
        float u = b0.dot(X[size_t(i)] - G), t = b1.dot(X[size_t(i)] - G);
        u += u < 0 ? -spread : spread;
        t += t < 0 ? -spread : spread;
        const CVector P = G + b0 * u + b1 * t;
        const int k = e.Vertex();
        if (k < 0) continue;
        vb->SetVertex(k, P + n * lift);
        vb->SetTexCoo(k, fr.Map(P));
        vb->SetColor(k, ambient[0], ambient[1], ambient[2], 1.0f);
        s.index[size_t(i)] = k;
      }
      InsideTriangles(&s, &e);
    }
    s.vol.Free();
  }
  e.End();
  if (e.triangles > 0 && DrawingProjections(this)) Draw(this, vb, 1);
}
