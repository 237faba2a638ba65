// The commits of the replicate tool.
#include "editor/tools/replicacommit.h"

#include <math.h>    // Required for: fabsf(), sqrtf()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc()
#include <string.h>  // Required for: memcpy(), strcpy()

#include "editor/selection/picking.h"     // Required for: GetFaceObjectMouseObj()
#include "editor/state/extra_create.h"    // Required for: MODECUT, SPOUZE_FORMS, POZADDED_SINGLE
#include "editor/state/extra_modes.h"     // Required for: the replicate globals
#include "editor/state/extra_viewport.h"  // Required for: FACE
#include "editor/state/hooks_undo.h"      // Required for: BackupUndoThroughHook()
#include "editor/state/queues.h"          // Required for: FLAG_NEWOBJECT
#include "editor/text/editinput.h"        // Required for: TabKeys
#include "editor/tools/cut.h"
#include "editor/tools/shrinkwrap.h"
#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "mesh/object/object3d.h"
#include "modelling/borders/flatten.h"  // Required for: FlattenEdges(), FlattenEdgesShort()
#include "modelling/weld/weld.h"    // Required for: ConvertLinear()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED


namespace {

const int kKeyShift = 329, kKeyc = 99, kKeyC = 67, kKeyx = 120, kKeyX = 88;
const int kUndoAppend = -555, kUndoMerge = -666666, kUndoCopies = 40222;
const int kImpostorTexture = 1023;
const int kSimplifyFrom = 13;
const char kAddedFull[] = "Number of -Additionnals- is overpassed.";
const char kSimplified[] = "The reference object to apply contains more than 6 quads, it's optimized.";

bool refusalShown = false;  // the full-table message of this commit
bool stored = false;        // this commit stored something

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

bool Held(int a, int b = -1) { return TabKeys[a] || (b >= 0 && TabKeys[b]); }

// Room for one more added object; the message once a commit otherwise.
bool AddedRoom() {
  if (Scene.nbAdded >= 0 && Scene.nbAdded < SCENE_OBJECTS) return true;
  if (!refusalShown) POK_INFO(kAddedFull);
  refusalShown = true;
  return false;
}

// The gathering object, with the link cleared when its object is gone.
CObject3D* Gathering() {
  const int s = POZADDED_SINGLE_START;
  if (s < 0) return nullptr;
  if (s < Count(Scene.nbAdded) && Scene.Added[s]) return Scene.Added[s];
  POZADDED_SINGLE_START = -666;
  return nullptr;
}

CMatrix Placement(const CVector& rot, const CVector& pos) {
  CMatrix M;
  M.Id();
  M.RotationDegre(rot.x, rot.y, rot.z);
  M.Translation(pos);
  return M;
}

// Every vertex position of obj, placed at its Coo and Rot, expressed in the
// frame of the receiving object.
void IntoFrameOf(CObject3D* obj, const CObject3D* receiver) {
  const CMatrix M = Placement(obj->Rot, obj->Coo) * Placement(receiver->Rot, receiver->Coo).Inverse4x4();
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok = obj->Vertices[i].Stok * M;
}

void Append(CObject3D* obj) {
  POZADDED_SINGLE_START = Scene.nbAdded;
  strcpy(obj->Name, "SINGLE");
  DropKeys(obj);
  ResetWO(obj);
  Scene.Added[Scene.nbAdded++] = obj;
  stored = true;
}

CObject3D* Welded(CObject3D* obj) {
  CObject3D* w = ConvertLinear(obj, SMALLF, SMALLF2);
  if (!w) w = obj->Duplicate2();
  w->Coo = obj->Coo;
  w->Rot = obj->Rot;
  return w;
}

// Zero rotation, vertices about their box centre, the object at that centre.
void Centre(CObject3D* obj) {
  obj->Rot = CVector{0, 0, 0};
  obj->Coo = CVector{0, 0, 0};
  obj->Coo = obj->BoundingCentered();
}

void ClearTags(CObject3D* obj) {
  for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].tag = 0;
}

int CopyTags(CObject3D* obj) {
  int n = 0;
  for (int f = 0; f < obj->nFaces; ++f) {
    obj->Faces[f].tag2 = (short)obj->Faces[f].tag;
    n += obj->Faces[f].tag;
  }
  return n;
}

bool FaceOk(const CObject3D* obj, int f) { return obj && f >= 0 && f < obj->nFaces && FaceCornersValid(*obj, obj->Faces[f]); }

// Faces with a vertex within `reach` of p, in the plane of face `ref`.
void TagCoplanarNear(CObject3D* obj, int ref, const CVector& p, float reach) {
  if (!FaceOk(obj, ref)) return;
  const CFace& r = obj->Faces[ref];
  const float d0 = r.NormCalc.x * obj->Vertices[r.v0].Calc.x + r.NormCalc.y * obj->Vertices[r.v0].Calc.y +
                   r.NormCalc.z * obj->Vertices[r.v0].Calc.z;
  for (int f = 0; f < obj->nFaces; ++f) {
    CFace& g = obj->Faces[f];
    if (!FaceCornersValid(*obj, g)) continue;
    const int c[3] = {g.v0, g.v1, g.v2};
    bool near = false;
    for (int k = 0; k < 3 && !near; ++k) near = (obj->Vertices[c[k]].Calc - p).Norme() < reach;
    if (!near) continue;
    const CVector& a = obj->Vertices[g.v0].Calc;
    const float dot = g.NormCalc.x * r.NormCalc.x + g.NormCalc.y * r.NormCalc.y + g.NormCalc.z * r.NormCalc.z;
    const float d = g.NormCalc.x * a.x + g.NormCalc.y * a.y + g.NormCalc.z * a.z;
    if (dot > 1.0f - SMALLF && fabsf(d - d0) < SMALLF) g.tag = 1;
  }
}

float LongestEdge(const CObject3D* obj, int f) {
  if (!FaceOk(obj, f)) return 0;
  const CFace& g = obj->Faces[f];
  const CVector& a = obj->Vertices[g.v0].Calc;
  const CVector& b = obj->Vertices[g.v1].Calc;
  const CVector& c = obj->Vertices[g.v2].Calc;
  float m = (b - a).Norme();
  if ((c - b).Norme() > m) m = (c - b).Norme();
  if ((a - c).Norme() > m) m = (a - c).Norme();
  return m;
}

void TagRegion(CObject3D* obj, int face, const CVector& p, float reach) {
  obj->SetF012();
  ClearTags(obj);
  if (Held(kKeyc, kKeyC))
    obj->TagCloseToCloseFaces2(face, face, 1);
  else
    TagCoplanarNear(obj, face, p, reach);
}

// The cut commit. False when the simplified target lost the mouse.
bool CutCommit(const ReplicaPlacement& p, const CVector& rot) {
  CObject3D* target = p.target;
  target->SetF012();
  const CMatrix S = ReplicaScaleOffset(p.R);
  CVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < p.reference->nVertices; ++i) {
    const CVector& v = p.reference->Vertices[i].Stok;
    lo = CVector{fminf(lo.x, v.x), fminf(lo.y, v.y), fminf(lo.z, v.z)};
    hi = CVector{fmaxf(hi.x, v.x), fmaxf(hi.y, v.y), fmaxf(hi.z, v.z)};
  }
  const float reach = p.reference->nVertices > 0 ? ((hi - lo) * S).Norme() : 0.0f;
  CObject3D* copy = ReplicaCopy(p.reference, p.R);
  copy->Coo = TabKeys[kKeyShift] ? p.P0 : p.P0 + p.n * p.e;
  copy->Rot = rot;
  copy->Calculate();
  target->Calculate();
  TagRegion(target, p.face, p.P0, 2 * reach);
  CObject3D* region = target;
  CObject3D* simplified = nullptr;
  // From 13 tagged faces the target is simplified first (welded, its coplanar
  // faces merged), in a copy so that the world object keeps its order; when
  // that leaves nothing the target itself is used.
  if (CopyTags(target) >= kSimplifyFrom) {
    CObject3D* copyOfTarget = target->Duplicate2();
    simplified = Optimize(copyOfTarget);
    DeleteObject(copyOfTarget);
    if (simplified) {
      simplified->Calculate();
      if (GetFaceObjectMouseObj(simplified, 1) != Scene.Focus) {
        DeleteObject(copy);
        DeleteObject(simplified);
        return false;
      }
      if (Scene.Focus != TAGERR) {
        POK_INFO(kSimplified);
        TAGERR = Scene.Focus;
      }
      TagRegion(simplified, FACE, p.P0, 2 * LongestEdge(simplified, FACE));
      CopyTags(simplified);
      region = simplified;
    }
  }
  CObject3D* cut = CutByObjSelectedFaces(copy, region);
  if (!cut) {
    cut = copy->Duplicate2();
    cut->Set();  // the copy's placement baked in, as a cut gives it
  }
  Centre(cut);
  if (MODECUT == 2) FlattenEdges(cut, CHECK_FLATTEN);
  if (MODECUT == 3) FlattenEdgesShort(cut, CHECK_FLATTEN);
  StoreReplicaResult(cut);
  DeleteObject(copy);
  if (simplified) DeleteObject(simplified);
  return true;
}

void ImpostorCommit(const ReplicaPlacement& p, const CVector& rot, const CObject3D* source) {
  if (!AddedRoom()) return;
  BackupUndoThroughHook(kUndoAppend, 0);
  CObject3D* o = new CObject3D;
  o->Cube(0.5f, 0.5f, 0.5f);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = kImpostorTexture;
  DropKeys(o);
  ResetWO(o);
  o->Coo = p.P0 + p.n * p.e;
  o->Rot = rot;
  char line[OBJECT_NAME_SIZE + 32];
  snprintf(line, sizeof line, "IMPOSTORNAME \"%s\"", source->Name);
  free(o->AnimString);
  o->AnimString = static_cast<char*>(malloc(strlen(line) + 1));
  strcpy(o->AnimString, line);
  Scene.Added[Scene.nbAdded++] = o;
  stored = true;
}

void CopyCommit(const ReplicaPlacement& p, const CVector& rot) {
  CObject3D* gathering = Gathering();
  CObject3D* receiver = POZADDED_SINGLE ? gathering : nullptr;
  if (receiver) {
    BackupUndoThroughHook(kUndoMerge, POZADDED_SINGLE_START);
  } else {
    if (!AddedRoom()) return;
    BackupUndoThroughHook(kUndoAppend, 0);
  }
  CObject3D* copy = ReplicaCopy(p.reference, p.R);
  if (TabKeys[kKeyShift]) FlattenEdges(copy, CHECK_FLATTEN);
  const CVector offset = p.e > 0 ? p.n * (p.R * p.e) : p.n * p.R;
  if (SPOUZE_FORMS) {
    copy->Coo = p.P0 + offset;
    copy->Rot = rot;
    const CMatrix M = Placement(rot, copy->Coo);
    if (receiver && Held(kKeyx, kKeyX))
      SpouzeFormObjectAvoid(copy, p.target, CVector{0, 0, 0}, offset, M);
    else
      SpouzeFormObjectNormal(copy, p.target, CVector{0, 0, 0}, offset, M);
  }
  copy->Coo = p.P0 + p.n * (p.R * p.e);
  copy->Rot = rot;
  if (receiver) {
    IntoFrameOf(copy, receiver);
    receiver->Add(copy);
    receiver->Modified = 1;
    stored = true;
    DeleteObject(copy);
    return;
  }
  Append(copy);
}

// The copy in the skinned world object's frame, bound to the picked bone,
// added to the object itself.
void BoneCommit(const ReplicaPlacement& p, const CVector& rot) {
  CObject3D* w = Scene.World[p.index];
  BackupUndoThroughHook(kUndoCopies, 0);
  CObject3D* copy = ReplicaCopy(p.reference, p.R);
  copy->Coo = p.P0 + p.n * p.e;
  copy->Rot = rot;
  copy->Calculate();
  const CMatrix inv = Placement(w->Rot, w->Coo).Inverse4x4();
  const CMatrix turn = inv.Transform();
  const unsigned short words[4] = {(unsigned short)p.bone, 0, 0, 0};
  for (int i = 0; i < copy->nVertices; ++i) {
    CVertex& v = copy->Vertices[i];
    v.Stok = v.Calc * inv;
    v.Norm = v.NormCalc * turn;
    memcpy(&v.Map2, words, sizeof words);
    v.Diffuse.Init(1, 0, 0, 0);
  }
  for (int f = 0; f < copy->nFaces; ++f) {
    CFace& g = copy->Faces[f];
    g.Norm = g.NormCalc * turn;
    if (w->Status == 0) continue;
    ReverseCorners(g);
    g.Norm = -g.Norm;
  }
  if (w->Status != 0)
    for (int i = 0; i < copy->nVertices; ++i) copy->Vertices[i].Norm = -copy->Vertices[i].Norm;
  copy->SetFaces();
  w->Add(copy);
  w->Modified = 1;
  stored = true;
  DeleteObject(copy);
}

}  // namespace

CVector ReplicaAngles(const CVector& n) {
  CMatrix M;
  M.Id();
  M.RotationDegre(ANGLE_IMPOSTORS_PATCH2, ANGLE_IMPOSTORS_PATCH, 0);
  M.Orientation_y(CVector{0, 0, 0}, -n);
  CVector a;
  M.Eulers(&a.x, &a.y, &a.z);
  return a * 57.295776f;
}

CMatrix ReplicaScaleOffset(float R) {
  CMatrix S;
  S.Id();
  S.Scaling(R, R, R);
  S.Translation(DECALAGE_IMPOSTORS_PATCHSILLY_X, 0, DECALAGE_IMPOSTORS_PATCHSILLY_Z);
  return S;
}

CObject3D* ReplicaCopy(CObject3D* reference, float R) {
  CObject3D* copy = reference->Duplicate2();
  CMatrix S = ReplicaScaleOffset(R), I;
  I.Id();
  copy->Apply(S, I);
  return copy;
}

CObject3D* ReplicaInstanceSource(const CObject3D* obj) {
  if (!obj || obj->Impostor < 0 || obj->Impostor >= Count(Scene.nbAdded)) return nullptr;
  return Scene.Added[obj->Impostor];
}

bool StoreReplicaResult(CObject3D* result) {
  CObject3D* gathering = Gathering();
  CObject3D* receiver = POZADDED_SINGLE ? gathering : nullptr;
  bool kept = true;
  if (receiver) {
    BackupUndoThroughHook(kUndoMerge, POZADDED_SINGLE_START);
    CObject3D* w = Welded(result);
    IntoFrameOf(w, receiver);
    receiver->Add(w);
    receiver->Modified = 1;
    stored = true;
    DeleteObject(w);
  } else if (AddedRoom()) {
    BackupUndoThroughHook(kUndoAppend, 0);
    Append(Welded(result));
  } else {
    kept = false;
  }
  DeleteObject(result);
  return kept;
}

void ReplicaWrapCommit(const ReplicaPlacement& p) {
  refusalShown = false;
  CObject3D* target = p.target;
  if (!p.reference || !FaceOk(target, p.face)) return;
  target->SetF012();
  ClearTags(target);
  if (TabKeys[kKeyc])
    target->TagCloseToCloseFaces2(p.face, p.face, 1);
  else
    recTagCoplanarFaces(target, p.face, p.face, 1);
  CopyTags(target);
  CObject3D* copy = ReplicaCopy(p.reference, p.R);
  if (TabKeys[kKeyShift]) {
    copy->Coo = p.P0;
    EFCBOSF = 0.3f * p.e;
  } else {
    copy->Coo = p.P0 + p.n * p.e;
    EFCBOSF = 0.7f * p.e;
  }
  copy->Rot = ReplicaAngles(p.n);
  copy->Calculate();
  target->Calculate();
  EdgesForCutByObjSelectedFacesTag(copy, target, 1);
  // Each vertex folded by its weighted matrices; a bone outside the table, or a
  // weight outside (0, 1], folds nothing.
  for (int i = 0; i < copy->nVertices; ++i) {
    CVertex& v = copy->Vertices[i];
    unsigned short bones[4];
    memcpy(bones, &v.Map2, sizeof bones);
    const float w[4] = {v.Diffuse.r, v.Diffuse.g, v.Diffuse.b, v.Diffuse.a};
    CVector sum{0, 0, 0};
    float total = 0;
    for (int k = 0; k < 4; ++k) {
      if (!(w[k] > 0.0f && w[k] <= 1.0f) || bones[k] >= EFQMs.size()) continue;
      sum = sum + (v.Calc * EFQMs[bones[k]]) * w[k];
      total += w[k];
    }
    if (total != 0.0f) v.Calc = sum;
  }
  for (int f = 0; f < copy->nFaces; ++f) {
    CFace& g = copy->Faces[f];
    g.tag = 0;
    if (!FaceCornersValid(*copy, g)) continue;
    if (copy->Vertices[g.v0].Diffuse.r > 0.9f || copy->Vertices[g.v1].Diffuse.r > 0.9f ||
        copy->Vertices[g.v2].Diffuse.r > 0.9f)
      g.tag = 1;
  }
  for (int i = 0; i < copy->nVertices; ++i) copy->Vertices[i].Stok = copy->Vertices[i].Calc;
  CObject3D* result = nullptr;
  if (CObject3D* folded = copy->DuplicateSelected2(0)) {
    for (int i = 0; i < folded->nVertices; ++i) folded->Vertices[i].Calc = folded->Vertices[i].Stok;
    const CVector& c = target->Vertices[target->Faces[p.face].v0].Calc;
    const float d = 0.6f * p.e - (p.n.x * c.x + p.n.y * c.y + p.n.z * c.z);
    result = CutByPlaneSelectedFaces(folded, p.n.x, p.n.y, p.n.z, d);
    if (result)
      for (int i = 0; i < result->nVertices; ++i) result->Vertices[i].Stok = result->Vertices[i].Calc;
    DeleteObject(folded);
  }
  if (CObject3D* flat = copy->DuplicateSelected2(1)) {
    if (result) {
      result->Add(flat);
      DeleteObject(flat);
    } else {
      result = flat;
    }
  }
  DeleteObject(copy);
  if (!result) return;
  Centre(result);
  StoreReplicaResult(result);
}

bool ReplicaPlainCommit(const ReplicaPlacement& p) {
  refusalShown = stored = false;
  if (!p.reference || !FaceOk(p.target, p.face)) return true;
  const CVector rot = ReplicaAngles(p.n);
  const bool skinned = !TOGGLE_ADDED && p.index >= 0 && p.index < Count(Scene.nbWorld) && Scene.World[p.index] &&
                       Scene.WorldNodesCount[p.index] >= 1;
  if (skinned) {
    BoneCommit(p, rot);
  } else if (MODECUT != 0) {
    if (!CutCommit(p, rot)) return false;
  } else if (const CObject3D* source = ReplicaInstanceSource(p.reference)) {
    ImpostorCommit(p, rot, source);
  } else {
    CopyCommit(p, rot);
  }
  if (stored) FLAG_NEWOBJECT = 999;
  return true;
}
