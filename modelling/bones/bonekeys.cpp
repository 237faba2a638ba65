// Key frames of a bone tree: storing, reading and clearing keys, the saved
// pose, interpolation between keys and blends of two animations, the
// procedural oscillation and the per-key centre track.
#include <math.h>  // Required for: sinf(), truncf()

#include "modelling/bones/bonetree.h"

static bool KeyInRange(int k) { return k >= 0 && k < NODE_KEYS; }

// Calls work(bone) for each id below the entry count that has a bone, in id
// order; one walk gathers them (no allocation: the table is on the stack).
template <typename Work>
static void EachBone(CTree* t, Work work) {
  if (!t->Root) return;
  CNode* table[TREE_MAX_IDS];
  const int count = t->Bones(table);
  for (int id = 0; id < count; ++id)
    if (table[id]) work(table[id]);
}

// (b - a) x t + a, per component; t = 1 gives b exactly.
static float Lerp(float a, float b, float t) { return t == 1.0f ? b : (b - a) * t + a; }

static CVector Lerp(const CVector& a, const CVector& b, float t) {
  return CVector{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

// Fraction of x in [0, 1) above 0, in (0, 1] otherwise (mod1 of 0 is 1).
static float mod1(float x) { return x > 0 ? x - truncf(x) : x + 1 - truncf(x); }

static void Oscillate(CNode* n, float position) {
  const float period = (float)(n->AlterationPeriod >= 1 ? n->AlterationPeriod : 1);
  const float s = sinf(3.1415927f * mod1(position / period));
  n->Alteration = n->AlterationAmplitude * s;
}

void CTree::StoreKey(int k) {
  if (!KeyInRange(k)) return;
  EachBone(this, [k](CNode* n) {
    n->KeyEuler[k] = n->Euler;
    n->KeyScale[k] = n->Scale;
    n->KeyTranslate[k] = n->Translate;
    n->KeyQuaternion[k] = n->Quaternion;
  });
}

void CTree::ReadKey(int k) {
  if (!KeyInRange(k)) return;
  EachBone(this, [k](CNode* n) {
    n->Euler = n->KeyEuler[k];
    n->Scale = n->KeyScale[k];
    n->Translate = n->KeyTranslate[k];
    n->Quaternion = n->KeyQuaternion[k];
  });
}

void CTree::CleanKey(int k) {
  if (!KeyInRange(k)) return;
  EachBone(this, [k](CNode* n) {
    n->KeyEuler[k].Init(0, 0, 0);
    n->KeyTranslate[k].Init(0, 0, 0);
    n->KeyScale[k].Init(1, 1, 1);
    n->KeyQuaternion[k].Id();
    n->Euler.Init(0, 0, 0);
    n->Translate.Init(0, 0, 0);
    n->Quaternion.Id();
  });
}

void CTree::BackupKey() {
  EachBone(this, [](CNode* n) {
    n->BackupEuler = n->Euler;
    n->BackupScale = n->Scale;
    n->BackupTranslate = n->Translate;
    n->BackupQuaternion = n->Quaternion;
  });
}

void CTree::RestoreKey() {
  EachBone(this, [](CNode* n) {
    n->Euler = n->BackupEuler;
    n->Scale = n->BackupScale;
    n->Translate = n->BackupTranslate;
    n->Quaternion = n->BackupQuaternion;
  });
}

void CTree::ResetAlteration() {
  EachBone(this, [](CNode* n) {
    n->Alteration.Init(0, 0, 0);
    n->AlterationAmplitude.Init(0, 0, 0);
    n->AlterationPeriod = 1;
  });
}

void CTree::InterpolateKeys(int k1, int k2, float t) {
  if (KeyInRange(k1) && KeyInRange(k2)) {
    const float position = (float)k1 + t;
    EachBone(this, [=](CNode* n) {
      n->Euler = Lerp(n->KeyEuler[k1], n->KeyEuler[k2], t);
      n->Translate = Lerp(n->KeyTranslate[k1], n->KeyTranslate[k2], t);
      n->Scale = Lerp(n->KeyScale[k1], n->KeyScale[k2], t);
      n->Quaternion.Slerp(&n->KeyQuaternion[k1], &n->KeyQuaternion[k2], t);
      Oscillate(n, position);
    });
  }
  LastKeyA = k1;
  LastKeyB = k2;
  LastT = t;
  LastTwoAnims = 0;
}

void CTree::InterpolateKeysTwoAnim(int a1, int a2, float t1, int b1, int b2, float t2, float w) {
  if (KeyInRange(a1) && KeyInRange(a2) && KeyInRange(b1) && KeyInRange(b2)) {
    const float position = (float)a1 + t1;
    EachBone(this, [=](CNode* n) {
      n->Euler = Lerp(Lerp(n->KeyEuler[a1], n->KeyEuler[a2], t1), Lerp(n->KeyEuler[b1], n->KeyEuler[b2], t2), w);
      n->Translate = Lerp(Lerp(n->KeyTranslate[a1], n->KeyTranslate[a2], t1),
                          Lerp(n->KeyTranslate[b1], n->KeyTranslate[b2], t2), w);
      n->Scale = Lerp(Lerp(n->KeyScale[a1], n->KeyScale[a2], t1), Lerp(n->KeyScale[b1], n->KeyScale[b2], t2), w);
      CQuaternion qa, qb;
      qa.Slerp(&n->KeyQuaternion[a1], &n->KeyQuaternion[a2], t1);
      qb.Slerp(&n->KeyQuaternion[b1], &n->KeyQuaternion[b2], t2);
      n->Quaternion.Slerp(&qa, &qb, w);
      Oscillate(n, position);
    });
  }
  LastKeyA = a1;
  LastKeyB = a2;
  LastT = t1;
  LastKeyC = b1;
  LastKeyD = b2;
  LastT2 = t2;
  LastBlend = w;
  LastTwoAnims = 1;
}

void CTree::Centers() {
  for (int k = 0; k < NODE_KEYS; ++k) KeyCenter[k].Init(0, 0, 0);
  if (!Root) return;
  float best[NODE_KEYS];
  for (int k = 0; k < NODE_KEYS; ++k) best[k] = 0;
  EachBone(this, [this, &best](CNode* n) {
    for (int k = 0; k < NODE_KEYS; ++k) {
      const CVector& v = n->KeyTranslate[k];
      const float d = v.x * v.x + v.y * v.y + v.z * v.z;
      if (d > best[k]) {
        best[k] = d;
        KeyCenter[k] = v;
      }
    }
  });
}
