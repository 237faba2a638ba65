// The edges of an object as lines over its faces: built once into the object
// in the colour of that first call, drawn in the edit view's projection with
// its near plane pushed 8 x SMALLF farther, so that they lie over the faces.
#include "editor/viewport/seleffects.h"  // Required for: eff_edges
#include "editor/tools/tools.h"
#include "editor/viewport/objectdraw.h"  // Required for: FaceEdgeLines()
#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"  // Required for: MVIEW
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"

namespace {

// The matrices of the renderer as they stand, put back after the draw.
struct KeptMatrices {
  CMatrix world, worldCopy, view, viewCopy, proj, projCopy, apiWorld, apiView, apiProj, proj2D;
  int projSize[2];

  KeptMatrices() {
    world = Render.world, worldCopy = Render.worldCopy, view = Render.view, viewCopy = Render.viewCopy;
    proj = Render.proj, projCopy = Render.projCopy;
    apiWorld = Render.apiWorld, apiView = Render.apiView, apiProj = Render.apiProj, proj2D = Render.proj2D;
    projSize[0] = Render.projSize[0], projSize[1] = Render.projSize[1];
  }
  void Restore() const {
    Render.world = world, Render.worldCopy = worldCopy, Render.view = view, Render.viewCopy = viewCopy;
    Render.proj = proj, Render.projCopy = projCopy;
    Render.apiWorld = apiWorld, Render.apiView = apiView, Render.apiProj = apiProj, Render.proj2D = proj2D;
    Render.projSize[0] = projSize[0], Render.projSize[1] = projSize[1];
  }
};

}  // namespace

void DrawEdgesObj(CObject3D* obj, float r, float g, float b, float) {
  if (!obj || obj->nFaces <= 0 || !obj->Faces || !obj->Vertices) return;
  for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].tag3 = 1;
  obj->Radius = obj->CalculateRadius();
  if (!obj->EdgeLines) {
    const float rgb[3] = {r, g, b};
    obj->EdgeLines = FaceEdgeLines(obj, [&rgb](const int*) { return rgb; });
  }
  if (!eff_edges || obj->EdgeLines->vertex_count <= 0) return;

  Render.UpdateLines();
  const KeptMatrices kept;
  // The near plane a little farther: the lines win the depth test over the faces.
  const float keptNear = Render.zNear;
  Render.zNear = keptNear + 8 * SMALLF;
  Render.SetProjection(RENDERX, RENDERY);
  Render.zNear = keptNear;
  Render.LoadViewMatrix(MVIEW);
  Render.LoadWorldMatrix(kept.world);
  Render.SetParams(6, 0);

  const unsigned char keptBatch = Render.drawingBatch;
  CVertexBuffer* keptBuffer = Render.vertexBuffer;
  CVertexBuffer* keptEffect = Render.effect;
  Render.drawingBatch = 1;
  eff_edges->setMatrixWorldViewProj("MODEL");
  Render.effect = eff_edges;
  Render.drawingLines = 1;
  Render.vertexBuffer = obj->EdgeLines;
  Render.DrawVertexBuffer();
  Render.drawingLines = 0;
  Render.drawingBatch = keptBatch;
  Render.vertexBuffer = keptBuffer;
  Render.effect = keptEffect;
  kept.Restore();
}
