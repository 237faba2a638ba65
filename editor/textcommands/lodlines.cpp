// Level-of-detail and face sorting lines: the reduced copy an object carries
// (built at three strengths, deleted) and the three face sorts.
#include <string.h>  // Required for: strcmp()

#include "editor/textcommands/facesorting.h"
#include "editor/textcommands/lines.h"
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "modelling/decimate/decimate.h"  // Required for: ReduceSimplyfierAgressiveEdgesSelect()
#include "modelling/select/sorting.h"     // Required for: SortByDepth(), SortByDepthAlea(), SortByCloseClose()
#include "modelling/weld/weld.h"          // Required for: ConvertLinear()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

bool Single(const LineWords&, const QEL*) { return TOGGLE_SELECTION != 1; }

// True when the object had a level-of-detail mesh to release.
bool DropLod(CObject3D* o) {
  if (!o || !o->child) return false;
  DeleteObject(o->child);
  o->child = nullptr;
  return true;
}

CVector Centroid(const CObject3D* o, const CFace& f) {
  return (o->Vertices[f.v0].Stok + o->Vertices[f.v1].Stok + o->Vertices[f.v2].Stok) * (1.0f / 3.0f);
}

// The level-of-detail object sorted from its face nearest to c.
void SortChild(CObject3D* lod, const CVector& c, FaceSort sort) {
  if (!lod || lod->nFaces <= 0 || !AllFaceCornersValid(*lod)) return;
  for (int f = 0; f < lod->nFaces; ++f) lod->Faces[f].tag2 = 0;
  float best = 1000000.0f;
  int nearest = -1;
  for (int f = 0; f < lod->nFaces; ++f) {
    const CVector d = Centroid(lod, lod->Faces[f]) - c;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (d2 < best) best = d2, nearest = f;
  }
  if (nearest < 0) return;
  lod->Faces[nearest].tag2 = 1;
  sort(lod);
}

int Sorting(const LineWords& w, QEL* scene) {
  if (CObject3D* o = SelectedObject(scene)) SortTaggedFaces(o, FaceSortOf(w[1]));
  return 1;
}

// The level of p percent: decimated, then welded twice; the object itself does
// not change. An object that shows another one's mesh keeps none.
void BuildLod(CObject3D* o, int p) {
  if (o->Impostor >= 0) return;
  DropLod(o);
  CObject3D* r = ReduceSimplyfierAgressiveEdgesSelect(o, p, false);
  CObject3D* w = r ? ConvertLinear(r, SMALLF, SMALLF2) : nullptr;
  o->child = w ? ConvertLinear(w, SMALLF, SMALLF2) : nullptr;
  DeleteObject(w);
  DeleteObject(r);
}

int Lod(const LineWords& w, QEL* scene) {
  if (w.Is(1, "DELETEALL")) {
    // The added table whatever table is active; with multiple selection only
    // its flagged objects, and nothing while the world table is active.
    if (TOGGLE_SELECTION == 1 && !TOGGLE_ADDED) return LINE_GOES_ON;
    const int n = scene->nbAdded < 0 ? 0 : scene->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbAdded;
    bool acted = false;
    for (int i = 0; i < n; ++i)
      if (TOGGLE_SELECTION != 1 || WorldObjectSelected[i]) acted |= DropLod(scene->Added[i]);
    return acted ? 1 : LINE_GOES_ON;
  }
  if (w.Is(1, "DELETE")) {
    DropLod(SelectedObject(scene));
    return 1;
  }
  if (TOGGLE_SELECTION == 1) return LINE_GOES_ON;
  const int p = w.Is(1, "HALF") ? 50 : w.Is(1, "QUARTER") ? 20 : w.Is(1, "SIXTH") ? 10 : 0;
  if (!p) return LINE_GOES_ON;
  if (CObject3D* o = SelectedObject(scene)) BuildLod(o, p);
  return 1;
}

}  // namespace

FaceSort FaceSortOf(const char* word) {
  if (word && !strcmp(word, "ALEA")) return SortByDepthAlea;
  if (word && !strcmp(word, "RECURS")) return SortByCloseClose;
  return SortByDepth;
}

bool SortTaggedFaces(CObject3D* o, FaceSort sort) {
  if (!o || !AllFaceCornersValid(*o)) return false;
  CVector c = {0, 0, 0};
  int n = 0;
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag2) c += Centroid(o, o->Faces[f]), ++n;
  if (n == 0) return false;
  SortChild(o->child, c * (1.0f / n), sort);
  sort(o);
  return true;
}

const CommandRow kLodRows[] = {
    {"SORTING", Single, Sorting},
    {"LOD", nullptr, Lod},
    {nullptr, nullptr, nullptr},
};
