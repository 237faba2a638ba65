// The drawing copies of the world objects and the buffers drawn from them: the
// copy cut along the shadows of the three nearest lights and regrouped into
// planar patches, its main, reflection and dynamic-light buffers.
#include <math.h>  // Required for: sqrtf

#include <algorithm>  // Required for: std::max

#include "mesh/builder/builder.h"  // Required for: NewGenerator, DeleteGenerator
#include "mesh/object/object3d.h"
#include "modelling/groups/grouptags.h"  // Required for: tagNL()
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/lighting/lightbsp.h"
#include "scene/effectslots.h"
#include "scene/qel.h"

namespace {

constexpr int MAX_ELEMENTS = 32768;
constexpr int GENERATOR_VERTICES = 150000;
constexpr int GENERATOR_FACES = 50000;
constexpr unsigned LIGHTMAPPED = 0x200687u;
constexpr unsigned SMOOTH = 0x20008Du;
constexpr unsigned DYNAMIC = 0xA0008Du;

int Faces(const CObject3D* o) { return o && o->Faces ? o->nFaces : 0; }
int Vertices(const CObject3D* o) { return o && o->Vertices ? o->nVertices : 0; }

void White(CObject3D* o) {
  for (int v = 0; v < Vertices(o); ++v) o->Vertices[v].Diffuse.Init(1, 1, 1, 1);
}

void AddTag(CObject3D* o, int bit) {
  for (int f = 0; f < Faces(o); ++f) o->Faces[f].tag += bit;
}

// The layer of a light-map set that lights t (bits 1, 2, 4) reach.
int SetOffset(int t) {
  static const int offset[8] = {0, 0, 2, 3, 4, 5, 6, 7};
  return offset[t & 7];
}

// What the drawing copy takes over from the cut mesh.
void TakeFields(CObject3D* d, const CObject3D* c) {
  d->Rot = c->Rot;
  d->Coo = c->Coo;
  std::copy(c->Params, c->Params + 24, d->Params);
  d->nPlanes = c->nPlanes;
  std::copy(c->Properties, c->Properties + 16, d->Properties);
  d->Status = c->Status;
  d->ReflectBuild = c->ReflectBuild;
  d->Mark = c->Mark;
}

// A light in slot k counts when within 2.5 F of the object, and 0.7 F in height.
bool Near(const QEL* q, const CObject3D* o, int l) {
  if (l < 0 || l >= SCENE_LIGHTS || !q->Renderer) return false;
  const float* p = q->Renderer->lights[l].pos;
  const CVector D{o->Coo.x - p[0], o->Coo.y - p[1], o->Coo.z - p[2]};
  const float F = q->LightFadeRadius;
  return sqrtf(D.x * D.x + D.y * D.y + D.z * D.z) < 2.5f * F && fabsf(D.y) < 0.7f * F;
}

// The cut of slot k (bit 1 << k) on c: a near light's tree; the day light in slot
// 0 only; otherwise a plain copy, with the bit on every face when the slot's
// unshadowed switch is on. A near light without a tree lights every face.
// *failed is set when the shadow cut reported a failure.
CObject3D* Cut(QEL* q, CObject3D* o, CObject3D* c, int k, CBSPLight** lights, CBSPLight* day, bool* failed) {
  const int bit = 1 << k, l = o->Properties[k];
  if (Near(q, o, l)) {
    CBSPLight* tree = lights ? lights[l] : nullptr;
    if (!tree) {
      CObject3D* r = c->Duplicate2();
      AddTag(r, bit);
      return r;
    }
    const float* p = q->Renderer->lights[l].pos;
    CVector L{p[0], p[1], p[2]};
    bool bad = false;
    CObject3D* r = tree->BspApply(c, bit, L, &bad);
    *failed = *failed || bad;
    return r ? r : c->Duplicate2();
  }
  if (k == 0 && l == -666 && day) {
    bool bad = false;
    CObject3D* r = day->BspDirectionnalApply(c, bit, q->DayLightVector, &bad);
    *failed = *failed || bad;
    if (r) return r;
  }
  CObject3D* r = c->Duplicate2();
  if (o->Properties[10 + k] == 1) AddTag(r, bit);
  return r;
}

// A generator with room for the planar groups of c (each face may take three
// vertices of its own), grown when the one held is too small.
CGenerator* Room(CGenerator** gen, const CObject3D* c) {
  return GeneratorRoom(gen, std::max(GENERATOR_VERTICES, 3 * Faces(c)), std::max(GENERATOR_FACES, Faces(c)));
}

}  // namespace

void QEL::ReleaseWorldObjectBuffers(int w) {
  if (w < 0 || w >= SCENE_OBJECTS) return;
  CVertexBuffer*& main = WorldVB[w];
  CVertexBuffer*& reflect = WorldEdgesVB[w];
  if (reflect == main) reflect = nullptr;
  for (CVertexBuffer** vb : {&main, &reflect, &WorldDynamicVB[w]}) {
    if (!*vb) continue;
    (*vb)->Release();
    delete *vb;
    *vb = nullptr;
  }
}

void QEL::CreateVertexBuffer(int w, int mode) {
  CreateVertexBuffer(w, mode, BSPLights, BSPDayLight, &Generator);
}

void QEL::CreateVertexBuffer(int w, int mode, CBSPLight** lights, CBSPLight* day, CGenerator** gen) {
  if (w < 0 || w >= SCENE_OBJECTS || !World[w] || !gen) return;
  VertexBufferFailed[w] = 0;
  CObject3D* o = World[w];
  if (o->nVertices > MAX_ELEMENTS || o->nFaces > MAX_ELEMENTS) return;
  if (o->nVertices < 0 || o->nFaces < 0 || (o->nVertices > 0 && !o->Vertices) || (o->nFaces > 0 && !o->Faces)) return;
  for (int f = 0; f < Faces(o); ++f) o->Faces[f].tag = 0, o->Faces[f].tag2 = 0;
  if (o->nKeys > 0) {
    if (VertexBufferThreadsOff) CalculateVertexBufferWorldClones(w);
    return;
  }
  if (mode == 0) {
    DeleteObject(WorldParts[w]);
    CObject3D* d = WorldParts[w] = o->Duplicate2();
    if (!d) return;
    White(d);
    for (int f = 0; f < Faces(d); ++f) {
      CFace& F = d->Faces[f];
      F.nT2 = 0;
      F.nLV = F.nL + 1;
      F.nL += 7;
      F.tag = 0;
    }
    // On a worker only the copy: the renderer's buffers are made on the main
    // thread (FinalizeVertexBuffer).
    if (Renderer && VertexBufferThreadsOff) LightmappedBuffers(w);
    return;
  }
  const bool smooth = WorldLightingMode[w] == 1;
  if (smooth) tagNL(o);
  CObject3D* c0 = o->Duplicate2();
  if (!c0) return;
  bool failed = false;
  CObject3D* c1 = Cut(this, o, c0, 0, lights, day, &failed);
  CObject3D* c2 = c1 ? Cut(this, o, c1, 1, lights, day, &failed) : nullptr;
  DeleteObject(c1);
  CObject3D* c3 = c2 ? Cut(this, o, c2, 2, lights, day, &failed) : nullptr;
  DeleteObject(c2);
  DeleteObject(c0);
  VertexBufferFailed[w] = failed ? 1 : 0;
  if (!c3) return;
  if (!smooth) {
    for (int f = 0; f < Faces(c3); ++f) {
      CFace& F = c3->Faces[f];
      F.nLV = F.nL + 1;
      F.nL = F.tag == 0 ? 0 : F.nL + SetOffset(F.tag);
    }
  }
  c3->SetFaces();
  CGenerator* g = Room(gen, c3);
  DeleteObject(WorldParts[w]);
  DeleteObject(WorldPartsB[w]);
  WorldParts[w] = WorldPartsB[w] = nullptr;
  if (!g) {
    DeleteObject(c3);
    return;
  }
  g->AddPlanar(c3);
  CObject3D* d = g->pResObjet();
  if (!d) {
    DeleteObject(c3);
    return;
  }
  if (Displacement && !smooth) {
    CObject3D* b = WorldPartsB[w] = d->Duplicate2();
    if (b) {
      TakeFields(b, c3);
      White(b);
      b->SetFaces();
      b->CalculateNormals(-1);
    }
  }
  TakeFields(d, c3);
  White(d);
  DeleteObject(c3);
  d->SetFaces();
  WorldParts[w] = d;
  if (VertexBufferThreadsOff) FinishVertexBuffer(w);
}

void QEL::FinishVertexBuffer(int w) {
  CObject3D* d = WorldParts[w];
  if (!Renderer || !d) return;
  if (WorldLightingMode[w] == 0) {
    d->CalculateNormals(-1);
    const unsigned e = Displacement ? 0x40008u : 0u;
    WorldVB[w] = Renderer->CreateMultiGroupFrom(d, LIGHTMAPPED | e);
    WorldEdgesVB[w] = CreateReflectVB(d, WorldVB[w]);
  } else {
    for (int f = 0; f < Faces(d); ++f) d->Faces[f].tag *= 9;
    CObject3D* linear = d->ConvertLinear(1.0f);
    if (linear) {
      DeleteObject(d);
      d = WorldParts[w] = linear;
    }
    d->CalculateNormals(-1);
    for (int f = 0; f < Faces(d); ++f) d->Faces[f].tag &= 7;
    if (World[w]->Status > 0) d->InverseOrientation();
    WorldVB[w] = Renderer->CreateMultiGroupFrom(d, SMOOTH);
    WorldEdgesVB[w] = CreateReflectVBSM(d, WorldVB[w]);
  }
  WorldDynamicVB[w] = nullptr;
  if (DynamicLightingData && WorldLightingMode[w] == 0) WorldDynamicVB[w] = DynamicLightBuffer(w, d);
}

CVertexBuffer* QEL::DynamicLightBuffer(int w, CObject3D* d) {
  if (!Renderer || !d || w < 0 || w >= SCENE_OBJECTS || !World[w]) return nullptr;
  // From the drawing copy: the lit passes test their depth against what the main
  // buffer drew, which a differently cut mesh would miss in stripes.
  CObject3D* m = World[w]->Status != 0 ? d->Inverse2() : d->Duplicate2();
  if (!m) return nullptr;
  White(m);
  for (int f = 0; f < Faces(m); ++f) m->Faces[f].flags = 0, m->Faces[f].tag = 0;
  CVertexBuffer* vb = Renderer->CreateMultiGroupFrom(m, DYNAMIC);
  DeleteObject(m);
  return vb;
}

void QEL::LightmappedBuffers(int w) {
  CObject3D* d = WorldParts[w];
  if (!Renderer || !d) return;
  WorldVB[w] = Renderer->CreateMultiGroupFrom(d, LIGHTMAPPED);
  WorldEdgesVB[w] = CreateReflectVB(d, WorldVB[w]);
}

void QEL::FinalizeVertexBuffer(int w) {
  if (w < 0 || w >= SCENE_OBJECTS || !World[w]) return;
  CObject3D* o = World[w];
  if (o->nKeys > 0) {
    CalculateVertexBufferWorldClones(w);
    return;
  }
  // The workers built the copies of mode 0 (shadows in the light maps).
  if (ShadowsInLightmaps) {
    LightmappedBuffers(w);
    return;
  }
  if (WorldLightingMode[w] == 1) {
    tagNL(o);
    if (!WorldParts[w]) {
      CObject3D* d = WorldParts[w] = o->Duplicate2();
      for (int f = 0; f < Faces(d); ++f) d->Faces[f].nL = 0, d->Faces[f].tag = 0;
    }
  }
  FinishVertexBuffer(w);
}

// The faces of o with a corner in front of its first plane, or none.
static CObject3D* FrontFaces(CObject3D* o) {
  o->ReflectBuild = 1;
  o->Calculate();
  CObject3D* m = new CObject3D;
  m->Init(o->nVertices, o->nFaces);
  std::copy(o->Vertices, o->Vertices + o->nVertices, m->Vertices);
  const float* P = o->Params;
  int n = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& F = o->Faces[f];
    bool front = false;
    for (int c : {F.v0, F.v1, F.v2}) {
      if (c < 0 || c >= o->nVertices) continue;
      const CVector& p = o->Vertices[c].Calc;
      front = front || P[0] * p.x + P[1] * p.y + P[2] * p.z + P[3] > 0;
    }
    if (front && F.v0 >= 0 && F.v1 >= 0 && F.v2 >= 0 && F.v0 < o->nVertices && F.v1 < o->nVertices &&
        F.v2 < o->nVertices)
      m->Faces[n++] = F;
  }
  m->nFaces = n;
  m->SetFaces();
  if (n > 0) return m;
  DeleteObject(m);
  o->ReflectBuild = 0;
  return nullptr;
}

CVertexBuffer* QEL::CreateReflectVB(CObject3D* o, CVertexBuffer* main) {
  if (!o || o->nPlanes == 0 || !Renderer || Faces(o) == 0 || Vertices(o) == 0) return main;
  CObject3D* m = FrontFaces(o);
  if (!m) return main;
  CVertexBuffer* vb = Renderer->CreateMultiGroupFrom(m, LIGHTMAPPED);
  DeleteObject(m);
  return vb;
}

CVertexBuffer* QEL::CreateReflectVBSM(CObject3D* o, CVertexBuffer* main) {
  if (!o || o->nPlanes == 0 || !Renderer || Faces(o) == 0 || Vertices(o) == 0) return main;
  CObject3D* m = FrontFaces(o);
  if (!m) return main;
  for (int f = 0; f < m->nFaces; ++f) m->Faces[f].tag *= 9;
  m->CalculateNormals(-1);
  for (int f = 0; f < m->nFaces; ++f) m->Faces[f].tag &= 7;
  CVertexBuffer* vb = Renderer->CreateMultiGroupFrom(m, SMOOTH);
  DeleteObject(m);
  return vb;
}

// Key-animated objects: bump maps in the second texture, and stencil shadow
// volumes when the scene draws them.
void QEL::CalculateVertexBufferWorldClones(int w) {
  if (!Renderer || w < 0 || w >= SCENE_OBJECTS || !World[w]) return;
  CObject3D* o = World[w];
  for (int f = 0; f < Faces(o); ++f) o->Faces[f].nT2 = (short)(o->Faces[f].nT + 448), o->Faces[f].tag = 0;
  if (WorldEdgesVB[w] == WorldVB[w]) WorldEdgesVB[w] = nullptr;
  for (CVertexBuffer** vb : {&WorldVB[w], &WorldEdgesVB[w]}) {
    if (!*vb) continue;
    (*vb)->Release();
    delete *vb;
    *vb = nullptr;
  }
  WorldVB[w] = Renderer->CreateMultiGroupFrom(o, 0x1A9008Du);
  if (Header.ShadowMethod != 0) return;
  CVertexBuffer* edges = WorldEdgesVB[w] = new CVertexBuffer;
  edges->SetAPI(Renderer);
  o->InverseOrientation();
  edges->CreateDegeneratedEdgesDynamicMerged(o, 0x128000Du);
  if (SceneEffects[FX_SHADOW_MORPH]) edges->CloneVertexProgram(SceneEffects[FX_SHADOW_MORPH]);
  o->InverseOrientation();
}
