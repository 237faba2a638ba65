// Stencil shadow volumes of single objects: the edge buffers drawn for one light,
// through the rendering interface's built-in extrusion or the object's own
// extruding effect, for plain, morphing, skinned and weighted objects; the cone
// test of an added object's volume and the choice of its lights.
#include "scene/stencilvolumes.h"

#include <math.h>

#include "foundation/rsqrt.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"

namespace {

constexpr float kUnsetLightDistance = 10000000.0f;

bool ValidLight(int light) { return light >= 0 && light < RENDER_LIGHTS; }

CVector LightPosition(const C3DAPIBASE* api, int light) {
  const CLight3D& l = api->lights[light];
  return CVector{l.pos[0], l.pos[1], l.pos[2]};
}

CVertexBuffer* AddedEdges(QEL* q, int n) {
  if (n < 0 || n >= q->nbAdded || n >= SCENE_OBJECTS || !q->Added[n]) return nullptr;
  return q->AddedEdgesVB[n];
}

// The plane n ahead of the camera facing its forward axis, and the projection of
// the light onto it (the plane turned toward the light first).
struct NearPlane {
  float near;
  CPlane plane;
};

NearPlane CameraNearPlane(const C3DAPIBASE* api) {
  NearPlane r;
  r.near = api->zNear + 0.1f;
  const CMatrix inverse = api->view.Inverse4x4();
  const CVector camera{inverse.m[12], inverse.m[13], inverse.m[14]};
  CVector forward{inverse.m[8], inverse.m[9], inverse.m[10]};
  forward.Normalise();
  const CVector point = camera + forward * r.near;
  r.plane.Init(forward.x, forward.y, forward.z, -forward.dot(point));
  return r;
}

CMatrix NearPlaneProjection(CPlane plane, const CVector& light) {
  if (plane.Distance(light) < 0) plane.Init(-plane.a, -plane.b, -plane.c, -plane.d);
  CVector4 l;
  l.Init(light);
  CMatrix m;
  m.Id();
  m.ShadowProjection(l, plane);
  return m;
}

// The parameters every extruding effect gets: "VAR", "Light", "VIEWPROJ",
// "PROJNEARPLANE", "VIEW", and with `placed` "WORLD" and the object's vectors.
void ExtrusionParameters(QEL* q, const CObject3D* o, CVertexBuffer* fx, const CVector& light, float length,
                         bool placed) {
  const C3DAPIBASE* api = q->Renderer;
  const NearPlane p = CameraNearPlane(api);
  fx->setVector("VAR", CVector{length, 0, p.near});
  fx->setPoint("Light", light);
  fx->setMatrixViewProj("VIEWPROJ");
  fx->setMatrix("PROJNEARPLANE", NearPlaneProjection(p.plane, light));
  fx->setMatrix("VIEW", api->view);
  if (!placed) return;
  fx->setMatrix("WORLD", api->world);
  SetObjectVectors(q, fx, o);
}

float VolumeLength(const QEL* q, const CObject3D* o) { return o->Radius * 1.4f + q->shadowVolumeLength; }

}  // namespace

bool Conic(CVector& a, CVector& d, CVector& p, float r) {
  const float squared = d.dot(d);
  // A light at the centre (or a direction that is no number) shadows everything.
  if (!(squared >= 1.1754944e-38f) || !(squared < INFINITY)) return true;
  const float r0 = RsqrtEstimate(squared);
  const float inverse = r0 * (1.5f - 0.5f * squared * r0 * r0);
  const CVector u = d * inverse;
  const float t = (p - a).dot(u) * inverse;
  if (t < 0) return false;
  d = d * t;
  const CVector axis = a + d;
  const CVector off = p - axis;
  const float distance = sqrtf(off.dot(off));
  if (distance < t * r) return t + r * inverse >= 1;
  return t > 1;
}

void QEL::SetShadowVolumeLength(float length) { shadowVolumeLength = length; }

void QEL::DrawObjShadowVolume(CVertexBuffer* edges, CObject3D* o, CVector, CVector light, float length) {
  if (!edges || !o || !Renderer) return;
  C3DAPIBASE* api = Renderer;
  CVertexBuffer* fx = static_cast<CVertexBuffer*>(o->EdgeEffect);
  if (!fx) {
    edges->extrusion = VolumeLength(this, o);
    api->SetVertexBuffer(edges);
    api->DrawVertexBuffer();
    return;
  }
  ExtrusionParameters(this, o, fx, light, length, true);
  api->SetEffect(fx);
  api->SetVertexBuffer(edges);
  api->DrawVertexBuffer();
  api->SetEffect(nullptr);
}

void QEL::DrawObjMorphShadowVolume(CVertexBuffer* edges, CObject3D* o, CVector, CVector light, float length) {
  if (!edges || !o || !Renderer) return;
  C3DAPIBASE* api = Renderer;
  CVertexBuffer* own = static_cast<CVertexBuffer*>(o->EdgeEffect);
  CVertexBuffer* fx = own ? own : edges;
  ExtrusionParameters(this, o, fx, light, length, true);
  fx->setFloat("Interpolant", edges->interpolant);
  if (fx != edges) api->SetEffect(fx);
  api->SetVertexBuffer(edges);
  api->DrawVertexBuffer();
  api->SetEffect(nullptr);
}

void QEL::DrawObjTreeShadowVolume(int n, CVector, CVector light, float length) {
  if (n < 0 || n >= nbWorld || n >= SCENE_OBJECTS || !Renderer) return;
  CVertexBuffer* edges = WorldEdgesVB[n];
  CTree* tree = WorldTrees[n];
  if (!edges || !tree) return;
  C3DAPIBASE* api = Renderer;
  ExtrusionParameters(this, World[n], edges, light, length, false);
  int count = 0;
  tree->GetNbEntries(tree->Root, &count);
  // Only the matrices the tree holds.
  if (count > tree->MatrixCount) count = tree->MatrixCount;
  CMatrix base;
  if (tree->FirstProp < 0) base = api->world;
  else base.Id();
  for (int i = 0; i < count && tree->Matrices; ++i)
    edges->setMatrixArrayElement("PALETTE", i, tree->Matrices[i] * base);
  api->SetParams(9, 20);
  api->SetVertexBuffer(edges);
  api->DrawVertexBuffer();
}

void QEL::DrawAddedWeightedShadowVolume(int n, CVector p, CMatrix* palette, int light, float length) {
  CVertexBuffer* edges = AddedEdges(this, n);
  if (!edges || !palette || !Renderer || !ValidLight(light)) return;
  C3DAPIBASE* api = Renderer;
  const CVector position = LightPosition(api, light);
  const NearPlane np = CameraNearPlane(api);
  const float dp = np.plane.Distance(p);
  if (fabsf(dp) > fabsf(np.plane.Distance(position)) && dp < 0) return;
  CMatrix identity;
  identity.Id();
  edges->setFloat("Len", length);
  edges->setFloat("ZNear", np.near);
  edges->setPoint("Light", position);
  edges->setMatrix("WORLD", identity);
  SetObjectVectors(this, edges, Added[n]);
  edges->setMatrix("VIEW", api->view);
  edges->setMatrixViewProj("VIEWPROJ");
  for (int i = 0; i < 6; ++i) edges->setMatrixArrayElement("PALETTE", i, palette[i]);
  edges->setMatrix("PROJNEARPLANE", NearPlaneProjection(np.plane, position));
  api->SetEffect(nullptr);
  api->SetVertexBuffer(edges);
  api->DrawVertexBuffer();
}

void QEL::DrawAddedShadowVolume(int n, int light, const CMatrix& world) {
  CVertexBuffer* edges = AddedEdges(this, n);
  if (!edges || !Renderer || !ValidLight(light)) return;
  Renderer->LoadWorldMatrix(world);
  edges->light_index = light;
  CObject3D* o = Added[n];
  DrawObjShadowVolume(edges, o, CVector{0, 0, 0}, LightPosition(Renderer, light), VolumeLength(this, o));
}

void QEL::DrawAddedShadowVolumeConic(int n, int light, CObject3D* o, const CMatrix& world, QEL* scene) {
  CVertexBuffer* edges = AddedEdges(this, n);
  if (!edges || !Renderer || !ValidLight(light)) return;
  const QEL* options = scene ? scene : this;
  CVector position = LightPosition(Renderer, light);
  if (options->DynamicLightBounds == 0) {
    if (!o) return;
    Renderer->LoadWorldMatrix(world);
    edges->light_index = light;
    DrawObjShadowVolume(edges, o, CVector{0, 0, 0}, position, VolumeLength(this, o));
    return;
  }
  CObject3D* added = Added[n];
  const CVector centre = world.Translation() + added->BoxCenter;
  CVector direction = centre - position;
  CVector camera = Camera;
  CVector from = position;
  if (!Conic(from, direction, camera, added->BoxRadius)) {
    // The camera is outside the volume: the sides without the caps, when the
    // buffer has them.
    const long long sides = 3LL * edges->edge_triangle_count;
    if (sides > 0 && sides <= edges->index_capacity) edges->index_count = (int)sides;
  }
  Renderer->LoadWorldMatrix(world);
  edges->light_index = light;
  DrawObjShadowVolume(edges, added, CVector{0, 0, 0}, position, VolumeLength(this, added));
  edges->index_count = edges->index_capacity;
}

int QEL::GetLightAdded(int n, CVector p) {
  int l[3];
  float d[3];
  if (!AddedLights(n, p, l, d)) return -1;
  if (d[2] < d[0] && d[2] < d[1]) return l[2];
  return d[0] <= d[1] ? l[0] : l[1];
}

int QEL::GetLightAddedSnd(int n, CVector p) {
  int l[3];
  float d[3];
  if (!AddedLights(n, p, l, d)) return -1;
  const bool first = d[0] <= d[1];
  const int m = first ? l[0] : l[1], other = first ? l[1] : l[0];
  const float dm = first ? d[0] : d[1], dn = first ? d[1] : d[0];
  if (d[2] < dm && dm < dn) return m;
  if (d[2] < dm && dm == dn) return other;
  if (d[2] >= dm && d[2] < dn) return l[2];
  return other;
}

bool QEL::AddedLights(int n, const CVector& p, int light[3], float distance[3]) {
  if (n < 0 || n >= nbAdded || n >= SCENE_OBJECTS || !Added[n]) return false;
  const int w = AddedGround[n];
  if (w < 0 || w >= nbWorld || w >= SCENE_OBJECTS || !World[w]) return false;
  for (int k = 0; k < 3; ++k) {
    light[k] = World[w]->Properties[k];
    distance[k] = kUnsetLightDistance;
    if (!ValidLight(light[k]) || !Renderer) continue;
    const CVector to = LightPosition(Renderer, light[k]) - p;
    distance[k] = sqrtf(to.dot(to));
  }
  return true;
}
