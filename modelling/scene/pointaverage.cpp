// The threaded translation averaging and its job slots.
#include "modelling/scene/pointaverage.h"

#include <sched.h>

#include <initializer_list>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/decimate/decimate.h"      // Required for: ReduceSimplyfierEdges()
#include "modelling/hooks.h"                  // Required for: ModellingProgressSet()
#include "modelling/pointcloud/objectfits.h"  // Required for: ICP_FIT_TRANSLATE()
#include "modelling/scene/pointchains.h"      // Required for: SelectedScans()
#include "modelling/select/contours.h"        // Required for: SelectVerticesOnContours()
#include "modelling/select/volume.h"          // Required for: FrustumOfInterest()
#include "modelling/weld/weld.h"              // Required for: ConvertLinear()
#include "scene/qel.h"

FitSlot datafitting[FIT_SLOT_COUNT];
int FitSlotsInUse = FIT_SLOT_COUNT;
bool (*FitThreadStartHook)(int slot) = nullptr;

namespace {

int Slots() { return FitSlotsInUse < 1 ? 1 : FitSlotsInUse > FIT_SLOT_COUNT ? FIT_SLOT_COUNT : FitSlotsInUse; }

void Join(FitSlot& s) {
  if (!s.started) return;
  pthread_join(s.thread, nullptr);
  s.started = false;
}

}  // namespace

void* FIT_thread(void* p) {
  FitSlot& s = *(FitSlot*)p;
  const CVector T = ICP_FIT_TRANSLATE(s.first, s.second);
  const int m = s.rowLength;
  s.table[s.j * m + s.i] = T * 0.5f;
  s.table[s.i * m + s.j] = T * (-0.5f);
  DeleteObject(s.first);
  DeleteObject(s.second);
  s.first = s.second = nullptr;
  s.done.store(1, std::memory_order_release);
  return nullptr;
}

void UploadThreadFit(CObject3D* a, CObject3D* b, int i, int j) {
  const int n = Slots();
  int free = -1;
  while (free < 0) {
    for (int k = 0; k < n && free < 0; ++k)
      if (datafitting[k].done.load(std::memory_order_acquire)) free = k;
    if (free < 0) sched_yield();
  }
  FitSlot& s = datafitting[free];
  Join(s);
  s.first = a->Duplicate2();
  s.second = b->Duplicate2();
  s.i = i;
  s.j = j;
  if (!s.first || !s.second) {
    DeleteObject(s.first);
    DeleteObject(s.second);
    s.first = s.second = nullptr;
    return;
  }
  s.done.store(0, std::memory_order_relaxed);
  const bool may = !FitThreadStartHook || FitThreadStartHook(free);
  if (may && pthread_create(&s.thread, nullptr, FIT_thread, &s) == 0)
    s.started = true;
  else
    FIT_thread(&s);
}

void WaitThreadFit() {
  for (;;) {
    bool all = true;
    for (int k = 0; k < FIT_SLOT_COUNT; ++k) all = all && datafitting[k].done.load(std::memory_order_acquire);
    if (all) break;
    sched_yield();
  }
  for (FitSlot& s : datafitting) Join(s);
}

bool SetToCalc(CObject3D* obj) {
  if (!obj || obj->nFaces <= 0 || !obj->Faces || !AllFaceCornersValid(*obj)) return false;
  obj->Calculate();
  for (int i = 0; i < obj->nVertices; ++i) {
    obj->Vertices[i].Stok = obj->Vertices[i].Calc;
    obj->Vertices[i].Norm = obj->Vertices[i].NormCalc;
  }
  CVector c{0, 0, 0};
  for (int f = 0; f < obj->nFaces; ++f) {
    CFace& F = obj->Faces[f];
    F.Norm = F.NormCalc;
    c += obj->Vertices[F.v0].Calc + obj->Vertices[F.v1].Calc + obj->Vertices[F.v2].Calc;
  }
  obj->HitPoint = c / (float)(3 * obj->nFaces);
  obj->Coo.Init(0, 0, 0);
  obj->Rot.Init(0, 0, 0);
  obj->Modified = 1;
  return true;
}

int AveragePercent(int faces) {
  if (faces < 30001) return 100;
  const int q = 2000000 / faces;
  return q > 10 ? q : 10;
}

namespace {

// The welded copy (child2) and its band about the contours (child1).
void Prepare(CObject3D* o) {
  SetToCalc(o);
  const int q = AveragePercent(o->nFaces);
  CObject3D* copy = q < 100 ? ReduceSimplyfierEdges(o, q) : o->Duplicate2();
  if (!copy) return;
  o->child2 = ConvertLinear(copy, SMALLF, 100, 1);
  DeleteObject(copy);
  CObject3D* w = o->child2;
  if (!w) return;
  SelectVerticesOnContours(w);
  for (int f = 0; f < w->nFaces; ++f) {
    CFace& F = w->Faces[f];
    F.tag = FaceCornersValid(*w, F) &&
                    (w->Vertices[F.v0].tag2 || w->Vertices[F.v1].tag2 || w->Vertices[F.v2].tag2)
                ? 1
                : 0;
  }
  o->child1 = w->DuplicateSelected2(1);
}

void ReleaseChildren(CObject3D* o) {
  for (CObject3D** c : {&o->child1, &o->child2}) {
    DeleteObject(*c);
    *c = nullptr;
  }
}

}  // namespace

void ApplyFitPointCloudTranslateAverage() {
  std::vector<CObject3D*> s(8192);
  s.resize(SelectedScans(&Scene, s.data(), 8192));
  const int m = (int)s.size();
  if (m < 2) return;
  std::vector<CVector> table((size_t)m * m);
  for (FitSlot& slot : datafitting) {
    Join(slot);
    slot.done.store(1, std::memory_order_relaxed);
    slot.table = table.data();
    slot.rowLength = m;
  }
  for (CObject3D* o : s) {
    CVector frustum[5];
    FrustumOfInterest(o, frustum, 1.0f);
  }
  for (CObject3D* o : s) {
    ReleaseChildren(o);
    Prepare(o);
  }
  ModellingProgressSet(0.2f);
  for (int pass = 0; pass < 5; ++pass) {
    for (CVector& c : table) c.Init(0, 0, 0);
    for (int k = 0; k < m; ++k) {
      table[(size_t)k * m + k].Init(0, 0, 0);
      float best = 10000;
      int found = -1;
      for (int l = k + 1; l < m; ++l) {
        const float d = (s[l]->HitPoint - s[k]->HitPoint).Norme();
        if (d < best) best = d, found = l;
      }
      if (found >= 0 && s[k]->child1 && s[found]->child1) UploadThreadFit(s[k]->child1, s[found]->child1, k, found);
    }
    WaitThreadFit();
    for (int p = 1; p < m; ++p) {
      CVector sum{0, 0, 0};
      int c = 0;
      for (int row = 0; row < m; ++row) {
        const CVector& v = table[(size_t)row * m + p];
        if (v.Norme() > SMALLF2) sum += v, ++c;
      }
      if (c == 0) continue;
      CObject3D* o = s[p];
      o->Coo += sum * (0.1f / (float)c);
      for (CObject3D* child : {o->child1, o->child2})
        if (child) child->Coo = o->Coo;
      SetToCalc(o);
      for (CObject3D* child : {o->child1, o->child2}) SetToCalc(child);
    }
    ModellingProgressSet((float)(pass + 1) * 0.2f);
  }
  for (CObject3D* o : s) ReleaseChildren(o);
  for (FitSlot& slot : datafitting) slot.table = nullptr;
}
