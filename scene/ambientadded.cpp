// Added objects in the unlit image of a scene pass: the flat ones, their draw order,
// which of them stand in daylight, the four group walks in two draw variants (once,
// under the water line, when the scene is drawn mirrored); the secondary scenes
// brought to the main camera and placed; clones, bone trees and secondary scenes.
#include <float.h>  // Required for: FLT_MIN
#include <math.h>   // Required for: sqrtf

#include "foundation/globals.h"  // TAG_SMOOTH_DECALNT
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

constexpr int kDaylight = -666;
constexpr int kMatrixGiven = 512;  // matrixMode: the world matrix is set from outside
constexpr float kAlwaysOutdoor = 32;  // objects this large stand in daylight wherever they are

int Count(int n, int capacity = SCENE_OBJECTS) { return n < 0 ? 0 : (n > capacity ? capacity : n); }

CObject3D* WorldAt(const QEL* q, int w) { return w >= 0 && w < Count(q->nbWorld) ? q->World[w] : nullptr; }
CObject3D* AddedAt(const QEL* q, int n) { return n >= 0 && n < Count(q->nbAdded) ? q->Added[n] : nullptr; }

bool Glass(const CObject3D* o) { return (o->Status & 4) != 0; }
bool Exterior(const CObject3D* o) { return (o->Status2 & 3) == 2; }

void State(QEL* q, int kind, int value) {
  if (q->Renderer) q->Renderer->SetParams(kind, value);
}

// Whether the world object of `main` an object stands in lets it be drawn: none, a
// visible one, or, where the kind counts, one that is not exterior. A zone naming
// no world object lets nothing through.
bool ZoneAllows(const QEL* main, int zone, bool kindCounts) {
  if (zone < 0) return true;
  const CObject3D* w = WorldAt(main, zone);
  return w && (w->Status5 || (kindCounts && w->Status < 2));
}

// Objects reaching below the water line are the only ones a reflection in the
// water shows; no water level (0 or below, -666 by default) keeps every object.
bool UnderWaterLine(const QEL* main, const CObject3D* o) {
  if (main->WaterLevel <= 0) return true;
  return -(main->WaterLevel + main->waterThresholdOffset) > o->Bounds[2];
}

// The own matrix from rotation and location, unless it is given directly.
void RebuildMatrix(CObject3D* o) {
  if (o->Flags == kMatrixGiven) return;
  o->M.Id();
  o->M.RotationDegre(o->Rot);
  o->M.Translation(o->Coo);
}

// The rotation and translation of the scene's placement.
CMatrix PlacementTurn(const QEL* q) {
  CMatrix p;
  p.Id();
  p.RotationDegre(q->placementRotation);
  p.Translation(q->placementTranslation);
  return p;
}

// Visibility for the main camera (q holds a copy of it) and the zone in the main
// scene, both where the object is placed; the object keeps its own matrix.
void Locate(QEL* main, QEL* q, CObject3D* o, const CMatrix& placed, int* visible, int* zone) {
  const CMatrix own = o->M;
  o->M = placed;
  *visible = q->OcclusionM(o, 1) ? 1 : 0;
  o->M = own;
  *zone = -1;
  if (!q->noParentLookup) {
    const int w = main->WO_w_added(placed.Translation());
    if (WorldAt(main, w)) *zone = w;
  }
}

bool ListedSecondary(const QEL* main, const SecondaryScene* s) {
  return s && s->scene && s->scene != main;
}

// One walk over the main scene's sort list for group g; mirrored: only visible
// zones, no light slot, and the water line.
void GroupWalk(QEL* q, int g, bool mirrored) {
  const int count = Count(q->addedSortCount, 4 * SCENE_OBJECTS);
  for (int k = 0; k < count; ++k) {
    const int n = q->addedSortList[k].index;
    CObject3D* o = AddedAt(q, n);
    if (!o || !q->AddedInGroup(n, g)) continue;
    if (Glass(o) || q->AddedVisible[n] != 1 || !o->Status5) continue;
    if (!ZoneAllows(q, q->AddedGround[n], !mirrored)) continue;
    if (mirrored && !UnderWaterLine(q, o)) continue;
    q->lightPass = mirrored || q->addedLightLink[n] < 0 ? -1 : 0;
    q->DrawAddedNormal(n, q);
  }
}

void FourWalks(QEL* q, bool mirrored) {
  for (int g = 0; g < 4; ++g) GroupWalk(q, g, mirrored);
}

// The secondary scene's sort list, drawn on its scene with the main scene's lights.
void SecondaryWalk(QEL* main, QEL* q, bool mirrored) {
  for (int k = 0; k < Count(main->secondarySortCount); ++k) {
    const int n = main->secondarySortList[k].index;
    CObject3D* o = AddedAt(q, n);
    if (!o || Glass(o) || q->AddedVisible[n] != 1 || !o->Status5) continue;
    if (!ZoneAllows(main, q->AddedGround[n], false)) continue;
    if (mirrored && !UnderWaterLine(main, o)) continue;
    main->lightPass = mirrored || q->addedLightLink[n] < 0 ? -1 : 0;
    q->DrawAddedNormal(n, main);
  }
}

// The bone trees of q found visible when the scene was placed, at their placed matrices.
void SecondaryTrees(QEL* main, SecondaryScene* s) {
  QEL* q = s->scene;
  for (int i = 0; i < Count(q->nbWorld); ++i) {
    CObject3D* o = q->World[i];
    if (!o || s->worldTreeMarks[i] != 1) continue;
    s->worldTreeMarks[i] = 0;
    const CMatrix* placed = s->PlacedWorldMatrix(i);
    if (!q->WorldTrees[i] || !q->WorldVisible[i] || !placed) continue;
    const int zone = s->worldZones[i];
    o->Status4 = zone;
    o->M = *placed;
    if (!ZoneAllows(main, zone, false)) continue;
    s->worldTreeMarks[i] = 1;
    if (q->Renderer) q->Renderer->LoadWorldMatrix(o->M);
    main->lightPass = -1;
    q->WorldObjectTreeDrawing(-1, i, zone, o->M.Translation(), 0, 0, main);
  }
}

void DrawSecondary(QEL* main, SecondaryScene* s, bool mirrored) {
  QEL* q = s->scene;
  main->PlaceSecondary(s);
  main->BuildSecondarySortList(s);
  main->InstallSecondaryContainers(s);
  main->PassMirrorCulling();
  if (main->ShadowPasses) {
    if (!mirrored) {
      State(main, 18, 66);
      SecondaryWalk(main, q, false);
      State(main, 18, 67);
      SecondaryWalk(main, q, false);
      State(main, 18, 65);
      State(main, 9, 20);
    } else {
      main->PassColourState();
      State(main, 18, 65);
      SecondaryWalk(main, q, true);
    }
  }
  main->lightPass = -1;
  popDataClones(s);
  q->ClonesDrawing(main);
  pushDataClones(s);
  State(main, 11, 0);
  SecondaryTrees(main, s);
  main->RestoreRenderContainers();
}

void DrawSecondaries(QEL* main, bool mirrored) {
  if (main->LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = main->SecondaryScenes.First; e; e = e->next)
    if (ListedSecondary(main, e->data)) DrawSecondary(main, e->data, mirrored);
}

// The main scene's bone trees whose zone lets them through; slot is the light slot
// handed to the tree drawing.
void MainTrees(QEL* q, bool kindCounts, int slot) {
  for (int i = 0; i < Count(q->nbWorld); ++i) {
    CObject3D* o = q->World[i];
    if (!o) continue;
    o->Drawn = 0;
    if (!q->WorldTrees[i] || !q->WorldVisible[i]) continue;
    const int zone = o->Status4;
    if (!ZoneAllows(q, zone, kindCounts)) continue;
    o->Drawn = 1;
    if (q->Renderer) q->Renderer->LoadWorldMatrix(o->M);
    q->lightPass = slot;
    q->WorldObjectTreeDrawing(-1, i, zone, o->M.Translation(), 0, 0, q);
  }
}

}  // namespace

void QEL::AmbientFlatAdded() {
  for (int n = 0; n < Count(nbAdded); ++n)
    if (Added[n] && Added[n]->DrawFlat) DrawAddedFlat(n, false, this);
}

void QEL::AmbientResetAndSort() {
  if (Renderer) Renderer->SetTextureTranslate(decalTextureBase);
  TAG_SMOOTH_DECALNT = decalTextureBase;
  for (int i = 0; i < Count(nbWorld); ++i) {
    if (!World[i]) continue;
    World[i]->pvsDepth = 0;
    World[i]->Mark = 0;
  }

  // Before, middle, after; only the middle group is sorted, larger keys first.
  addedSortCount = 0;
  int middle = 0, middleEnd = 0;
  for (int order = -1; order <= 1; ++order) {
    if (order == 0) middle = addedSortCount;
    for (int n = 0; n < Count(nbAdded); ++n) {
      const CObject3D* o = Added[n];
      if (!o || o->DrawOrder != order) continue;
      const float key = order == 0 ? (float)((o->Impostor >= 0 ? o->Impostor : n) + 16) : 0.0f;
      addedSortList[addedSortCount++] = sort_value{key, n};
    }
    if (order == 0) middleEnd = addedSortCount;
  }
  if (middleEnd - middle > 1) QuickSort(addedSortList, middle, middleEnd - 1);
}

bool QEL::AddedInGroup(int n, int g) {
  const CObject3D* o = AddedAt(this, n);
  if (!o || g < 0 || g > 3) return false;
  const bool keys = HasKeys(n) >= 1;
  return o->Env == (g >= 2 ? 1 : 0) && keys == ((g & 1) != 0);
}

void QEL::AmbientAddedObjects() {
  State(this, 6, 0);
  State(this, 18, 65);
  State(this, 4, 5);
  State(this, 11, 0);

  bool anyWorld = false, exterior = false, large = false;
  for (int i = 0; i < Count(nbWorld); ++i) {
    if (!World[i]) continue;
    anyWorld = true;
    if (World[i]->Status == 2) exterior = true;
  }
  for (int n = 0; n < Count(nbAdded); ++n)
    if (Added[n] && Added[n]->Radius > kAlwaysOutdoor) large = true;
  exteriorLighting = !anyWorld || exterior || large ? 1 : 0;

  if (!ShadowPasses || inverseCulling) return;
  State(this, 4, 5);
  State(this, 18, 66);

  // Which objects stand in daylight.
  for (int n = 0; n < Count(nbAdded); ++n) {
    CObject3D* o = Added[n];
    if (!o) continue;
    o->Drawn = 0;
    if (o->Radius > kAlwaysOutdoor) {
      o->Drawn = 1;
      continue;
    }
    if (!o->Status5 || !exteriorLighting) continue;
    const int zone = AddedGround[n];
    const CObject3D* w = WorldAt(this, zone);
    if (zone >= 0 && !(w && w->Status == 2)) continue;
    const CVector p = o->M.Translation() + o->BoxCenter - CVector{0, 0.5f, 0};
    if (ExteriorLighted(p) && (Exterior(o) || o->Impostor >= 0)) o->Drawn = 1;
  }

  FourWalks(this, false);
  State(this, 18, 67);
  FourWalks(this, false);
  State(this, 18, 65);
}

void QEL::AmbientMirroredAdded() {
  if (!ShadowPasses || !inverseCulling) return;
  State(this, 18, 65);
  FourWalks(this, true);
}

void QEL::AmbientSecondaryTransforms(const CVector& camera, const CVector& target) {
  if (LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
    SecondaryScene* s = e->data;
    if (!ListedSecondary(this, s)) continue;
    QEL* q = s->scene;
    q->Camera = camera;
    q->Target = target;
    q->ViewMatrix = ViewMatrix;
    q->shadowVolumeLength = shadowVolumeLength;
    s->ClearPlacedMatrices();
  }

  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
    SecondaryScene* s = e->data;
    if (!ListedSecondary(this, s)) continue;
    QEL* q = s->scene;
    PlaceSecondary(s);
    const CMatrix turn = PlacementTurn(q);

    for (int i = 0; i < Count(q->nbWorld); ++i) {
      CObject3D* o = q->World[i];
      if (!o || !q->WorldTrees[i] || !q->WorldVisible[i]) continue;
      RebuildMatrix(o);
      if (o->Flags == kMatrixGiven) o->M = s->GivenWorldMatrix(i, o->M);
      const CMatrix placed = o->M * turn * q->placementMatrix;
      s->SetPlacedWorldMatrix(i, placed);
      int visible = 0, zone = -1;
      Locate(this, q, o, placed, &visible, &zone);
      o->Status5 = visible;
      o->Status4 = zone;
      s->worldZones[i] = (short)zone;
      s->worldTreeMarks[i] = (unsigned char)visible;
    }

    for (int n = 0; n < Count(q->nbAdded); ++n) {
      CObject3D* o = q->Added[n];
      if (!o) continue;
      RebuildMatrix(o);
      if (o->Flags == kMatrixGiven) o->M = s->GivenAddedMatrix(n, o->M);
      const CMatrix placed = o->M * turn * q->placementMatrix;
      s->SetPlacedAddedMatrix(n, placed);
      int visible = 0, zone = -1;
      Locate(this, q, o, placed, &visible, &zone);
      o->Status5 = visible;
      q->AddedGround[n] = o->Status4 = zone;
      s->addedVisible[n] = (unsigned char)visible;
      s->addedZones[n] = (short)zone;

      // Lit by unshadowed daylight in this pass: only while the daylight has no
      // pass of its own, and outside or in an exterior zone.
      const CObject3D* w = WorldAt(this, zone);
      unsigned char daylit = 0;
      if (!dayLightOff) daylit = zone < 0 || (w && w->Status == 2) ? 1 : 0;
      if (o->Env) {
        const int light = w ? ObjectLightSlots(w)[0] : InteriorLightSlots(o)[0];
        daylit = (o->Status2 & 2) ? 0 : (light < 0 ? 1 : 0);
      }
      s->addedSlotDone[0][n] = daylit;
      s->addedSlotDone[1][n] = s->addedSlotDone[2][n] = 0;
    }
  }
}

void QEL::BuildSecondarySortList(SecondaryScene* s) {
  secondarySortCount = 0;
  if (!s || !s->scene) return;
  QEL* q = s->scene;
  for (int n = 0; n < Count(q->nbAdded); ++n) {
    CObject3D* o = q->Added[n];
    if (!o) continue;
    const int zone = s->addedZones[n];
    q->AddedGround[n] = o->Status4 = zone;
    o->Status5 = s->addedVisible[n];
    if (const CMatrix* placed = s->PlacedAddedMatrix(n)) o->M = *placed;
    const float d2 = (o->M.Translation() - Camera).Norme2();
    const float key = d2 < FLT_MIN ? 0.0f : sqrtf(d2);

    int* l = ObjectLightSlots(o);
    if (const CObject3D* w = WorldAt(this, zone)) {
      const int* from = ObjectLightSlots(w);
      l[0] = from[0], l[1] = from[1], l[2] = from[2];
    } else {
      l[0] = kDaylight, l[1] = -1, l[2] = -1;
    }
    o->Drawn = 0;
    secondarySortList[secondarySortCount++] = sort_value{key, n};
  }
  if (secondarySortCount > 1) QuickSort(secondarySortList, 0, secondarySortCount - 1);
}

void QEL::AmbientClonesTreesSecondaries() {
  if (!inverseCulling) {
    DrawSecondaries(this, false);
    lightPass = 0;
    ClonesDrawing(this);
    State(this, 11, 0);
    MainTrees(this, true, 0);
  } else {
    lightPass = -1;
    ClonesDrawing(this);
    MainTrees(this, false, -1);
    DrawSecondaries(this, true);
  }
}
