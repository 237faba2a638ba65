// Rebuilding scene objects from groups of their faces.
#include "modelling/scene/regroup.h"

#include <string.h>  // Required for: strcpy()

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/groups/regroup.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "modelling/scene/tableedits.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected

namespace {

int Clamp(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

CObject3D** Table(int added) { return added ? Scene.Added : Scene.World; }
int& Count(int added) { return added ? Scene.nbAdded : Scene.nbWorld; }

CObject3D* At(int added, int index) {
  return index >= 0 && index < Clamp(Count(added)) ? Table(added)[index] : nullptr;
}

// An object a detach can split: faces, every corner inside the vertex array.
bool Splittable(const CObject3D* o) {
  return o && o->nFaces > 0 && o->Faces && o->nVertices > 0 && o->Vertices && AllFaceCornersValid(*o);
}

int Made(const std::vector<CObject3D*>& parts) {
  int n = 0;
  for (const CObject3D* p : parts) n += p && p->nFaces > 0;
  return n;
}

bool Fits(int added, int made) { return Clamp(Count(added)) - 1 + made <= SCENE_OBJECTS; }

void Release(std::vector<CObject3D*>& parts) {
  for (CObject3D*& p : parts) {
    DeleteObject(p);
    p = nullptr;
  }
}

}  // namespace

void RemodelizeTex(int index, int added) {
  CObject3D* o = At(added, index);
  if (o) RegroupByTexture(o);
}

int DetachQuads(int index, int added) {
  if (!Splittable(At(added, index))) return -1;
  Scene.Focus = index;
  CObject3D* copy = At(added, index)->Duplicate2();
  const CVector offset = copy->BoundingCentered();
  copy->Coo += offset;
  copy->Rot.Init(0, 0, 0);
  copy->SetF012();

  // The quarter of each face's corner average, in a side array: the face marks
  // stay as they were.
  const int nf = copy->nFaces;
  std::vector<unsigned char> quarter((size_t)nf);
  for (int i = 0; i < nf; ++i) {
    CFace& f = copy->Faces[i];
    f.tag = 0;
    const CVertex* V = copy->Vertices;
    const float x = (V[f.v0].Stok.x + V[f.v1].Stok.x + V[f.v2].Stok.x) / 3.0f;
    const float z = (V[f.v0].Stok.z + V[f.v1].Stok.z + V[f.v2].Stok.z) / 3.0f;
    quarter[i] = (unsigned char)(1 + (x > 0.0f ? 1 : 0) + (z > 0.0f ? 2 : 0));
  }
  for (int q = 1; q <= 4; ++q)
    for (int i = 0; i < nf; ++i)
      if (quarter[i] == q) TagyCoplanarFaces(copy, i, i, q);
  std::vector<CObject3D*> parts(4, nullptr);
  SplitByFaceTags(copy, 5, parts.data());
  const int status = copy->Status, status2 = copy->Status2;
  DeleteObject(copy);
  if (!Fits(added, Made(parts))) {
    Release(parts);
    return -1;
  }

  TableDeleteSelected(added);
  CObject3D** table = Table(added);
  int& count = Count(added);
  int appended = 0;
  for (CObject3D*& p : parts) {
    if (!p || p->nFaces <= 0) continue;
    const int k = Clamp(count);
    table[k] = p;
    resetobjecttags(p);
    p->Status = status;
    p->Status2 = status2;
    p->CalculateNormals(-1);
    p->Layer = Scene.CurrentType;
    p->Modified = 1;
    count = k + 1;
    p = nullptr;
    ++appended;
  }
  Release(parts);
  return appended;
}

int DetachAllFacesGroupingSelected() {
  const int added = TOGGLE_ADDED ? 1 : 0;
  if (!Splittable(At(added, Scene.Focus))) return -1;
  CObject3D* copy = At(added, Scene.Focus)->Duplicate2();
  const int nf = copy->nFaces;
  for (int i = 0; i < nf; ++i) {
    CFace& f = copy->Faces[i];
    f.f01 = copy->FaceClose_01(i);
    f.f12 = copy->FaceClose_12(i);
    f.f20 = copy->FaceClose_20(i);
    f.tag = 0;
  }
  int group = 1;
  // Faces only gain tags: the first untagged face never moves back.
  for (int i = 0; i < nf; ++i) {
    if (copy->Faces[i].tag != 0) continue;
    copy->TagCloseToCloseFaces2(i, i, group);
    copy->Faces[i].tag = group;
    ++group;
  }
  std::vector<CObject3D*> parts((size_t)group - 1, nullptr);
  SplitByFaceTags(copy, group, parts.data());
  DeleteObject(copy);
  if (!Fits(added, Made(parts))) {
    Release(parts);
    return -1;
  }

  TableDeleteSelected(added);
  CObject3D** table = Table(added);
  int& count = Count(added);
  for (int i = 0; i < Clamp(count); ++i) WorldObjectSelected[i] = 0;
  int appended = 0;
  for (CObject3D*& p : parts) {
    if (!p) continue;
    const int k = Clamp(count);
    table[k] = p;
    p->Layer = Scene.CurrentType;
    strcpy(p->Name, "DETACH");
    WorldObjectSelected[k] = 1;
    count = k + 1;
    p = nullptr;
    ++appended;
  }
  return appended;
}

int CleanAll() {
  for (int added = 0; added <= 1; ++added)
    for (int i = 0; i < Clamp(Count(added)); ++i) {
      const CObject3D* o = Table(added)[i];
      if (o && o->nFaces == 0) TableDeletebyNum(added, i);
    }
  return Scene.nbAdded;
}
