// Bone and bone-tree records: construction, child lists, the walks by id and
// name, world matrices, pivot edits and the tree's release.
#include "modelling/bones/bonetree.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memset(), strcmp()

static void ResetPose(CNode* n) {
  n->Pivot.Init(0, 0, 0);
  n->Quaternion.Id();
  n->Euler.Init(0, 0, 0);
  n->Scale.Init(1, 1, 1);
  n->Translate.Init(0, 0, 0);
  n->AlterationAmplitude.Init(0, 0, 0);
  n->Alteration.Init(0, 0, 0);
  n->BackupQuaternion.Id();
  n->BackupEuler.Init(0, 0, 0);
  n->BackupScale.Init(1, 1, 1);
  n->BackupTranslate.Init(0, 0, 0);
  memset(n->Name, 0, 32);
  n->Mark = 0;
  for (int k = 0; k < NODE_KEYS; ++k) {
    n->KeyQuaternion[k].Id();
    n->KeyEuler[k].Init(0, 0, 0);
    n->KeyTranslate[k].Init(0, 0, 0);
    n->KeyScale[k].Init(1, 1, 1);
  }
  for (int k = 0; k < 4; ++k) n->ImportMatrix[k].Id();
  for (int k = 0; k < NODE_CHILD_SLOTS; ++k) n->Childs[k] = nullptr;
  n->NbChilds = 0;
  n->Tag = 0;
  n->Flag = 0;
  n->Prop = -1;
  n->PosedPivot.Init(0, 0, 0);
  memset(n->ApproxCube, 0, sizeof n->ApproxCube);
  memset(n->ImportScratch, 0, sizeof n->ImportScratch);
  n->AlterationPeriod = 1;
  n->ApproxLength = 0;
  for (int k = 0; k < 4; ++k) n->ApproxRadius[k] = 0;
  n->ApproxAxis.Init(0, 0, 0);
}

CNode::CNode() {
  ResetPose(this);
  Id = 0;
  Prev = nullptr;
}

CNode::CNode(CNode* parent, int id) {
  ResetPose(this);
  Id = id;
  Prev = parent;
  snprintf(Name, sizeof Name, "node%d", id);
}

int CNode::Add(CNode* child) {
  if (NbChilds >= NODE_MAX_CHILDS || IndexNode(child) >= 0) return 0;
  Childs[NbChilds++] = child;
  return 1;
}

int CNode::IndexNode(CNode* child) {
  for (int k = 0; k < NbChilds; ++k)
    if (Childs[k] == child) return k;
  return -1;
}

void CNode::Del(CNode* child) {
  for (int k = NbChilds - 1; k >= 0; --k)
    if (Childs[k] == child) {
      Childs[k] = Childs[NbChilds - 1];
      Childs[--NbChilds] = nullptr;
      return;
    }
}

CTree::CTree() {
  Root = nullptr;
  Matrices = nullptr;
  Reference = nullptr;
  MatrixCount = 0;
  Position.Init(0, 0, 0);
  Rotation.Init(0, 0, 0);
  Applied = 0;
  FirstProp = -1;
  LastKeyA = LastKeyB = LastKeyC = LastKeyD = 0;
  LastT = LastBlend = LastT2 = 0;
  LastTwoAnims = 0;
  LastSpare = 0;
  NbEntriesCache = -1;
  ResetFlags();
  for (int k = 0; k < NODE_KEYS; ++k) KeyCenter[k].Init(0, 0, 0);
}

void CTree::ResetFlags() { memset(Visited, 0, sizeof Visited); }

// Visits each id once per walk; false when the bone must not be worked on.
static bool Enter(CTree* t, CNode* n) {
  if (!n) return false;
  if (n == t->Root) t->ResetFlags();
  if (n->Id < 0 || n->Id >= TREE_MAX_IDS) return false;
  if (t->Visited[n->Id]) return false;
  t->Visited[n->Id] = 1;
  return true;
}

static int UsedChilds(const CNode* n) {
  if (n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

// The common walk: work(bone) on each visited bone, then its children unless
// work returns false.
template <typename Work>
static void Walk(CTree* t, CNode* n, Work& work) {
  if (!Enter(t, n)) return;
  if (!work(n)) return;
  const int count = UsedChilds(n);
  for (int k = 0; k < count; ++k)
    if (n->Childs[k] != t->Root) Walk(t, n->Childs[k], work);
}

void CTree::GetNbEntries(CNode* start, int* count) {
  auto work = [count](CNode* n) {
    if (n->Id + 1 > *count) *count = n->Id + 1;
    return true;
  };
  Walk(this, start, work);
}

void CTree::GetNodeById(CNode* start, CNode** out, int id) {
  auto work = [out, id](CNode* n) {
    if (n->Id != id) return true;
    *out = n;
    return false;
  };
  Walk(this, start, work);
}

void CTree::GetNodeByName(CNode* start, CNode** out, const char* name) {
  if (!name) return;
  auto work = [out, name](CNode* n) {
    if (strncmp(n->Name, name, sizeof n->Name) != 0 || strlen(name) >= sizeof n->Name) return true;
    *out = n;
    return false;
  };
  Walk(this, start, work);
}

int CTree::Bones(CNode** table) {
  int count = 0;
  auto work = [table, &count](CNode* n) {
    table[n->Id] = n;
    if (n->Id + 1 > count) count = n->Id + 1;
    return true;
  };
  // Every id seen by the walk is written; the rest below the count are cleared
  // first so a table can be reused.
  for (int k = 0; k < TREE_MAX_IDS; ++k) table[k] = nullptr;
  if (Root) Walk(this, Root, work);
  return count;
}

int CTree::NbEntries() {
  int count = 0;
  if (Root) GetNbEntries(Root, &count);
  return count;
}

static void Recurse(CTree* t, const CMatrix& parent, CNode* n) {
  if (!Enter(t, n)) return;
  CMatrix local;
  local.Id();
  local.Translation(-n->Pivot.x, -n->Pivot.y, -n->Pivot.z);
  local.Scaling(n->Scale);
  local.RotationDegre(n->Euler);
  local.RotationDegre(n->Alteration);
  local.Mq(n->Quaternion);
  local.Translation(n->Pivot);
  local.Translation(n->Translate);
  const CMatrix world = local * parent;
  if (t->Matrices && n->Id < t->MatrixCount) t->Matrices[n->Id] = world;
  const int count = UsedChilds(n);
  for (int k = 0; k < count; ++k)
    if (n->Childs[k] != t->Root) Recurse(t, world, n->Childs[k]);
}

void CTree::CalcMatrix(const CMatrix& parent, CNode* start) { Recurse(this, parent, start); }

void CTree::Apply(const CMatrix& m, CNode* start) {
  auto work = [&m](CNode* n) {
    n->Pivot = n->Pivot * m;
    return true;
  };
  Walk(this, start, work);
}

void CTree::Fix(CNode* start) {
  auto work = [this](CNode* n) {
    if (Matrices && n->Id < MatrixCount) n->Pivot = n->Pivot * Matrices[n->Id];
    n->Euler.Init(0, 0, 0);
    n->Quaternion.Id();
    return true;
  };
  Walk(this, start, work);
}

void CTree::Reset(CNode* start) {
  auto work = [](CNode* n) {
    n->Euler.Init(0, 0, 0);
    n->Quaternion.Id();
    return true;
  };
  Walk(this, start, work);
}

void CTree::Scale(CNode* start, float x, float y, float z) {
  auto work = [x, y, z](CNode* n) {
    n->Pivot.Init(n->Pivot.x * x, n->Pivot.y * y, n->Pivot.z * z);
    return true;
  };
  Walk(this, start, work);
}

void CTree::Translate(CNode* start, float x, float y, float z) {
  auto work = [x, y, z](CNode* n) {
    n->Pivot.Init(n->Pivot.x + x, n->Pivot.y + y, n->Pivot.z + z);
    return true;
  };
  Walk(this, start, work);
}

void CTree::ScaleY(CNode* start, float ax, float ay, float az, float bx, float by, float bz) {
  auto work = [=](CNode* n) {
    if (n->Pivot.y > 0)
      n->Pivot.Init(n->Pivot.x * bx, n->Pivot.y * by, n->Pivot.z * bz);
    else
      n->Pivot.Init(n->Pivot.x * ax, n->Pivot.y * ay, n->Pivot.z * az);
    return true;
  };
  Walk(this, start, work);
}

// Folds one pivot component into *v: `pick` chooses between the two.
template <typename Pick>
static void Fold(CTree* t, CNode* start, float* v, float CVector::*axis, Pick pick) {
  auto work = [v, axis, &pick](CNode* n) {
    *v = pick(*v, n->Pivot.*axis);
    return true;
  };
  Walk(t, start, work);
}

static float Largest(float a, float b) { return b > a ? b : a; }
static float Smallest(float a, float b) { return b < a ? b : a; }
static float LargestAbs(float a, float b) { return Largest(a, b < 0 ? -b : b); }

void CTree::GetScale_x(CNode* start, float* v) { Fold(this, start, v, &CVector::x, LargestAbs); }
void CTree::GetScale_y(CNode* start, float* v) { Fold(this, start, v, &CVector::y, LargestAbs); }
void CTree::GetScale_z(CNode* start, float* v) { Fold(this, start, v, &CVector::z, LargestAbs); }
void CTree::GetMin_x(CNode* start, float* v) { Fold(this, start, v, &CVector::x, Smallest); }
void CTree::GetMin_y(CNode* start, float* v) { Fold(this, start, v, &CVector::y, Smallest); }
void CTree::GetMin_z(CNode* start, float* v) { Fold(this, start, v, &CVector::z, Smallest); }
void CTree::GetMax_x(CNode* start, float* v) { Fold(this, start, v, &CVector::x, Largest); }
void CTree::GetMax_y(CNode* start, float* v) { Fold(this, start, v, &CVector::y, Largest); }
void CTree::GetMax_z(CNode* start, float* v) { Fold(this, start, v, &CVector::z, Largest); }

bool CTree::GrowMatrices(int count) {
  if (count < 0 || count > TREE_MAX_IDS) return false;
  if (count <= MatrixCount && Matrices && Reference) return true;
  const int n = count > MatrixCount ? count : MatrixCount;
  CMatrix* m = new CMatrix[n > 0 ? n : 1];
  CMatrix* r = new CMatrix[n > 0 ? n : 1];
  for (int k = 0; k < n; ++k) {
    m[k].Id();
    r[k].Id();
  }
  for (int k = 0; k < MatrixCount; ++k) {
    if (Matrices) m[k] = Matrices[k];
    if (Reference) r[k] = Reference[k];
  }
  delete[] Matrices;
  delete[] Reference;
  Matrices = m;
  Reference = r;
  MatrixCount = n;
  return true;
}

void DeleteTree(CTree* t) {
  if (!t) return;
  t->Free();
  t->FreeMatrices();
  delete t;
}

void CTree::FreeMatrices() {
  delete[] Matrices;
  delete[] Reference;
  Matrices = Reference = nullptr;
  MatrixCount = 0;
}

void CTree::MatrixPalette() {
  if (!Root) return;
  GrowMatrices(NbEntries());
  CMatrix id;
  id.Id();
  CalcMatrix(id, Root);
}

void CTree::Scale(float x, float y, float z) {
  if (Root) Scale(Root, x, y, z);
}

void CTree::Translate(float x, float y, float z) {
  if (Root) Translate(Root, x, y, z);
}

void CTree::ScaleY(float ax, float ay, float az, float bx, float by, float bz) {
  if (Root) ScaleY(Root, ax, ay, az, bx, by, bz);
}

void CTree::AddLengthBonesAfterNode(CNode* bone, float length) {
  if (!bone || bone->NbChilds != 1 || !bone->Childs[0]) return;
  CNode* child = bone->Childs[0];
  CVector d = child->Pivot - bone->Pivot;
  d.Normalise();
  ResetFlags();  // the walk starts below Root, which would not clear them
  Translate(child, d.x * length, d.y * length, d.z * length);
}

void CTree::Free() {
  if (!Root) return;
  // Gather first: deleting while walking would read freed bones.
  CNode** bones = new CNode*[TREE_MAX_IDS];
  const int count = Bones(bones);
  for (int id = 0; id < count; ++id) delete bones[id];
  delete[] bones;
  Root = nullptr;
}
