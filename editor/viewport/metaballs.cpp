// The metaball preview: the generator is filled again from the metaball links
// and objects when the editor asks for it, and its surface is drawn as a blue
// wireframe in every frame while a metaball object exists.
#include "editor/state/extra_meta.h"  // Required for: METABALLS_ITER
#include "editor/state/extra_undo.h"  // Required for: CALC_METABALLS
#include "editor/viewport/passes.h"
#include "mesh/object/object3d.h"
#include "mesh/volumes/metaballs.h"  // Required for: METABALLS
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: METABALLS_POTENTIEL, METABALLS_PERCENT

namespace {

enum { POSITIVE = 666, NEGATIVE = 667 };

// Objects joined by a tube, which are not added again as balls.
int used[SCENE_OBJECTS];

int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld; }

CObject3D* WorldAt(int i) { return i >= 0 && i < WorldCount() ? Scene.World[i] : nullptr; }

bool AnyMetaballObject() {
  for (int i = 0; i < WorldCount(); ++i)
    if (Scene.World[i] && Scene.World[i]->Status >= POSITIVE) return true;
  return false;
}

void AddTubes() {
  const int links = Scene.nbLinks < 0 ? 0 : Scene.nbLinks > SCENE_LINKS ? SCENE_LINKS : Scene.nbLinks;
  for (int l = 0; l < links; ++l) {
    const LinkRecord& link = Scene.Links[l];
    // A damaged file may give more entries than the record has room for.
    const int entries = link.nbChildren < (int)SCENE_LINK_CHILDREN ? (int)link.nbChildren : (int)SCENE_LINK_CHILDREN;
    if (link.IsWorld == 0) continue;
    for (int k = 0; k < entries; ++k) {
      const int mode = link.IsWorld;
      if (mode == 0) break;
      CObject3D* A = WorldAt(link.Parent);
      CObject3D* B = WorldAt(link.Children[k]);
      if (!A || !B) continue;
      if (METABALLS.nTubes >= METABALLS_MAX_TUBES) return;
      used[link.Parent] = used[link.Children[k]] = 1;
      const float ra = A->CalculateRadius(), rb = B->CalculateRadius();
      if (mode > 0)
        METABALLS.AddMetaballTube(A->Coo, B->Coo, ra, rb);
      else
        METABALLS.SubMetaballTube(A->Coo, B->Coo, ra, rb);
    }
  }
}

void AddBalls() {
  for (int i = 0; i < WorldCount(); ++i) {
    CObject3D* o = Scene.World[i];
    if (!o || used[i] || (o->Status != POSITIVE && o->Status != NEGATIVE)) continue;
    if (METABALLS.nBalls >= METABALLS_MAX_BALLS) return;
    if (o->Status == POSITIVE)
      METABALLS.AddMetaball(o->Coo, o->CalculateRadius());
    else
      METABALLS.SubMetaball(o->Coo, o->CalculateRadius());
  }
}

void Rebuild() {
  CALC_METABALLS = 0;
  METABALLS.nBalls = METABALLS.nTubes = 0;
  for (int i = 0; i < WorldCount(); ++i) used[i] = 0;
  AddTubes();
  AddBalls();
  METABALLS.SetEquipotentielle((float)METABALLS_POTENTIEL * 0.014285714f, 0.0001f);
  METABALLS.CellSize = (float)METABALLS_PERCENT * 0.0995f + 0.5f;
  METABALLS.Iter = METABALLS_ITER;
  METABALLS.Calculate();
}

void DrawSurface() {
  CMatrix M;
  M.Id();
  M.Translation(METABALLS.Result.Coo);
  Render.LoadWorldMatrix(M);
  Render.SetParams(5, 0);
  Render.SetTexture(1023);
  const CObject3D& r = METABALLS.Result;
  if (!r.Vertices || !r.Faces) return;
  for (int t = 0; t < r.nFaces; ++t) {
    const CFace& f = r.Faces[t];
    const CVector &a = r.Vertices[f.v0].Stok, &b = r.Vertices[f.v1].Stok, &c = r.Vertices[f.v2].Stok;
    Render.Line(a, b, 0, 0, 1);
    Render.Line(b, c, 0, 0, 1);
    Render.Line(c, a, 0, 0, 1);
  }
}

}  // namespace

void DrawMetaballPreview() {
  if (WorldCount() > 0) {
    if (AnyMetaballObject()) {
      if (CALC_METABALLS) Rebuild();
      DrawSurface();
    } else {
      // With no metaball object left a pending request has nothing to build.
      CALC_METABALLS = 0;
    }
  }
  Render.SetParams(1, 0);
  Render.SetParams(21, 265);
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  Render.LoadWorldMatrixId();
}
