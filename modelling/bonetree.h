// Bone trees: the bone record CNode and the skeleton CTree that owns its bones.
#pragma once

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "foundation/vector.h"

enum {
  NODE_KEYS = 1024,
  NODE_CHILD_SLOTS = 256,
  NODE_MAX_CHILDS = 128,
  TREE_MAX_IDS = 4096,
};

class CNode {
 public:
  int Id;
  CVector Pivot;
  CQuaternion Quaternion;
  CVector Euler;
  CVector Scale;
  CVector Translate;
  CVector AlterationAmplitude;
  CVector Alteration;
  CQuaternion BackupQuaternion;
  CVector BackupEuler;
  CVector BackupScale;
  CVector BackupTranslate;
  char Name[128];
  unsigned char Mark;
  CQuaternion KeyQuaternion[NODE_KEYS];
  CVector KeyEuler[NODE_KEYS];
  CVector KeyTranslate[NODE_KEYS];
  CVector KeyScale[NODE_KEYS];
  CMatrix ImportMatrix[4];
  CNode* Prev;
  CNode* Childs[NODE_CHILD_SLOTS];
  unsigned char ApproxCube[32];
  CVector PosedPivot;
  int NbChilds;
  int Tag;
  int Prop;
  unsigned char ImportScratch[24];
  int Flag;
  int AlterationPeriod;
  // Bounding volume of the bone, filled by the scene's segment tools.
  float ApproxLength;
  float ApproxRadius[4];
  CVector ApproxAxis;

  CNode();
  CNode(CNode* parent, int id);

  // 1 when appended; 0 when already a child or 128 children are in use.
  int Add(CNode* child);
  int IndexNode(CNode* child);
  void Del(CNode* child);
};

class CTree {
 public:
  CNode* Root;
  CMatrix* Matrices;   // one world matrix per id
  CMatrix* Reference;  // one reference matrix per id
  CVector Position;
  CVector Rotation;
  int Applied;
  int FirstProp;
  int LastKeyA, LastKeyB;
  float LastT;
  int LastKeyC, LastKeyD;
  float LastBlend;
  float LastT2;
  unsigned char LastTwoAnims;
  float LastSpare;
  int NbEntriesCache;
  int Visited[TREE_MAX_IDS];
  CVector KeyCenter[NODE_KEYS];

  CTree();

  void ResetFlags();
  // count becomes at least every visited Id + 1 (callers start it at 0).
  void GetNbEntries(CNode* start, int* count);
  // out receives the first bone reached with that id; unchanged when none.
  void GetNodeById(CNode* start, CNode** out, int id);
  // Deletes every bone of an id below the entry count and forgets Root; the
  // matrix arrays stay.
  void Free();
};
