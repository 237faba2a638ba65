// Bone and bone-tree records, their walks by id and the tree's release.
#include "modelling/bonetree.h"

#include <stdio.h>
#include <string.h>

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
  n->Prop = -1;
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

void CTree::GetNbEntries(CNode* start, int* count) {
  if (!Enter(this, start)) return;
  if (start->Id + 1 > *count) *count = start->Id + 1;
  int n = start->NbChilds < NODE_CHILD_SLOTS ? start->NbChilds : NODE_CHILD_SLOTS;
  for (int k = 0; k < n; ++k)
    if (start->Childs[k] != Root) GetNbEntries(start->Childs[k], count);
}

void CTree::GetNodeById(CNode* start, CNode** out, int id) {
  if (!Enter(this, start)) return;
  if (start->Id == id) {
    *out = start;
    return;
  }
  int n = start->NbChilds < NODE_CHILD_SLOTS ? start->NbChilds : NODE_CHILD_SLOTS;
  for (int k = 0; k < n; ++k)
    if (start->Childs[k] != Root) GetNodeById(start->Childs[k], out, id);
}

void CTree::Free() {
  if (!Root) return;
  int count = 0;
  GetNbEntries(Root, &count);
  // Gather first: deleting while walking would read freed bones.
  CNode** bones = new CNode*[count > 0 ? count : 1];
  for (int id = 0; id < count; ++id) {
    bones[id] = nullptr;
    GetNodeById(Root, &bones[id], id);
  }
  for (int id = 0; id < count; ++id) delete bones[id];
  delete[] bones;
  Root = nullptr;
}
