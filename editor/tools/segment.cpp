// The segment tool poses the reference between two picked surface points,
// optionally stretched to span them; the pyramid tool replaces the face under
// the mouse by nine faces around a pushed apex.
#include <stdlib.h>  // Required for: rand()

#include <vector>

#include "editor/selection/picking.h"     // Required for: GetFaceObjectMouse(), GetFaceObjectMouseAddedOrWorld()
#include "editor/selection/projection.h"  // Required for: MappingAtPoint()
#include "editor/state/banks.h"           // Required for: ReplicateAdded
#include "editor/state/extra_create.h"    // Required for: POZADDED_SINGLE
#include "editor/state/extra_modes.h"     // Required for: POZADDED_SINGLE_START, vb_poseadded
#include "editor/state/extra_viewport.h"  // Required for: Pointer, FACE, ADD_REP_SEGMENT, ADD_PET_ON_FACE
#include "editor/state/hooks_tabs.h"      // Required for: TabsReleasePanelItemButtons()
#include "editor/state/hooks_undo.h"      // Required for: BackupUndoThroughHook()
#include "editor/state/messages.h"        // Required for: WhereIsItTheMouse()
#include "editor/state/modes.h"           // Required for: TOGGLE_POZADDED
#include "editor/state/view.h"            // Required for: POS_XDEPYDEP
#include "editor/text/editinput.h"        // Required for: TabKeys, Bouton
#include "editor/tools/decaltools.h"
#include "editor/tools/placingtools.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

const int kUndoGather = -666666, kUndoAppend = -555, kUndoFaces = -666;
const int kKeyShift = 329;
const unsigned int kPreviewFlags = 0xa00087;
const int kPyramidItem = 12;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D* InTable(int i) {
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  const int n = Count(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld);
  return i >= 0 && i < n ? table[i] : nullptr;
}

CObject3D* AddedAt(int i) { return i >= 0 && i < Count(Scene.nbAdded) ? Scene.Added[i] : nullptr; }

void YRange(const CObject3D* m, float* ymin, float* ymax) {
  *ymin = 100000;
  *ymax = -100000;
  for (int i = 0; i < m->nVertices; ++i) {
    const float y = m->Vertices[i].Stok.y;
    if (y < *ymin) *ymin = y;
    if (y > *ymax) *ymax = y;
  }
}

// The model's shading against the daylight, built into the preview buffer.
void RebuildPreview(CObject3D* model) {
  CObject3D* m = model->Duplicate2();  // the model keeps its colours
  if (!m) return;
  for (int i = 0; i < m->nVertices; ++i) {
    const float d = m->Vertices[i].Norm.dot(Scene.DayLightVector);
    float c = d > -0.3f ? 0.3f : -d;
    if (c > 1) c = 1;
    m->Vertices[i].Diffuse.Init(0.5f * c, c, c, 0.5f);
  }
  if (vb_poseadded) {
    vb_poseadded->Release();
    delete vb_poseadded;
  }
  vb_poseadded = Render.CreateMultiGroupFrom(m, kPreviewFlags);
  replicate_used = nullptr;  // the posing preview is built afresh
  DeleteObject(m);
}

void Pose(CObject3D* model, const CMatrix& S, const CMatrix& O) {
  CObject3D* c = model->Duplicate2();
  if (!c) return;
  for (int i = 0; i < c->nVertices; ++i) c->Vertices[i].Stok = c->Vertices[i].Stok * S;
  c->CalculateNormals(-1);
  O.EulersDegrees(&c->Rot.x, &c->Rot.y, &c->Rot.z);
  c->Coo = O.Translation();
  int& start = POZADDED_SINGLE_START;
  if (start >= 0 && !AddedAt(start)) start = -666;
  if (start >= 0 && POZADDED_SINGLE) {
    BackupUndoThroughHook(kUndoGather, start);
    CObject3D* target = AddedAt(start);
    CObject3D* w = _ConvertLinear(c, SMALLF, SMALLF2);
    if (target && w) {
      const CMatrix into = ObjectPlacement(c) * ObjectPlacement(target).Inverse4x4();
      for (int i = 0; i < w->nVertices; ++i) w->Vertices[i].Stok = w->Vertices[i].Stok * into;
      target->Add(w);
      target->Modified = 1;
    }
    if (w) DeleteObject(w);
  } else if (AddedTableHasRoom()) {
    BackupUndoThroughHook(kUndoAppend, 0);
    start = Scene.nbAdded;
    if (CObject3D* single = _ConvertLinear(c, SMALLF, SMALLF2)) {
      single->Coo = c->Coo;
      single->Rot = c->Rot;
      naming(single->Name, "SINGLE");
      DropKeys(single);
      ResetWO(single);
      Scene.Added[Scene.nbAdded++] = single;
    }
  }
  DeleteObject(c);
}

}  // namespace

CObject3D* SegmentModel() {
  if (!ReplicateAdded) return nullptr;
  // An instance source outside the table or on an empty slot is own geometry.
  CObject3D* source = AddedAt(ReplicateAdded->Impostor);
  return source ? source : ReplicateAdded;
}

bool SegmentPlacement(const CObject3D* model, const CVector& a, const CVector& p, bool stretch, bool inverted,
                      CMatrix* S, CMatrix* O) {
  float ymin, ymax;
  YRange(model, &ymin, &ymax);
  CVector d = a - p;
  const float length = d.Norme();
  if (!(length > 0)) return false;
  float s = 1;
  // A model without height keeps its size.
  if (stretch && ymax > ymin) s = length / (ymax - ymin);
  d.Normalise();
  S->Id();
  S->Translation(0, -ymax, 0);
  S->Scaling(1, s, 1);
  S->Translation(0, ymax, 0);
  const float e = inverted ? -ymax : ymax;
  O->Id();
  O->Orientation_y(a + d * e, d);
  return true;
}

void AddSegment() {
  if (!TOGGLE_POZADDED) {
    ADD_REP_SEGMENT = 0;
    return;
  }
  const bool press = Bouton[0] != 0 && POS_XDEPYDEP == 0;
  if (Bouton[0] == 0) POS_XDEPYDEP = 0;
  const int hit = GetFaceObjectMouseAddedOrWorld();
  CObject3D* picked = InTable(hit);
  if (!picked) return;
  DrawSurfaceMarker(Pointer);
  const bool click = press && WhereIsItTheMouse() == ZONE_VIEW;
  if (TAG_ADDSEGMENT == 0) {
    if (click) {
      TAG_ADDSEGMENT = 1;
      AddSegmentA = Pointer;
      Bouton[0] = 0;
    }
  } else if (CObject3D* model = SegmentModel()) {
    // The preview is rebuilt every frame.
    RebuildPreview(model);
    const bool inverted = !TOGGLE_ADDED && picked->Status != 0;
    CMatrix S, O;
    if (SegmentPlacement(model, AddSegmentA, Pointer, TabKeys[kKeyShift] != 0, inverted, &S, &O)) {
      if (vb_poseadded) {
        Render.LoadWorldMatrix(S * O);
        Render.SetVertexBuffer(vb_poseadded);
        Render.DrawVertexBuffer();
        Render.LoadWorldMatrixId();
      }
      if (click) {
        TAG_ADDSEGMENT = 0;
        AddSegmentB = Pointer;
        Bouton[0] = 0;
        Pose(model, S, O);
      }
    }
  }
  if (Bouton[1]) TAG_ADDSEGMENT = 0;
}

bool PyramidOnFace(CObject3D* obj, int face, const CVector& p, int push, float k) {
  if (!obj || face < 0 || face >= obj->nFaces || !obj->Faces || !FaceCornersValid(*obj, obj->Faces[face]))
    return false;
  const CMatrix N = ObjectPlacement(obj).Inverse4x4();
  const CFace f = obj->Faces[face];
  const int corner[3] = {f.v0, f.v1, f.v2};
  const float r = obj->CalculateRadius();
  const int nv = obj->nVertices, nf = obj->nFaces;
  CVector world[3];
  CVector2 map[3];
  for (int j = 0; j < 3; ++j) {
    world[j] = obj->Vertices[corner[j]].Calc;
    map[j] = obj->Vertices[corner[j]].Map;
  }
  CVector2 uvP;
  if (!MappingAtPoint(world, map, p, &uvP.u, &uvP.v)) {
    // No solve: the corners' mean, or the origin when it is not finite.
    uvP.Init((map[0].u + map[1].u + map[2].u) / 3, (map[0].v + map[1].v + map[2].v) / 3);
    if (!(uvP.u - uvP.u == 0 && uvP.v - uvP.v == 0)) uvP.Init(0, 0);
  }
  CVector ring[3];
  CVector2 ringMap[3];
  for (int j = 0; j < 3; ++j) {
    const float rj = (float)(rand() % 17 + 100) * r * 0.00125f;
    const float L = (obj->Vertices[corner[j]].Stok - p).Norme();
    // A corner at the hit point puts its ring point there.
    const float s = L > 0 ? (rj < L ? rj : L) / L : 0;
    ring[j] = p + (world[j] - p) * s;
    ringMap[j].Init(uvP.u + (map[j].u - uvP.u) * s, uvP.v + (map[j].v - uvP.v) * s);
  }
  const float h = 0.125f * r * k;
  const CVector n = f.Norm;
  const CVector apex = push == 1 ? p - n * h : push == 2 ? p + n * h : p;

  CVertex* v = new CVertex[nv + 4];
  for (int i = 0; i < nv; ++i) {
    v[i] = obj->Vertices[i];
    v[i].tag = 0;
  }
  const CVector at[4] = {apex, ring[0], ring[1], ring[2]};
  const CVector2 atMap[4] = {uvP, ringMap[0], ringMap[1], ringMap[2]};
  for (int j = 0; j < 4; ++j) {
    CVertex& w = v[nv + j];
    w = obj->Vertices[corner[j == 0 ? 0 : j - 1]];
    w.Stok = at[j] * N;
    w.Map = atMap[j];
    w.tag = 1;
  }
  CFace* faces = new CFace[nf + 8];
  int m = 0;
  for (int g = 0; g < nf; ++g)
    if (g != face) faces[m++] = obj->Faces[g];
  const int a = nv, i0 = f.v0, i1 = f.v1, i2 = f.v2;
  const int nine[9][3] = {{i0, i1, a + 1}, {a + 1, i1, a + 2}, {i1, i2, a + 2}, {a + 2, i2, a + 3}, {i2, i0, a + 3},
                          {a + 3, i0, a + 1}, {a, a + 1, a + 2}, {a, a + 2, a + 3}, {a, a + 3, a + 1}};
  for (const auto& c : nine) {
    CFace& g = faces[m++];
    g = f;
    g.Init(c[0], c[1], c[2]);
    g.nT = f.nT;
  }
  std::vector<int> source(nv + 4, -1);
  for (int i = 0; i < nv; ++i) source[i] = i;
  ReplaceArrays(obj, v, nv + 4, faces, nf + 8);
  if (KeyCount(obj) > 0) RemapKeys(obj, nv, source.data());
  obj->SetFaces();
  obj->CalculateNormals(-1);
  for (int g = 0; g < obj->nFaces; ++g) obj->Faces[g].tag = obj->Faces[g].tag2 = 0;
  obj->Modified = 1;
  return true;
}

void AddPetOnFace() {
  CObject3D* obj = InTable(Scene.Focus);
  const float k = obj && !TOGGLE_ADDED && obj->Status != 0 ? -0.3f : 0.3f;
  const bool press = Bouton[0] != 0 && POS_XDEPYDEP == 0;
  if (Bouton[0] == 0) POS_XDEPYDEP = 0;
  const int hit = GetFaceObjectMouse();
  if (!obj || hit != Scene.Focus || FACE < 0 || FACE >= obj->nFaces) return;
  DrawSurfaceMarker(Pointer);
  obj->Calculate();
  if (!press || WhereIsItTheMouse() != ZONE_VIEW) return;
  Bouton[0] = 0;
  BackupUndoThroughHook(kUndoFaces, 0);
  obj = InTable(Scene.Focus);
  if (obj) {
    obj->Calculate();
    PyramidOnFace(obj, FACE, Pointer, ADD_PET_ON_FACE, k);
  }
  // One pyramid: the tool switches itself off.
  ADD_PET_ON_FACE = 0;
  TabsReleasePanelItemButtons("Modes", kPyramidItem);
}
