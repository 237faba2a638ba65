// Bone trees: the bone record CNode and the skeleton CTree that owns its bones,
// their walks, world matrices, key frames and stored records.
#pragma once

#include <stdio.h>  // Required for: FILE

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "foundation/vector.h"

enum {
  NODE_KEYS = 1024,
  NODE_CHILD_SLOTS = 256,
  NODE_MAX_CHILDS = 128,
  TREE_MAX_IDS = 4096,
  // Limits of the stored record: entries, children a bone, name block bytes.
  TREE_RECORD_MAX_ENTRIES = 192,
  TREE_RECORD_MAX_CHILDS = 16,
  TREE_RECORD_NAMES = 6144,
  TREE_RECORD_VERSION = 1006,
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
  // The child's Prev is left alone.
  int Add(CNode* child);
  int IndexNode(CNode* child);
  // The last child takes the removed one's slot; Prev is left alone.
  void Del(CNode* child);

  void SetId(int id) { Id = id; }
  void SetPivot(float x, float y, float z) { Pivot.Init(x, y, z); }
  void SetEuler(float x, float y, float z) { Euler.Init(x, y, z); }
  void SetScale(float x, float y, float z) { Scale.Init(x, y, z); }
  void SetTranslate(float x, float y, float z) { Translate.Init(x, y, z); }
  void SetQuaternion(const CQuaternion& q) { Quaternion = q; }
};

// Where a stored tree's bytes come from. read copies n bytes to dst and returns
// false when fewer are left; left (may be null) gives the bytes still there,
// so that a reader refuses a record longer than its input before allocating.
struct CTreeSource {
  void* ctx;
  bool (*read)(void* ctx, void* dst, long long n);
  long long (*left)(void* ctx);
};

// Where a stored tree's bytes go; write returns false when the bytes were not taken.
struct CTreeSink {
  void* ctx;
  bool (*write)(void* ctx, const void* src, long long n);
};

// A source over bytes in memory (offset advances as they are read).
struct CTreeMemory {
  const unsigned char* data;
  long long size;
  long long offset;
};
CTreeSource TreeSourceFromMemory(CTreeMemory* memory);

// A source reading a FILE from its current position (left: up to its end).
CTreeSource TreeSourceFromFile(FILE* f);
// A sink appending to a FILE.
CTreeSink TreeSinkToFile(FILE* f);

// Plain copies through a moving offset; the caller keeps them inside the buffer.
void memread(void* dst, int size, int count, const unsigned char* src, int* offset);
void memwrite(const void* src, int size, int count, unsigned char* dst, int* offset);

class CTree {
 public:
  CNode* Root;
  CMatrix* Matrices;   // one world matrix per id (new[])
  CMatrix* Reference;  // one reference matrix per id (new[])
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
  // Matrices held by each of Matrices and Reference (0 while they are null).
  int MatrixCount;
  // 0 or more: the tree's mapping is applied before drawing; 0xFFFFFF none.
  int Mapping = -1;
  // 1 when the bones are a scene's animated nodes; kept in memory only.
  int SceneMode = 0;

  CTree();

  void ResetFlags();

  // Walks from `start` (callers pass Root). Each visits an id at most once, and
  // skips any child that is Root itself. Only a walk from Root clears the
  // visited flags: call ResetFlags before walking from another bone.
  // count becomes at least every visited Id + 1 (callers start it at 0).
  void GetNbEntries(CNode* start, int* count);
  // out receives the first bone reached with that id; unchanged when none.
  void GetNodeById(CNode* start, CNode** out, int id);
  // out receives the last bone reached with that exact name; unchanged when none.
  void GetNodeByName(CNode* start, CNode** out, const char* name);
  // World matrices under `parent`, stored in Matrices for ids below MatrixCount.
  void CalcMatrix(const CMatrix& parent, CNode* start);
  void Apply(const CMatrix& m, CNode* start);
  // Pivots become their posed positions, rotations neutral (reads Matrices).
  void Fix(CNode* start);
  void Reset(CNode* start);
  void Scale(CNode* start, float x, float y, float z);
  void Translate(CNode* start, float x, float y, float z);
  void ScaleY(CNode* start, float ax, float ay, float az, float bx, float by, float bz);
  void GetScale_x(CNode* start, float* v);
  void GetScale_y(CNode* start, float* v);
  void GetScale_z(CNode* start, float* v);
  void GetMin_x(CNode* start, float* v);
  void GetMin_y(CNode* start, float* v);
  void GetMin_z(CNode* start, float* v);
  void GetMax_x(CNode* start, float* v);
  void GetMax_y(CNode* start, float* v);
  void GetMax_z(CNode* start, float* v);

  // The entry count (highest Id + 1), 0 for an empty tree.
  int NbEntries();
  // table[id] = the bone of each id below the returned entry count, null for
  // ids without one; table holds TREE_MAX_IDS pointers. One walk.
  int Bones(CNode** table);
  // Makes Matrices and Reference hold at least `count` matrices, keeping what
  // they held; new ones are identity. False when count is outside 0..4096.
  bool GrowMatrices(int count);
  // Deletes both matrix arrays.
  void FreeMatrices();

  // World matrices of the whole tree from identity (grows the arrays to the
  // entry count first). The root forms below start at Root; all of them do
  // nothing on an empty tree.
  void MatrixPalette();
  void Scale(float x, float y, float z);
  void Translate(float x, float y, float z);
  void ScaleY(float ax, float ay, float az, float bx, float by, float bz);
  // With exactly one child: moves the child's subtree `length` further along
  // the bone's direction.
  void AddLengthBonesAfterNode(CNode* bone, float length);
  // Deletes every bone of an id below the entry count and forgets Root; the
  // matrix arrays stay.
  void Free();

  // Key frames: every bone, by id. Key numbers outside 0..1023 change no bone.
  void StoreKey(int k);
  void ReadKey(int k);
  // Key k and the current rotation and translation become neutral; the
  // current scale stays.
  void CleanKey(int k);
  void BackupKey();
  void RestoreKey();
  void ResetAlteration();
  // Pose between keys k1 and k2 at t; records its arguments even when empty.
  void InterpolateKeys(int k1, int k2, float t);
  // Blend at w of two interpolations (a1, a2 at t1) and (b1, b2 at t2).
  void InterpolateKeysTwoAnim(int a1, int a2, float t1, int b1, int b2, float t2, float w);
  // KeyCenter k = the longest key translation k among the bones (lowest id on ties).
  void Centers();

  // Stored records. 1 when the tree can be written: at most 192 entries and
  // no bone with more than 16 children (an empty tree can).
  int ValidQel();
  // Bytes of the current record of this tree (N x 53448 + 6176).
  long long StoreSize();
  // Writes the current record; 1 when written, 0 when the tree cannot be
  // (fails ValidQel, an id below the entry count without a bone) or the sink
  // refused bytes. Names that would overflow the name block are shortened.
  int Save(CTreeSink* sink);
  int Save(FILE* f);
  // Writes the current record into buffer (StoreSize() bytes of room) and
  // returns its length; 0 when the tree cannot be written.
  long long Store(unsigned char* buffer);
  // Reads a record of version 1001 to 1006 (0: the oldest scene layout, read
  // as 1003) into this new, empty tree. 1 when the stored Applied is 1, 0 for
  // other values, -1 when the record is short or damaged (more than 192
  // entries, more than 16 children, links naming no bone or not making one
  // tree, names overflowing their block, an unknown version); on -1 the tree
  // is left empty and owns nothing.
  int Load(CTreeSource* source, int version);
  // Builds the tree from a current record in memory: Load without the current
  // translations and scales, and bone 0 as Root. Same results.
  int Read(const unsigned char* buffer, long long size, int version);
  // Renumbers ids densely in their order; map[old] = new for each old id with a
  // bone (room for the entry count). 1 when renumbered, 0 when already dense.
  int Sanitize(int* map);

  // Rotations in one form, every bone and key (rotations.cpp): Euler angles
  // alone, or quaternions alone (quaternion x the Euler angles' quaternion).
  void Fix2Eulers();
  void Fix2Quats();
  // The current pose (world matrices from MatrixPalette) becomes the rest
  // pose: pivots move where the pose put them, rest rotations turn neutral and
  // each key keeps its rotation relative to that pose, in Euler angles.
  void FixThePose();

  // The 17-bone templates on a new, empty tree (templates.cpp).
  void Biped();
  void Quadriped();
};

// A tree made with new freed with its bones and matrices; nothing for null.
void DeleteTree(CTree* t);
