// Scene statistics and lookups: memory estimates, material objects, the world
// object at a point, calculation radii, cloth set-up and animation copies.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/random.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/anim.h"
#include "scene/lookups.h"
#include "scene/qel.h"

static double ObjectBytes(const CObject3D* o) {
  double V = o->nVertices, F = o->nFaces, K = o->nKeys;
  return 144.0 * F + 108.0 * V + 24.0 * K * V;
}

void QEL::GetObjectsUsage(double& a, double& b, double& c, double& d, double& e, double& f) {
  for (int i = 0; i < nbWorld && i < SCENE_OBJECTS; ++i) {
    const CObject3D* o = World[i];
    if (!o) continue;
    double V = o->nVertices, F = o->nFaces, K = o->nKeys;
    a += ObjectBytes(o);
    c += WorldAttribute[i] ? 12.0 * F + 32.0 * V + 24.0 * K * V : 12.0 * F + 44.0 * V;
  }
  for (int i = 0; i < nbAdded && i < SCENE_OBJECTS; ++i) {
    const CObject3D* o = Added[i];
    if (!o) continue;
    double V = o->nVertices, F = o->nFaces, K = o->nKeys;
    b += ObjectBytes(o);
    d += 12.0 * F + 32.0 * V + 24.0 * K * V;
    if (const CObject3D* L = o->child) {
      f += ObjectBytes(o);
      double V2 = L->nVertices, F2 = L->nFaces, K2 = L->nKeys;
      e += 144.0 * F2 + (24.0 * K2 + 108.0) * V2;
    }
  }
}

double mipmapmem(int width, int height) {
  double sum = 0;
  int w = width, h = height;
  int smaller = w < h ? w : h;
  while (smaller >= 2) {
    sum += static_cast<double>(w) * h;
    w /= 2;
    h /= 2;
    smaller /= 2;
  }
  return sum;
}

double QEL::GetTexturesUsage(int plain) {
  double sum = 0;
  auto T = [this](int s) { return static_cast<double>(Textures[s].Width) * Textures[s].Height; };
  auto B = [this](int s) { return static_cast<double>(BumpMaps[s].Width) * BumpMaps[s].Height; };
  auto MT = [this](int s) { return mipmapmem(Textures[s].Width, Textures[s].Height) * 4.0; };
  auto MB = [this](int s) { return mipmapmem(BumpMaps[s].Width, BumpMaps[s].Height) * 4.0; };
  const bool lit = LitTextures && nbVegetals > 0;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    const bool texture = Textures[s].Present, bump = BumpMaps[s].Present;
    if (plain == 1) {
      if (texture) sum += 8.0 * T(s);
      if (lit) {
        if (bump) sum += 4.0 * B(s);
        sum += 4.0 * T(s);
        if (Displacement && bump) sum += 8.0 * B(s);
      } else if (bump) {
        sum += 4.0 * B(s);
        if (Displacement) sum += 8.0 * B(s);
      }
    } else {
      if (texture) sum += MT(s);
      if (lit) {
        if (bump) sum += MB(s);
        sum += MT(s);
        if (Displacement && bump) sum += MB(s);
      } else if (bump) {
        sum += MB(s);
        if (Displacement) sum += MB(s);
      }
    }
  }
  return sum;
}

CObject3D* QEL::GetMaterialObject(CObject3D* obj, int material) {
  if (material < 0 || material >= SCENE_MATERIALS || !MaterialObjects[material]) return obj;
  return MaterialObjects[material];
}

// The buffer whose material groups the lookups use: the low-detail one when the
// scene shares shaders with it and the renderer draws low detail; null when
// the buffer is not drawn in material groups.
static CVertexBuffer* MaterialBuffer(const QEL* q, CVertexBuffer* vb) {
  if (!vb) return nullptr;
  if (q->SameShaderForLOD && q->Renderer && q->Renderer->lod && vb->lod_buffer) vb = vb->lod_buffer;
  return vb->material_grouped ? vb : nullptr;
}

int QEL::GetMaterialRelatives(CVertexBuffer* vb, int* out) {
  if (!out) return 0;
  out[0] = -1;
  vb = MaterialBuffer(this, vb);
  if (!vb) return 1;
  int i = 1;
  for (CMaterialGroup* g = vb->material_groups.GetFirst(); g; g = vb->material_groups.GetNext()) {
    if (g->material >= 0 && g->material < SCENE_MATERIALS && MaterialObjects[g->material]) {
      out[i] = g->material;
      g->slot = i++;
    } else {
      g->slot = -1;
    }
  }
  return i;
}

void QEL::Resetnfo(CVertexBuffer* vb) {
  vb = MaterialBuffer(this, vb);
  if (!vb) return;
  for (CMaterialGroup* g = vb->material_groups.GetFirst(); g; g = vb->material_groups.GetNext()) g->slot = -1;
}

// Distance by the reciprocal-square-root estimate with one Newton step.
static float EstimatedDistance(float squared) {
  if (squared < 1.1754944e-38f) return 0.0f;
  int i;
  memcpy(&i, &squared, 4);
  i = 0x5f3759df - (i >> 1);
  float y;
  memcpy(&y, &i, 4);
  y = y * (1.5f - 0.5f * squared * y * y);
  return squared * y;
}

int QEL::WO_w(CVector p) {
  const int n = nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS;
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < n; ++i) {
      const CObject3D* o = World[i];
      if (!o) continue;
      const float* b = o->Bounds;
      const bool fixed = o->Behaviour == 2;
      bool inXZ = b[0] < p.x && p.x < b[1] && b[4] < p.z && p.z < b[5];
      if (!inXZ) continue;
      if (pass == 0 && !fixed && b[2] < p.y && p.y < b[3]) return i;
      if (pass == 1 && fixed && b[2] - 4.0f < p.y && p.y < b[3]) return i;
      if (pass == 2 && !fixed && p.y > b[2]) return i;
    }
  int best = -1;
  float nearest = 10000000.0f;
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = World[i];
    if (!o) continue;
    float dx = o->Coo.x - p.x, dy = o->Coo.y - p.y, dz = o->Coo.z - p.z;
    float d = EstimatedDistance(dx * dx + dy * dy + dz * dz);
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  return best;
}

float floatrand() { return static_cast<float>(staticrandom() % 10000) * 0.0001f; }

void QEL::SetRadiusCalc() {
  for (int i = 0; i < nbWorld && i < SCENE_OBJECTS; ++i)
    if (World[i]) World[i]->RadiusCalc = World[i]->Radius;
  for (int i = 0; i < nbAdded && i < SCENE_OBJECTS; ++i) {
    CObject3D* o = Added[i];
    if (!o) continue;
    int k = o->Impostor;
    o->RadiusCalc = k >= 0 && k < nbAdded && k < SCENE_OBJECTS && Added[k] ? Added[k]->Radius : o->Radius;
  }
}

void QEL::MakeObjectDoingLikeClothe(CObject3D* obj) {
  if (!obj || !obj->Vertices || obj->nVertices < 1) return;
  obj->Status = 3;
  obj->Calculate();
  float r = obj->CalculateRadius();
  float top = obj->Coo.y + 3.0f * r;
  for (int v = 0; v < obj->nVertices; ++v)
    if (obj->Vertices[v].Calc.y < top) top = obj->Vertices[v].Calc.y;
  if (CObject3D* centred = obj->Duplicate2()) {
    centred->Centered();
    obj->Radius = centred->CalculateRadius();
    DeleteObject(centred);
  }
  CMatrix M;
  M.Id();
  M.RotationDegre(obj->Rot.x, obj->Rot.y, obj->Rot.z);
  for (int v = 0; v < obj->nVertices; ++v) {
    CVertex& x = obj->Vertices[v];
    x.tag2 = x.Calc.y < top + 0.1f * r ? 1 : 0;
    x.Stok0 = x.Stok;
    x.Stok = x.Stok * M;
    float height = x.Calc.y - top;
    x.Calc.Init(0, 0, 0);
    x.coef = height;
  }
  delete[] obj->Cloth1;
  delete[] obj->Cloth2;
  obj->Cloth1 = new CVector[obj->nVertices]();
  obj->Cloth2 = new CVector[obj->nVertices]();
  if (obj->Edges) {
    obj->Edges->Free();
    delete obj->Edges;
  }
  obj->Edges = new EdgeList;
  obj->Edges->Init(3 * (obj->nFaces > 0 ? obj->nFaces : 1));
  for (int f = 0; f < obj->nFaces && obj->Faces; ++f) {
    const CFace& face = obj->Faces[f];
    if (!FaceCornersValid(*obj, face)) continue;
    obj->Edges->AddEdge(face.v0, face.v1);
    obj->Edges->AddEdge(face.v1, face.v2);
    obj->Edges->AddEdge(face.v2, face.v0);
  }
  for (int e = 0; e < obj->Edges->nList; ++e) {
    EdgeL& edge = obj->Edges->List[e];
    CVector d = obj->Vertices[edge.a].Stok - obj->Vertices[edge.b].Stok;
    float rest = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    memcpy(&edge.data[0], &rest, sizeof rest);
  }
  obj->Rot.Init(0, 0, 0);
}

void copyAnim(anim_class* destination, const anim_class* source) {
  if (!destination || !source || destination == source) return;
  memcpy(destination, source, sizeof *destination);
}
