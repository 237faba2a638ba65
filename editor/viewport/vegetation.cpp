// The vegetation pass with the vegetation shadow maps and the light maps, the
// detail wireframe of the calculated meshes, and the mirror's left-out test.
#include "editor/viewport/vegetation.h"

#include <limits.h>
#include <math.h>

#include "editor/viewport/objectdraw.h"  // Required for: DrawLineList()
#include "foundation/globals.h"       // Required for: Camera, STENCILSHADOW_MANIA
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "world/vegetal.h"

namespace {

// Closer than this to the camera a vegetal takes its near model.
const float kNearModelDistance = 40.0f;
// The culling of the editor view's normal facing.
const int kCullEditorFacing = 5;
// Positions and colours; the colours of the detail lines are never written.
const int kDetailLinesFormat = 3;
// Mirror planes whose normal is further from the vertical are not level.
const float kLevelPlane = 0.9f;
// An object whose box covers more than this share of the mirror's is not left out.
const float kFootprintShare = 0.8f;
// Height of an object's top above the mirror's bottom from which it is left out.
const float kAboveMirror = 2.0f;

void VegetationPass(QEL* s, bool setCulling) {
  if (!s) return;
  const int count = s->nbVegetals < SCENE_OBJECTS ? s->nbVegetals : SCENE_OBJECTS;
  for (int i = 0; i < count; ++i) {
    const CVegetal* near = s->Vegetals[i].Near;
    if (!near) continue;
    CMatrix world;
    world.Id();
    world.Translation(near->position);
    Render.LoadWorldMatrix(world);
    if (setCulling) Render.SetParams(4, kCullEditorFacing);
    CVegetal* model = VegetalModelFor(s->Vegetals[i], Camera);
    if (model) model->draw(Camera, s->DayLightVector);
  }
  const bool calculated = s->SuperRendu == 1;
  if (STENCILSHADOW_MANIA && calculated && s->nbVegetals >= 0) s->DrawShadowMaps();
  if (calculated) s->DrawLightMaps();
}

CVector Corner(const CObject3D* o, int v) {
  if (v < 0 || v >= o->nVertices || !o->Vertices) return CVector{0, 0, 0};
  return o->Vertices[v].Stok;
}

// A line list of the three edges of every face (A B, B C, C A) at o's local
// positions; a corner outside o's vertices stands at the origin.
CVertexBuffer* DetailLines(const CObject3D* o) {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = kDetailLinesFormat;
  vb->SetAPI(&Render);
  vb->Init(6 * o->nFaces, 3);
  vb->LockVertices();
  int k = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const CVector a = Corner(o, face.v0), b = Corner(o, face.v1), c = Corner(o, face.v2);
    vb->SetVertex(k++, a);
    vb->SetVertex(k++, b);
    vb->SetVertex(k++, b);
    vb->SetVertex(k++, c);
    vb->SetVertex(k++, c);
    vb->SetVertex(k++, a);
  }
  vb->vertex_count = 6 * o->nFaces;
  vb->UnlockVertices();
  return vb;
}

float Footprint(const CObject3D* o) { return (o->Maxi.x - o->Mini.x) * (o->Maxi.z - o->Mini.z); }

}  // namespace

void DrawVegetauxShadowMapsandLightmaps() { VegetationPass(&Scene, true); }

void DrawVegetauxShadowMapsandLightmapsOf(QEL* s) { VegetationPass(s, false); }

CVegetal* VegetalModelFor(const VegetalPair& pair, const CVector& camera) {
  if (!pair.Near) return nullptr;
  const CVector d = pair.Near->position - camera;
  const float distance = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
  return distance < kNearModelDistance ? pair.Near : pair.Far;
}

void show_details() {
  const int count = Scene.nbWorld < SCENE_OBJECTS ? Scene.nbWorld : SCENE_OBJECTS;
  for (int j = 0; j < count; ++j) {
    const CObject3D* o = Scene.RenderCopy(j);
    // Six vertices a face must fit an int count.
    if (!o || !o->Faces || o->nFaces <= 0 || o->nFaces > INT_MAX / 6) continue;
    CMatrix world;
    world.Id();
    world.RotationDegre(o->Rot);
    world.Translation(o->Coo);
    Render.LoadWorldMatrix(world);
    CVertexBuffer* vb = DetailLines(o);
    DrawLineList(vb);
    vb->Release();
    delete vb;
  }
}

bool PlaneRefl(CObject3D* obj, CObject3D* mirror) {
  if (!obj || !mirror || obj == mirror) return false;
  // A mirror without a plane has nothing to reflect in.
  if (mirror->nPlanes != 1) return false;
  CPlane plane;
  plane.Init(mirror->Params[0], mirror->Params[1], mirror->Params[2], mirror->Params[3]);
  plane.Normalise();
  if (!(fabsf(plane.b) >= kLevelPlane)) return false;
  const float bottom = mirror->Mini.y;
  if (fabsf(obj->Mini.y - bottom) > 2.0f * fabsf(obj->Maxi.y - bottom) && obj->Coo.y < bottom) return false;
  if (Footprint(obj) > kFootprintShare * Footprint(mirror)) return false;
  return obj->Maxi.y > bottom + kAboveMirror;
}
