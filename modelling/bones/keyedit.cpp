// Key frame editing of a bone tree: pose and keys, resets, the rotation
// clipboard, interpolation, deleted frames, the baked pose and the backup.
#include "modelling/bones/keyedit.h"

#include <string.h>  // Required for: memcpy

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/transforms.h"

CVector ListSaveEulers[KEYEDIT_CLIPBOARD];
CQuaternion ListSaveQ[KEYEDIT_CLIPBOARD];
int nListSave = 0;
CTree* BackupAnim = nullptr;

namespace {

const int kKeyEditLast = NODE_KEYS - 1;

bool KeyEditValidKey(int k) { return k >= 0 && k < NODE_KEYS; }

// Every bone by id (null for ids without one); empty without a tree.
std::vector<CNode*> KeyEditBones(CTree* tree) {
  std::vector<CNode*> bones;
  if (!tree || !tree->Root) return bones;
  bones.resize(TREE_MAX_IDS);
  bones.resize((size_t)tree->Bones(bones.data()));
  return bones;
}

CNode* KeyEditSelected(CTree* tree, int selected) {
  if (!tree || !tree->Root || selected < 0) return nullptr;
  CNode* out = nullptr;
  tree->GetNodeById(tree->Root, &out, selected);
  return out;
}

// The next bone of a chain: the first child, null at a bone without children.
CNode* KeyEditChainNext(CNode* n) { return n->NbChilds > 0 ? n->Childs[0] : nullptr; }

void KeyEditNeutralPose(CNode* n) {
  n->Euler.Init(0, 0, 0);
  n->Translate.Init(0, 0, 0);
  n->Quaternion.Id();
}

CVector KeyEditMean(const CVector& a, const CVector& b) {
  return CVector{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

void KeyEditInterpolate(CNode* n, int K) {
  n->Euler = KeyEditMean(n->KeyEuler[K - 1], n->KeyEuler[K + 1]);
  n->Quaternion.Slerp(&n->KeyQuaternion[K - 1], &n->KeyQuaternion[K + 1], 0.5f);
  n->Translate = KeyEditMean(n->KeyTranslate[K - 1], n->KeyTranslate[K + 1]);
}

template <typename T>
void KeyEditShiftDown(T* keys, int K) {
  memmove(keys + K, keys + K + 1, sizeof(T) * (size_t)(kKeyEditLast - K));
}

template <typename T>
void KeyEditShiftUp(T* keys, int K) {
  memmove(keys + K + 1, keys + K, sizeof(T) * (size_t)(kKeyEditLast - K));
}

int KeyEditResetKeys(CTree* tree, int selected, int K, int frms, bool eulers) {
  CNode* n = KeyEditSelected(tree, selected);
  if (!n) return KEYEDIT_NO_PIVOT;
  if (frms <= 0 || !KeyEditValidKey(K)) return KEYEDIT_OK;
  const int end = frms > NODE_KEYS - K ? NODE_KEYS : K + frms;
  for (int k = K; k < end; ++k) (eulers ? n->KeyEuler[k] : n->KeyTranslate[k]).Init(0, 0, 0);
  return KEYEDIT_OK;
}

}  // namespace

const char* KeyEditText(int result) {
  switch (result) {
    case KEYEDIT_NO_TREE_POSE: return "You must select a *Tree* to render the animation pose.";
    case KEYEDIT_NO_TREE_TRANSFORM: return "You must select a *Tree* to render the transformation pose.";
    case KEYEDIT_EULERS_DONE: return "Bones are reseted to Eulers only animation.";
    case KEYEDIT_QUATS_DONE: return "Bones are reseted to Quaternions only animation.";
    case KEYEDIT_NO_PIVOT: return "You must select a base pivot.";
    default: return nullptr;
  }
}

void KeyGet(CTree* tree, int K) {
  if (tree && tree->Root) tree->ReadKey(K);
}

void KeySet(CTree* tree, int K) {
  if (tree && tree->Root) tree->StoreKey(K);
}

void KeySetAll(CTree* tree) {
  if (!tree || !tree->Root) return;
  for (int k = 0; k < NODE_KEYS; ++k) tree->StoreKey(k);
}

void KeyResetPose(CTree* tree) {
  for (CNode* n : KeyEditBones(tree))
    if (n) KeyEditNeutralPose(n);
}

void KeyResetNode(CTree* tree, int selected) {
  if (CNode* n = KeyEditSelected(tree, selected)) KeyEditNeutralPose(n);
}

void KeyResetAll(CTree* tree) {
  if (!tree || !tree->Root) return;
  for (int k = 0; k < NODE_KEYS; ++k) tree->CleanKey(k);
}

void KeyResetNodeAllKeys(CTree* tree, int selected, int K) {
  CNode* n = KeyEditSelected(tree, selected);
  if (!n) return;
  KeyEditNeutralPose(n);
  for (int k = K < 0 ? NODE_KEYS : K; k < NODE_KEYS; ++k) {
    n->KeyEuler[k].Init(0, 0, 0);
    n->KeyTranslate[k].Init(0, 0, 0);
    n->KeyScale[k].Init(1, 1, 1);
    n->KeyQuaternion[k].Id();
  }
}

void KeySetNodeAllKeys(CTree* tree, int selected, int K) {
  CNode* n = KeyEditSelected(tree, selected);
  if (!n) return;
  for (int k = K < 0 ? NODE_KEYS : K; k < NODE_KEYS; ++k) {
    n->KeyEuler[k] = n->Euler;
    n->KeyQuaternion[k] = n->Quaternion;
  }
}

void KeyDeleteFrame(CTree* tree, int K) {
  if (!KeyEditValidKey(K) || K == kKeyEditLast) return;
  for (CNode* n : KeyEditBones(tree)) {
    if (!n) continue;
    KeyEditShiftDown(n->KeyQuaternion, K);
    KeyEditShiftDown(n->KeyEuler, K);
    KeyEditShiftDown(n->KeyTranslate, K);
    KeyEditShiftDown(n->KeyScale, K);
  }
}

int CopyRecursNode(CTree* tree, int selected) {
  CNode* n = KeyEditSelected(tree, selected);
  if (!n) return nListSave;
  int count = 0;
  while (n && count < KEYEDIT_CLIPBOARD) {
    ListSaveEulers[count] = n->Euler;
    ListSaveQ[count] = n->Quaternion;
    ++count;
    n = KeyEditChainNext(n);
  }
  nListSave = count;
  return count;
}

void PasteRecurs(CTree* tree, int selected) {
  CNode* n = KeyEditSelected(tree, selected);
  const int count = nListSave < KEYEDIT_CLIPBOARD ? nListSave : KEYEDIT_CLIPBOARD;
  for (int i = 0; n && i < count; ++i, n = KeyEditChainNext(n)) {
    n->Euler = ListSaveEulers[i];
    n->Quaternion = ListSaveQ[i];
  }
}

void PasteAll(CTree* tree, int selected, int K) {
  CNode* first = KeyEditSelected(tree, selected);
  const int count = nListSave < KEYEDIT_CLIPBOARD ? nListSave : KEYEDIT_CLIPBOARD;
  if (!first || count <= 0 || !KeyEditValidKey(K)) return;
  CNode* n = first;
  for (int i = 0; n && i < count; ++i, n = KeyEditChainNext(n))
    for (int k = K; k < NODE_KEYS; ++k) {
      n->KeyEuler[k] = ListSaveEulers[i];
      n->KeyQuaternion[k] = ListSaveQ[i];
    }
}

void KeyframeInterpolation(CTree* tree, int K) {
  if (K <= 0 || K >= kKeyEditLast) return;
  for (CNode* n : KeyEditBones(tree))
    if (n) KeyEditInterpolate(n, K);
}

void InsertKeyframeInterpolation(CTree* tree, int K) {
  if (K <= 0 || K >= kKeyEditLast) return;
  for (CNode* n : KeyEditBones(tree)) {
    if (!n) continue;
    KeyEditShiftUp(n->KeyEuler, K);
    KeyEditShiftUp(n->KeyTranslate, K);
    KeyEditShiftUp(n->KeyQuaternion, K);
    KeyEditInterpolate(n, K);
  }
}

void SkinFourSlots(CObject3D* obj, const CMatrix* palette, int count) {
  if (!obj || !obj->Vertices || obj->nVertices <= 0 || count < 0) return;
  // The palette plus one identity, taken by every index naming no matrix.
  std::vector<CMatrix> table((size_t)count + 1);
  for (int i = 0; i < count; ++i) table[(size_t)i] = palette[i];
  table[(size_t)count].Id();
  const CMatrix* m = table.data();
  const unsigned limit = (unsigned)count;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    const float x = v.Stok.x, y = v.Stok.y, z = v.Stok.z;
    float ox = 0, oy = 0, oz = 0;
    for (int j = 0; j < 4; ++j) {
      const unsigned id = BoneIndex(v, j);
      const float* a = m[id < limit ? id : limit].m;
      const float w = BoneWeight(v, j);
      ox += w * (x * a[0] + y * a[4] + z * a[8] + a[12]);
      oy += w * (x * a[1] + y * a[5] + z * a[9] + a[13]);
      oz += w * (x * a[2] + y * a[6] + z * a[10] + a[14]);
    }
    v.Stok.Init(ox, oy, oz);
  }
}

int FixThePoseObject(CObject3D* obj, CTree* tree) {
  if (!obj) return KEYEDIT_OK;
  if (!tree || !tree->Root) return KEYEDIT_NO_TREE_POSE;
  if (obj->nVertices < 0 || (obj->nVertices > 0 && !obj->Vertices) || !AllFaceCornersValid(*obj))
    return KEYEDIT_REFUSED;
  if (!tree->GrowMatrices(tree->NbEntries())) return KEYEDIT_REFUSED;
  CMatrix id;
  id.Id();
  tree->CalcMatrix(id, tree->Root);
  SkinFourSlots(obj, tree->Matrices, tree->MatrixCount);
  obj->CalculateNormals(-1);
  tree->FixThePose();
  obj->Modified = 1;
  return KEYEDIT_OK;
}

int ApplyTransformKey(CObject3D* obj, CTree* tree, int K) {
  if (!obj) return KEYEDIT_OK;
  if (!tree || !tree->Root) return KEYEDIT_NO_TREE_TRANSFORM;
  if (!ApplyTransformTree(obj, tree, K)) return KEYEDIT_REFUSED;
  obj->Modified = 1;
  return KEYEDIT_OK;
}

int ConvertToEulers(CTree* tree) {
  if (!tree || !tree->Root) return KEYEDIT_OK;
  tree->Fix2Eulers();
  return KEYEDIT_EULERS_DONE;
}

int ConvertToQuaternions(CTree* tree) {
  if (!tree || !tree->Root) return KEYEDIT_OK;
  tree->Fix2Quats();
  return KEYEDIT_QUATS_DONE;
}

bool BackupAnimation(CTree* tree) {
  if (!tree) return false;
  const long long size = tree->StoreSize();
  if (size <= 0) return false;
  unsigned char* buffer = new unsigned char[(size_t)size];
  const long long length = tree->Store(buffer);
  CTree* copy = nullptr;
  if (length > 0) {
    copy = new CTree;
    copy->Root = nullptr;
    copy->ResetFlags();
    if (copy->Read(buffer, length, 1001) < 0) {
      DeleteTree(copy);
      copy = nullptr;
    }
  }
  delete[] buffer;
  if (!copy) return false;  // refused: the previous backup stays
  if (BackupAnim) DeleteTree(BackupAnim);
  BackupAnim = copy;
  return true;
}

int RestoreAnimRequest() { return BackupAnim ? KEYEDIT_RESTORE_ACTION : 0; }

int RestoreBackupAnim(CTree* tree, int K) {
  if (!BackupAnim || !BackupAnim->Root || !tree || !tree->Root) return 0;
  const std::vector<CNode*> from = KeyEditBones(BackupAnim);
  const std::vector<CNode*> to = KeyEditBones(tree);
  int restored = 0;
  for (size_t id = 0; id < from.size() && id < to.size(); ++id) {
    const CNode* a = from[id];
    CNode* b = to[id];
    if (!a || !b || a == b) continue;
    memcpy(b->KeyQuaternion, a->KeyQuaternion, sizeof b->KeyQuaternion);
    memcpy(b->KeyEuler, a->KeyEuler, sizeof b->KeyEuler);
    memcpy(b->KeyTranslate, a->KeyTranslate, sizeof b->KeyTranslate);
    memcpy(b->KeyScale, a->KeyScale, sizeof b->KeyScale);
    ++restored;
  }
  if (restored > 0) tree->ReadKey(K);
  return restored;
}

void FreeBackupAnim() {
  if (BackupAnim) DeleteTree(BackupAnim);
  BackupAnim = nullptr;
}

int ResetEulersKeys(CTree* tree, int selected, int K, int frms) {
  return KeyEditResetKeys(tree, selected, K, frms, true);
}

int ResetTranslateKeys(CTree* tree, int selected, int K, int frms) {
  return KeyEditResetKeys(tree, selected, K, frms, false);
}
