// Bone rotations: Euler angles from a rotation pair or a matrix pair, the
// tree-wide conversions to Euler angles alone or quaternions alone, and the
// pose fixing that makes the current pose the rest pose.
#include "modelling/bones/rotations.h"

#include "modelling/bones/bonetree.h"

void CNVEulers(const CVector& e, const CQuaternion& q, CVector* out) {
  if (!out) return;
  CMatrix m;
  m.Id();
  m.RotationDegre(e);
  m.Mq(q);
  m.EulersDegrees(&out->x, &out->y, &out->z);
}

void CNVEulers2(const CMatrix& m, const CMatrix& reference, CVector* out) {
  if (!out) return;
  const CMatrix relative = reference.Inverse4x4() * m;
  relative.EulersDegrees(&out->x, &out->y, &out->z);
}


// The bones by id (null where an id has none); the caller deletes the table.
static CNode** RotationsBoneTable(CTree* t, int* count) {
  CNode** table = new CNode*[TREE_MAX_IDS];
  *count = t->Bones(table);
  return table;
}

static void RotationsToEulers(CVector* e, CQuaternion* q) {
  CVector out;
  CNVEulers(*e, *q, &out);
  *e = out;
  q->Id();
}

static void RotationsToQuats(CVector* e, CQuaternion* q) {
  CQuaternion qe;
  qe.Id();
  qe.SetEuler(e->x, e->y, e->z);
  *q = HamiltonProduct(*q, qe);
  q->Normalise();
  e->Init(0, 0, 0);
}

void CTree::Fix2Eulers() {
  int count = 0;
  CNode** bones = RotationsBoneTable(this, &count);
  for (int id = 0; id < count; ++id) {
    CNode* n = bones[id];
    if (!n) continue;
    RotationsToEulers(&n->Euler, &n->Quaternion);
    for (int k = 0; k < NODE_KEYS; ++k) RotationsToEulers(&n->KeyEuler[k], &n->KeyQuaternion[k]);
  }
  delete[] bones;
}

void CTree::Fix2Quats() {
  int count = 0;
  CNode** bones = RotationsBoneTable(this, &count);
  for (int id = 0; id < count; ++id) {
    CNode* n = bones[id];
    if (!n) continue;
    RotationsToQuats(&n->Euler, &n->Quaternion);
    for (int k = 0; k < NODE_KEYS; ++k) RotationsToQuats(&n->KeyEuler[k], &n->KeyQuaternion[k]);
  }
  delete[] bones;
}

static CMatrix RotationsMatrix(const CVector& e, const CQuaternion& q) {
  CMatrix m;
  m.Id();
  m.RotationDegre(e);
  m.Mq(q);
  return m;
}

void CTree::FixThePose() {
  int count = 0;
  CNode** bones = RotationsBoneTable(this, &count);
  // The remembered pose: each bone's world matrix and the inverse of its rest
  // rotation, sized to the tree (any entry count).
  CMatrix* posed = new CMatrix[count > 0 ? count : 1];
  CMatrix* restInverse = new CMatrix[count > 0 ? count : 1];
  for (int id = 0; id < count; ++id) {
    posed[id].Id();
    if (Matrices && id < MatrixCount) posed[id] = Matrices[id];
    if (bones[id]) restInverse[id] = RotationsMatrix(bones[id]->Euler, bones[id]->Quaternion).Inverse4x4();
  }
  for (int k = 0; k < NODE_KEYS; ++k) {
    ReadKey(k);
    for (int id = 0; id < count; ++id) {
      CNode* n = bones[id];
      if (!n) continue;
      const CMatrix relative = restInverse[id] * RotationsMatrix(n->KeyEuler[k], n->KeyQuaternion[k]);
      relative.EulersDegrees(&n->KeyEuler[k].x, &n->KeyEuler[k].y, &n->KeyEuler[k].z);
      n->KeyQuaternion[k].Id();
    }
  }
  for (int id = 0; id < count; ++id) {
    CNode* n = bones[id];
    if (!n) continue;
    n->Pivot = n->Pivot * posed[id];
    n->Euler.Init(0, 0, 0);
    n->Quaternion.Id();
  }
  delete[] restInverse;
  delete[] posed;
  delete[] bones;
}
