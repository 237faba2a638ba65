// FBX limb key lists into bone keys: 24 samples a take of every limb's rotation
// (relative to its rest rotation) and translation (in the bone's own space);
// the merge of coinciding limbs before the bone tree is built.
#include "formats/fbx_keys.h"

#include <math.h>  // Required for: sqrtf, floor, isfinite

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/quaternion.h"
#include "modelling/bones/bonetree.h"

namespace {

const float kStepFactor = 0.04347826f;  // nearest float to 1/23
const float kDegrees = 0.017453294f;

CQuaternion AxisRotation(const CVector& axis, float degrees) {
  CQuaternion q;
  q.AxisAngle(axis, degrees * kDegrees);
  return q;
}

// Qz(z) Qy(y) Qx(x) about the given axes.
CQuaternion EulerRotation(const CVector axes[3], float x, float y, float z) {
  return HamiltonProduct(HamiltonProduct(AxisRotation(axes[2], z), AxisRotation(axes[1], y)), AxisRotation(axes[0], x));
}

bool AnyKeys(BASIC3D_Limb* limb, int channel, int take) {
  for (int a = 0; a < 3; ++a)
    if (limb->Tracks[channel + a][take].Count() > 0) return true;
  return false;
}

float Track(BASIC3D_Limb* limb, int channel, int take, float t, float none) {
  CList<ANM>& keys = limb->Tracks[channel][take];
  return keys.Count() > 0 ? FBXSampleKeys(&keys, t) : none;
}

int Compile(BASIC3D* model, BASIC3D_Mesh* mesh, int take, CNode** bones, int first, int nBones, bool byNode) {
  if (!model || !mesh || !bones || take < 0 || take >= BASIC3D_LIMB_TAKES) return FBX_TAKE_KEYS;
  const float step = model->globalSettings[take] * kStepFactor;
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next) {
    BASIC3D_Limb* limb = e->data;
    if (!limb) continue;
    const int b = byNode ? limb->NodeIndex : limb->BoneIndex;
    if (b < 0 || b >= nBones || !bones[b]) continue;
    CNode* bone = bones[b];
    const CMatrix link = limb->TransformLink.Transform();
    const CVector axes[3] = {{link.m[0], link.m[1], link.m[2]}, {link.m[4], link.m[5], link.m[6]},
                             {link.m[8], link.m[9], link.m[10]}};
    const CQuaternion rest = EulerRotation(axes, limb->Rotation.x, limb->Rotation.y, limb->Rotation.z);
    bone->ImportMatrix[0] = limb->Transform;
    bone->ImportMatrix[1] = limb->TransformLink;
    if (!limb->Active) continue;
    const bool rotated = AnyKeys(limb, 3, take), moved = AnyKeys(limb, 0, take);
    const CMatrix pose = limb->PoseMatrix.Transform();
    for (int k = 0; k < FBX_TAKE_KEYS; ++k) {
      const int i = first + k;
      if (i < 0 || i >= NODE_KEYS) continue;
      const float t = (float)k * step;
      CVector r{0, 0, 0};
      if (rotated) {
        r.x = Track(limb, 3, take, t, limb->Rotation.x);
        r.y = Track(limb, 4, take, t, limb->Rotation.y);
        r.z = Track(limb, 5, take, t, limb->Rotation.z);
      }
      bone->KeyEuler[i].Init(0, 0, 0);
      bone->KeyQuaternion[i] = HamiltonProduct(rest, EulerRotation(axes, r.x, r.y, r.z));
      if (moved) {
        CVector d{Track(limb, 0, take, t, 0) - limb->Translation.x, Track(limb, 1, take, t, 0) - limb->Translation.y,
                  Track(limb, 2, take, t, 0) - limb->Translation.z};
        d = d * pose;
        d = d * link;
        bone->KeyTranslate[i].Init(-d.x, -d.y, -d.z);
      }
    }
  }
  return FBX_TAKE_KEYS;
}

int CompileAll(BASIC3D* model, BASIC3D_Mesh* mesh, CNode** bones, int nBones, bool byNode) {
  if (!model) return 0;
  // A bone holds NODE_KEYS keys and the take table BASIC3D_LIMB_TAKES takes.
  const int takes = std::min(std::min(model->globalSettingCount, (int)BASIC3D_LIMB_TAKES), NODE_KEYS / FBX_TAKE_KEYS);
  for (int t = 0; t < takes; ++t) Compile(model, mesh, t, bones, FBX_TAKE_KEYS * t, nBones, byNode);
  return takes > 0 ? FBX_TAKE_KEYS * takes : 0;
}

// ---------------------------------------------------------------------------
// Coinciding limbs. Pivots go into a grid of cells as wide as the tolerance, so
// a limb's partners lie in its own and the 26 cells around it. Pivots that are
// not finite (and a tolerance that is not) are compared with every limb.

struct CellKey {
  long long x, y, z;
  bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
  size_t operator()(const CellKey& k) const {
    return (size_t)(k.x * 73856093LL) ^ (size_t)(k.y * 19349663LL) ^ (size_t)(k.z * 83492791LL);
  }
};

bool Finite(const CVector& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

class LimbPairs {
 public:
  explicit LimbPairs(BASIC3D_Mesh* mesh) : tolerance(SMALLF2) {
    for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next) limbs.push_back(e->data);
    everyone = !(isfinite(tolerance) && tolerance > 0);
    for (int i = 0; i < (int)limbs.size(); ++i) {
      if (!limbs[i]) continue;
      position.emplace(limbs[i], i);
      if (everyone || !Finite(limbs[i]->Pivot))
        special.push_back(i);
      else
        cells[Cell(limbs[i]->Pivot)].push_back(i);
    }
  }

  // The first qualifying pair (a, b) with a >= start.
  bool Find(int start, int* a, int* b) const {
    for (int i = std::max(start, 0); i < (int)limbs.size(); ++i) {
      const BASIC3D_Limb* A = limbs[i];
      if (!A || !A->Unmerged || ComplexLimb(A)) continue;
      int best = -1;
      if (everyone || !Finite(A->Pivot)) {
        for (int j = i + 1; j < (int)limbs.size() && best < 0; ++j)
          if (Qualify(i, j)) best = j;
      } else {
        const CellKey c = Cell(A->Pivot);
        for (long long dx = -1; dx <= 1; ++dx)
          for (long long dy = -1; dy <= 1; ++dy)
            for (long long dz = -1; dz <= 1; ++dz) {
              auto it = cells.find(CellKey{c.x + dx, c.y + dy, c.z + dz});
              if (it != cells.end()) best = FirstAfter(it->second, i, best);
            }
        best = FirstAfter(special, i, best);
      }
      if (best >= 0) {
        *a = i;
        *b = best;
        return true;
      }
    }
    return false;
  }

  // The lowest position from which a pair may newly qualify once the
  // children of the given limbs changed.
  int Restart(int from, const std::vector<BASIC3D_Limb*>& changed) const {
    for (BASIC3D_Limb* x : changed) {
      auto p = position.find(x);
      if (!x || p == position.end()) continue;
      from = std::min(from, p->second);
      if (everyone || !Finite(x->Pivot)) return 0;
      const CellKey c = Cell(x->Pivot);
      for (long long dx = -1; dx <= 1; ++dx)
        for (long long dy = -1; dy <= 1; ++dy)
          for (long long dz = -1; dz <= 1; ++dz) {
            auto it = cells.find(CellKey{c.x + dx, c.y + dy, c.z + dz});
            if (it != cells.end()) from = std::min(from, it->second.front());
          }
      if (!special.empty()) from = std::min(from, special.front());
    }
    return from;
  }

  BASIC3D_Limb* At(int i) const { return limbs[i]; }

 private:
  CellKey Cell(const CVector& p) const {
    auto axis = [this](float v) {
      const double c = floor((double)v / (double)tolerance);
      const double limit = 1099511627776.0;  // 2^40
      return (long long)std::max(-limit, std::min(limit, c));
    };
    return CellKey{axis(p.x), axis(p.y), axis(p.z)};
  }

  // The first position after i in the sorted list that pairs with i, when lower than best.
  int FirstAfter(const std::vector<int>& list, int i, int best) const {
    for (auto it = std::upper_bound(list.begin(), list.end(), i); it != list.end(); ++it) {
      if (best >= 0 && *it >= best) break;
      if (Qualify(i, *it)) return *it;
    }
    return best;
  }

  bool Qualify(int i, int j) const {
    const BASIC3D_Limb* A = limbs[i];
    const BASIC3D_Limb* B = limbs[j];
    if (!B || !A->Unmerged || !B->Unmerged) return false;
    if (A->nWeights <= 0 && B->nWeights <= 0) return false;
    const float dx = A->Pivot.x - B->Pivot.x, dy = A->Pivot.y - B->Pivot.y, dz = A->Pivot.z - B->Pivot.z;
    const float d = sqrtf(dx * dx + dy * dy + dz * dz);
    if (d >= tolerance) return false;
    return !ComplexLimb(A) && !ComplexLimb(B);
  }

  float tolerance;
  bool everyone;
  std::vector<BASIC3D_Limb*> limbs;
  std::unordered_map<const BASIC3D_Limb*, int> position;
  std::unordered_map<CellKey, std::vector<int>, CellHash> cells;
  std::vector<int> special;
};

void RemoveChild(BASIC3D_Limb* parent, BASIC3D_Limb* child) {
  if (!parent) return;
  for (int c = 0; c < parent->nChildren && c < BASIC3D_LIMB_CHILDREN; ++c)
    if (parent->Children[c] == child) {
      const int last = std::min(parent->nChildren, (int)BASIC3D_LIMB_CHILDREN) - 1;
      parent->Children[c] = parent->Children[last];
      parent->Children[last] = nullptr;
      parent->nChildren = last;
      return;
    }
}

bool HasChild(const BASIC3D_Limb* parent, const BASIC3D_Limb* child) {
  for (int c = 0; c < parent->nChildren && c < BASIC3D_LIMB_CHILDREN; ++c)
    if (parent->Children[c] == child) return true;
  return false;
}

void AddChild(BASIC3D_Limb* parent, BASIC3D_Limb* child) {
  if (!HasChild(parent, child) && parent->nChildren < BASIC3D_LIMB_CHILDREN) parent->Children[parent->nChildren++] = child;
}

// True when `limb` lies below `top` (the parent links, walked with a cap).
bool Below(const BASIC3D_Limb* limb, const BASIC3D_Limb* top, size_t cap) {
  for (const BASIC3D_Limb* p = limb ? limb->Parent : nullptr; p && cap; p = p->Parent, --cap)
    if (p == top) return true;
  return false;
}

}  // namespace

int FBXCompileANMMesh(BASIC3D* model, BASIC3D_Mesh* mesh, int take, CNode** bones, int first, int nBones) {
  return Compile(model, mesh, take, bones, first, nBones, false);
}

int FBXCompileBinaryANMMesh(BASIC3D* model, BASIC3D_Mesh* mesh, int take, CNode** bones, int first, int nBones) {
  return Compile(model, mesh, take, bones, first, nBones, true);
}

int FBXCompileANM(BASIC3D* model, BASIC3D_Mesh* mesh, CNode** bones, int nBones) {
  return CompileAll(model, mesh, bones, nBones, false);
}

int FBXCompileBinaryANM(BASIC3D* model, BASIC3D_Mesh* mesh, CNode** bones, int nBones) {
  return CompileAll(model, mesh, bones, nBones, true);
}

bool ComplexLimb(const BASIC3D_Limb* limb) {
  if (!limb || limb->nChildren < 1) return false;
  for (int c = 0; c < limb->nChildren && c < BASIC3D_LIMB_CHILDREN; ++c)
    if (!limb->Children[c] || limb->Children[c]->nChildren < 1) return false;
  return true;
}

void recursActive(BASIC3D_Limb* limb) {
  std::vector<BASIC3D_Limb*> work;
  std::unordered_set<BASIC3D_Limb*> seen;
  if (limb) work.push_back(limb);
  while (!work.empty()) {
    BASIC3D_Limb* l = work.back();
    work.pop_back();
    if (!seen.insert(l).second) continue;
    l->Active = 0;
    for (int c = 0; c < l->nChildren && c < BASIC3D_LIMB_CHILDREN; ++c)
      if (l->Children[c]) work.push_back(l->Children[c]);
  }
}

BASIC3D_Limb* getroot(BASIC3D_Mesh* mesh) {
  if (!mesh) return nullptr;
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next)
    if (e->data && !e->data->Parent) return e->data;
  return nullptr;
}

int SearchDouble(BASIC3D_Mesh* mesh, int* a, int* b) {
  if (!mesh) return 0;
  LimbPairs pairs(mesh);
  int i, j;
  if (!pairs.Find(0, &i, &j)) return 0;
  if (a) *a = i;
  if (b) *b = j;
  return 1;
}

void reaffectnodes(BASIC3D*, BASIC3D_Mesh* mesh) {
  if (!mesh) return;
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next) {
    BASIC3D_Limb* l = e->data;
    if (!l) continue;
    l->Pivot = l->TransformLink.Translation();
    l->Unmerged = 1;
    l->Active = 1;
  }
  LimbPairs pairs(mesh);
  const size_t cap = (size_t)mesh->limbRefs.Count() + 1;
  int start = 0, a, b;
  while (pairs.Find(start, &a, &b)) {
    BASIC3D_Limb* A = pairs.At(a);
    BASIC3D_Limb* B = pairs.At(b);
    BASIC3D_Limb* P = A->Parent;
    BASIC3D_Limb* formerB = B->Parent;
    recursActive(A);
    A->Unmerged = 0;
    B->Unmerged = 0;
    A->Merged = 1;
    // B below A: B first takes A's place, so that A under B makes no cycle.
    if (Below(B, A, cap)) {
      RemoveChild(B->Parent, B);
      B->Parent = P;
      if (P) AddChild(P, B);
    }
    RemoveChild(P, A);
    A->Parent = B;
    AddChild(B, A);
    A->PoseMatrix = B->PoseMatrix;
    A->TransformLink = B->TransformLink;
    A->Transform = B->Transform;
    A->WorldMatrix = B->WorldMatrix;
    A->Translation = B->Translation;
    A->Rotation = B->Rotation;
    A->DefaultTranslation = B->DefaultTranslation;
    for (int c = 0; c < 3; ++c)
      for (CList<ANM>& keys : A->Tracks[c]) {
        keys.Free();
        keys.Current = nullptr;
        keys.CachedIndex = -1;
        keys.CachedElement = nullptr;
      }
    // Only limbs whose children changed, and their parents, can change their
    // test; pairs before a stay out otherwise.
    const std::vector<BASIC3D_Limb*> changed = {P, P ? P->Parent : nullptr, B->Parent, formerB,
                                                formerB ? formerB->Parent : nullptr};
    start = pairs.Restart(a, changed);
  }
}

float FBXSampleKeysAfter(CList<ANM>* keys, CElement<ANM>* b, CElement<ANM>* e, float t, CElement<ANM>** before) {
  while (e && t > e->data.time) {
    b = e;
    e = e->next;
  }
  *before = b;
  if (!b) {
    keys->Current = keys->First;
    return keys->First->data.value;
  }
  if (!e) {
    keys->Current = keys->Last;
    return keys->Last->data.value;
  }
  keys->Current = e;
  const ANM& pa = b->data;
  const ANM& pb = e->data;
  return pa.value + (pb.value - pa.value) * (t - pa.time) / (pb.time - pa.time);
}

float FBXSampleKeys(CList<ANM>* keys, float t) {
  CElement<ANM>* e = keys ? keys->First : nullptr;
  if (!e) return 0.0f;
  if (!e->next) {
    keys->Current = e;
    return e->data.value;
  }
  CElement<ANM>* before = nullptr;
  return FBXSampleKeysAfter(keys, nullptr, e, t, &before);
}

float valueInterpolateScaleKeys(CList<ANM>* keys, float a, float b, float def) {
  if (!keys || keys->Count() == 0) return def;
  return FBXSampleKeys(keys, a * b);
}

float valueNoInterpolateScaleKeys(CList<ANM>* keys, int position, float def) {
  if (!keys || keys->Count() == 0) return def;
  CElement<ANM>* e = keys->ElementAt(position);
  return e ? e->data.value : def;
}
