// Automatic posing of replicates over groups of faces of a target object.
#include "editor/tools/autopatch.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <vector>

#include "editor/state/banks.h"
#include "editor/state/extra_create.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_viewport.h"
#include "editor/state/hooks_undo.h"
#include "editor/text/editinput.h"
#include "editor/tools/cut.h"
#include "foundation/debuglog.h"
#include "foundation/hostwindows.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"
#include "scene/qel.h"

namespace {

enum { KEY_LSHIFT_INDEX = 329 };

// Most placements over one group: a model far smaller than its group would
// otherwise ask for millions.
enum { AUTOPATCH_MAX_COPIES = 65536 };

const char* const TABLE_FULL = "Number of -Additionnals- is overpassed.";

// Face indices of one group of the target.
struct FaceSpan {
  const int* faces = nullptr;
  int count = 0;
};

// One run of a driver (or one direct placement): the full-table message is shown
// once. A driver knows its group's faces (the tags stay as they are during its
// run), and which group the target's tag2 marks since its first placement.
struct Run {
  bool told = false;
  const FaceSpan* group = nullptr;
  FaceSpan marked;
  bool anyMarked = false;
};

// The faces of tag t in face order.
std::vector<int> FacesTagged(const CObject3D* o, int t) {
  std::vector<int> faces;
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag == t) faces.push_back(i);
  return faces;
}

// tag2 1 on the faces of tag t, 0 on every other.
void MarkGroup(CObject3D* target, Run& run, int t) {
  if (!run.group || !run.anyMarked) {
    for (int i = 0; i < target->nFaces; ++i) target->Faces[i].tag2 = target->Faces[i].tag == t ? 1 : 0;
  } else if (run.marked.faces != run.group->faces || run.marked.count != run.group->count) {
    for (int j = 0; j < run.marked.count; ++j) target->Faces[run.marked.faces[j]].tag2 = 0;
    for (int j = 0; j < run.group->count; ++j) target->Faces[run.group->faces[j]].tag2 = 1;
  }
  if (run.group) {
    run.marked = *run.group;
    run.anyMarked = true;
  }
}

int AddedCount(const QEL* q) {
  const int n = q->nbAdded;
  return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n;
}

// The added object at i, null outside the table or for an empty slot.
CObject3D* AddedAt(const QEL* q, int i) { return i >= 0 && i < AddedCount(q) ? q->Added[i] : nullptr; }

// The largest local y of the source or of the added object it shows;
// -100000 without vertices. An instance source outside the table counts as -1.
float Height(const QEL* q, CObject3D* source) {
  CObject3D* o = source;
  if (source->Impostor >= 0) {
    if (CObject3D* shown = AddedAt(q, source->Impostor)) o = shown;
  }
  float h = -100000.0f;
  if (!o->Vertices) return h;
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].Stok.y > h) h = o->Vertices[i].Stok.y;
  return h;
}

// The gathering object, after forgetting one that was deleted.
CObject3D* GatheringObject(const QEL* q) {
  if (POZADDED_SINGLE_START < 0) return nullptr;
  CObject3D* g = AddedAt(q, POZADDED_SINGLE_START);
  if (!g) POZADDED_SINGLE_START = -666;
  return g;
}

bool WillAppend(const QEL* q) { return !(GatheringObject(q) && POZADDED_SINGLE); }

void Tell(Run& run) {
  if (!run.told) POK_INFO(TABLE_FULL);
  run.told = true;
}

bool Refuse(const QEL* q, Run& run) {
  if (!WillAppend(q) || AddedCount(q) < SCENE_OBJECTS) return false;
  Tell(run);
  return true;
}

CMatrix Placement(const CObject3D* o) {
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  m.Translation(o->Coo);
  return m;
}

void ClearMarks(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
}

// Moves every world position to the weighted sum of its folds; the geometry
// is then in world coordinates. Bone indices outside the table fold by nothing.
void Fold(CObject3D* o) {
  const int folds = (int)std::size(EFQMs);
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    uint16_t bone[4];
    memcpy(bone, &v.Map2, sizeof bone);
    const float w[4] = {v.Diffuse.r, v.Diffuse.g, v.Diffuse.b, v.Diffuse.a};
    CVector p{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      if (w[k] == 0.0f) continue;
      p = p + w[k] * (bone[k] < folds ? v.Calc * EFQMs[bone[k]] : v.Calc);
    }
    v.Calc = p;
    v.Stok = p;
  }
}

void SetWorldFromLocal(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc = o->Vertices[i].Stok;
}
void SetLocalFromWorld(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = o->Vertices[i].Calc;
}

// The part standing on the group with its trimmed skirt; null when nothing stands on it.
CObject3D* SplitAndTrim(CObject3D* copy, const CVector& N, float d) {
  std::vector<int> inner;
  for (int i = 0; i < copy->nFaces; ++i) {
    const CFace& f = copy->Faces[i];
    bool in = false;
    if (FaceCornersValid(*copy, f)) {
      const int c[3] = {f.v0, f.v1, f.v2};
      for (int k : c) in = in || copy->Vertices[k].Diffuse.r > 0.9f;
    }
    copy->Faces[i].tag = in ? 1 : 0;
    if (in) inner.push_back(i);
  }
  if (inner.empty()) return nullptr;
  // The inner part's border would be flattened here by MODECUT 2 or 3: not
  // available yet, so it is kept as it is.
  CObject3D* outer = copy->DuplicateSelected2(0);
  if (outer && outer->nFaces > 0) {
    SetWorldFromLocal(outer);
    CObject3D* skirt = CutByPlaneSelectedFaces(outer, N.x, N.y, N.z, d);
    DeleteObject(outer);
    if (!skirt) return copy->DuplicateSelected2(1);  // the whole skirt lies behind the plane
    SetLocalFromWorld(skirt);
    // The inner part copied straight after the skirt, without normals: the
    // result is welded before it is stored, which makes them afresh.
    if (!AppendFacesOf(skirt, copy, inner.data(), (int)inner.size(), false)) {
      CObject3D* part = copy->DuplicateSelected2(1);
      if (part) {
        skirt->Add(part);
        DeleteObject(part);
      }
    }
    return skirt;
  }
  if (outer) DeleteObject(outer);
  return copy->DuplicateSelected2(1);
}

void Store(QEL* q, CObject3D* result) {
  if (result->nFaces < 1) return;
  CObject3D* g = GatheringObject(q);
  if (g && POZADDED_SINGLE) {
    ClearMarks(result);
    CObject3D* k = ConvertLinear(result, SMALLF, SMALLF2);
    if (!k) return;
    const CMatrix toTarget = Placement(k) * Placement(g).Inverse4x4();
    for (int i = 0; i < k->nVertices; ++i) k->Vertices[i].Stok = k->Vertices[i].Stok * toTarget;
    g->Add(k);
    g->Modified = 1;
    DeleteObject(k);
    return;
  }
  const int at = AddedCount(q);
  if (at >= SCENE_OBJECTS) return;
  ClearMarks(result);
  CObject3D* o = ConvertLinear(result, SMALLF, SMALLF2);
  if (!o) return;
  naming(o->Name, "SINGLE");
  DropKeys(o);
  ResetWO(o);
  q->Added[at] = o;
  q->AddedProps[at] = 0;
  q->nbAdded = at + 1;
  POZADDED_SINGLE_START = at;
}

bool Place(const AutoPatchInput& in, Run& run, AutoPatchCopy kind, CObject3D* source, CObject3D* target, int t,
           int u, float s, float angle, const CVector& point) {
  if (!in.scene || !source || !target || !target->Faces || !target->Vertices) return true;
  if (u < 0 || u >= target->nFaces || !FaceCornersValid(*target, target->Faces[u])) return true;
  CObject3D* model = kind == AUTOPATCH_REFERENCE ? in.reference : source;
  if (!model) return true;
  if (Refuse(in.scene, run)) return false;

  BackupUndoThroughHook(-555, 0);
  const float h = Height(in.scene, source);
  const CVector N = target->Faces[u].NormCalc;
  const CVector P0 = target->Vertices[target->Faces[u].v0].Calc;
  const float d = N.dot(0.6f * h * N - P0);

  MarkGroup(target, run, t);
  target->Modified = 1;

  CMatrix M;
  M.Id();
  M.RotationDegre(in.angleX, in.angleY, 0);
  M.Orientation_y(CVector{0, 0, 0}, -s * N);
  CVector rot;
  M.Eulers(&rot.x, &rot.y, &rot.z);
  rot = rot * 57.295776f;

  CObject3D* copy = model->Duplicate2();
  if (!copy) return true;
  if (kind == AUTOPATCH_SOURCE_TURNED) {
    CMatrix turn;
    turn.Id();
    turn.RotationDegre(0, angle, 0);
    for (int i = 0; i < copy->nVertices; ++i) copy->Vertices[i].Stok = copy->Vertices[i].Stok * turn;
  }
  CMatrix scale, id;
  scale.Id();
  scale.Scaling(in.scale, in.scale, in.scale);
  id.Id();
  copy->Apply(scale, id);

  copy->Coo = in.shift ? point : point + s * h * N;
  EFCBOSF = (in.shift ? 0.3f : 0.7f) * h;
  copy->Rot = rot;
  copy->Calculate();
  if (run.group) EdgesForCutByFaceList(copy, target, run.group->faces, run.group->count);
  else EdgesForCutByObjSelectedFacesTag(copy, target, t);
  Fold(copy);

  CObject3D* result = SplitAndTrim(copy, N, d);
  if (result) {
    result->Rot = CVector{0, 0, 0};
    result->Coo = result->BoundingCentered();
    Store(in.scene, result);
    DeleteObject(result);
  }
  DeleteObject(copy);
  return true;
}

// Local footprint of the model along x and z.
void Footprint(CObject3D* model, float* dx, float* dz) {
  CVector mn, mx;
  Box(model, mn, mx);
  *dx = mx.x - mn.x;
  *dz = mx.z - mn.z;
}

// Copies along one axis on each side of the centre: extent / footprint,
// truncated, none for a footprint without size, bounded so the count stays an int.
int Steps(float extent, float footprint) {
  if (!(footprint > 0.0f) || !(extent > 0.0f)) return 0;
  const double n = (double)extent / footprint;
  return n > 4096.0 ? 4096 : (int)n;
}

CObject3D* Mirror(CObject3D* model, bool x, bool z) {
  CObject3D* m = model->Duplicate2();
  if (!m) return nullptr;
  for (int i = 0; i < m->nVertices; ++i) {
    if (x) m->Vertices[i].Stok.x = -m->Vertices[i].Stok.x;
    if (z) m->Vertices[i].Stok.z = -m->Vertices[i].Stok.z;
  }
  if (x != z) m->InverseOrientation();
  m->CalculateNormals(-1);
  return m;
}

// The grid of placements over a group's faces (in face order); false when the
// added table stopped it.
template <typename PlaceOne>
bool GroupGrid(CObject3D* target, const FaceSpan& group, int u, float s, float dx, float dz, PlaceOne place) {
  CVector normal{0, 0, 0}, centre{0, 0, 0};
  int k = 0, first = -1;
  for (int j = 0; j < group.count; ++j) {
    const int i = group.faces[j];
    const CFace& f = target->Faces[i];
    if (!FaceCornersValid(*target, f)) continue;
    if (first < 0) first = i;
    normal = normal + f.NormCalc;
    centre = centre + (target->Vertices[f.v0].Calc + target->Vertices[f.v1].Calc + target->Vertices[f.v2].Calc) / 3.0f;
    ++k;
  }
  if (k == 0) return true;
  if (u < 0) u = first;
  if (normal.Norme() < SMALLF) normal = target->Faces[u].NormCalc;  // faces that cancel out
  normal.Normalise();
  CMatrix F;
  F.Id();
  F.Orientation_y(CVector{0, 0, 0}, -s * normal);
  const CVector X = F.row(0), Z = F.row(2);
  const CMatrix Finv = F.Inverse4x4();
  float minX = 1000000.0f, maxX = -1000000.0f, minZ = 1000000.0f, maxZ = -1000000.0f;
  for (int j = 0; j < group.count; ++j) {
    const CFace& f = target->Faces[group.faces[j]];
    if (!FaceCornersValid(*target, f)) continue;
    for (int v : {f.v0, f.v1, f.v2}) {
      const CVector p = target->Vertices[v].Calc * Finv;
      if (p.x < minX) minX = p.x;
      if (p.x > maxX) maxX = p.x;
      if (p.z < minZ) minZ = p.z;
      if (p.z > maxZ) maxZ = p.z;
    }
  }
  const float ex = 1.2f * (maxX - minX), ez = 1.2f * (maxZ - minZ);
  const CVector c = centre / (float)k;
  if (dx > ex && dz > ez) {
    Pointer = c;
    return place(u, c);
  }
  const int nx = Steps(ex, dx), nz = Steps(ez, dz);
  const long long copies = (2LL * nx + 1) * (2LL * nz + 1);
  if (copies > AUTOPATCH_MAX_COPIES) {
    char line[128];
    snprintf(line, sizeof line, "a group asks for %lld copies, more than %d: left out", copies, AUTOPATCH_MAX_COPIES);
    Logg("autopatch", line);
    return true;
  }
  for (int i = -nx; i <= nx; ++i)
    for (int j = -nz; j <= nz; ++j) {
      Pointer = c + (i * dx / 2) * X + (j * dz / 2) * Z;
      if (!place(u, Pointer)) return false;
    }
  return true;
}

// Group tags: 1 .. g - 1 over the coplanar groups, -666 off the selection.
int FormGroups(CObject3D* target) {
  bool any = false;
  for (int i = 0; i < target->nFaces; ++i) {
    target->Faces[i].tag = 0;
    any = any || target->Faces[i].tag2 != 0;
  }
  target->SetF012();
  target->Calculate();
  if (any)
    for (int i = 0; i < target->nFaces; ++i)
      if (target->Faces[i].tag2 == 0) target->Faces[i].tag = -666;
  int g = 1;
  for (int f = 0; f < target->nFaces; ++f) {
    if (target->Faces[f].tag != 0) continue;
    target->TagCoplanarFacesSet(f, f, g);
    target->Faces[f].tag = g;
    ++g;
  }
  return g;
}

}  // namespace

AutoPatchInput AutoPatchEditorInput() {
  AutoPatchInput in;
  in.scene = &Scene;
  in.reference = ReplicateAdded;
  in.shift = TabKeys[KEY_LSHIFT_INDEX] != 0;
  in.scale = RADIUS_IMPOSTORS_PATCHSILLY;
  in.angleX = ANGLE_IMPOSTORS_PATCH2;
  in.angleY = ANGLE_IMPOSTORS_PATCH;
  return in;
}

bool AutoPatchPlace(const AutoPatchInput& in, AutoPatchCopy copy, CObject3D* source, CObject3D* target, int tag,
                    int face, float sign, float angle, const CVector& point) {
  Run run;
  return Place(in, run, copy, source, target, tag, face, sign, angle, point);
}

void AutoPatchGroups(const AutoPatchInput& in, AutoPatchDriver driver, CObject3D* model, CObject3D* target,
                     float sign, int n) {
  if (!in.scene || !model || !target || !target->Faces || !target->Vertices || target->nFaces <= 0) return;
  if (driver == AUTOPATCH_COMPOSE_ROTATE && n < 1) return;
  float dx, dz;
  Footprint(model, &dx, &dz);
  CObject3D* mirrors[4] = {model, nullptr, nullptr, nullptr};
  if (driver != AUTOPATCH_PLAIN) {
    mirrors[1] = Mirror(model, true, false);
    mirrors[2] = Mirror(model, false, true);
    mirrors[3] = Mirror(model, true, true);
  }
  Run run;
  const int groups = FormGroups(target);
  // The faces of every group, group after group.
  std::vector<int> start((size_t)(groups > 0 ? groups : 0) + 1, 0), items;
  for (int i = 0; i < target->nFaces; ++i) {
    const int t = target->Faces[i].tag;
    if (t >= 1 && t < groups) ++start[(size_t)t + 1];
  }
  for (size_t t = 1; t < start.size(); ++t) start[t] += start[t - 1];
  items.resize((size_t)start.back());
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int i = 0; i < target->nFaces; ++i) {
    const int t = target->Faces[i].tag;
    if (t >= 1 && t < groups) items[(size_t)fill[(size_t)t]++] = i;
  }
  for (int t = 1; t < groups; ++t) {
    if (AddedCount(in.scene) >= SCENE_OBJECTS) {  // each group starts a new object
      Tell(run);
      break;
    }
    BackupUndoThroughHook(-555, 0);
    POZADDED_SINGLE_START = -666;
    const FaceSpan group{items.data() + start[(size_t)t], start[(size_t)t + 1] - start[(size_t)t]};
    run.group = &group;
    const bool done = GroupGrid(target, group, -1, sign, dx, dz, [&](int u, const CVector& p) {
      if (driver == AUTOPATCH_PLAIN) return Place(in, run, AUTOPATCH_REFERENCE, model, target, t, u, sign, 0, p);
      CObject3D* m = mirrors[rand() % 4];
      if (!m) m = model;
      if (driver == AUTOPATCH_COMPOSE) return Place(in, run, AUTOPATCH_SOURCE, m, target, t, u, sign, 0, p);
      const float a = (float)(rand() % n - n / 2);
      return Place(in, run, AUTOPATCH_SOURCE_TURNED, m, target, t, u, sign, a, p);
    });
    if (!done) break;
  }
  for (int i = 1; i < 4; ++i)
    if (mirrors[i]) DeleteObject(mirrors[i]);
}

void AutoPatchTagged(const AutoPatchInput& in, CObject3D* source, CObject3D* target, int tag, int face, float sign) {
  if (!in.scene || !source || !target || !target->Faces || !target->Vertices) return;
  if (face < 0 || face >= target->nFaces) return;
  float dx, dz;
  Footprint(source, &dx, &dz);
  target->Calculate();
  BackupUndoThroughHook(-555, 0);
  POZADDED_SINGLE_START = -666;
  Run run;
  const std::vector<int> faces = FacesTagged(target, tag);
  const FaceSpan group{faces.data(), (int)faces.size()};
  run.group = &group;
  GroupGrid(target, group, face, sign, dx, dz, [&](int u, const CVector& p) {
    return Place(in, run, AUTOPATCH_REFERENCE, source, target, tag, u, sign, 0, p);
  });
}

void AutoPatchSillyReplicateTag(CObject3D* source, CObject3D* target, int tag, int face, float sign) {
  AutoPatchPlace(AutoPatchEditorInput(), AUTOPATCH_REFERENCE, source, target, tag, face, sign, 0, Pointer);
}

void AutoPatchSillyReplicateTagSpec(CObject3D* source, CObject3D* target, int tag, int face, float sign) {
  AutoPatchPlace(AutoPatchEditorInput(), AUTOPATCH_SOURCE, source, target, tag, face, sign, 0, Pointer);
}

void AutoPatchSillyReplicateTagSpec2(CObject3D* source, CObject3D* target, int tag, int face, float sign,
                                     float angle) {
  AutoPatchPlace(AutoPatchEditorInput(), AUTOPATCH_SOURCE_TURNED, source, target, tag, face, sign, angle, Pointer);
}

void AutoPatchSillyReplicate(CObject3D* model, CObject3D* target, float sign) {
  AutoPatchGroups(AutoPatchEditorInput(), AUTOPATCH_PLAIN, model, target, sign, 1);
}

void AutoPatchSillyReplicateCompose(CObject3D* model, CObject3D* target, float sign) {
  AutoPatchGroups(AutoPatchEditorInput(), AUTOPATCH_COMPOSE, model, target, sign, 1);
}

void AutoPatchSillyReplicateComposeRotate(CObject3D* model, CObject3D* target, float sign, int n) {
  AutoPatchGroups(AutoPatchEditorInput(), AUTOPATCH_COMPOSE_ROTATE, model, target, sign, n);
}

void AutoPatchSillyReplicatePointer(CObject3D* source, CObject3D* target, int tag, int face, float sign) {
  AutoPatchTagged(AutoPatchEditorInput(), source, target, tag, face, sign);
}
