// Programmatic animation of a bone tree: name conversion, the walk request,
// random poses and the sine writers.
#include "modelling/bones/programmed.h"

#include <math.h>    // Required for: sinf()
#include <stdlib.h>  // Required for: rand()
#include <string.h>  // Required for: strcpy(), memcpy()

#include <vector>

#include "foundation/text.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/walk.h"

namespace {

const float kProgrammedPi = 3.1415927f;
const int kProgrammedChainMax = 1024;

struct ProgrammedRule {
  const char* a;
  const char* b;    // second word that may match instead of a (null: none)
  const char* all;  // a word that must also be present (null: none)
  const char* none; // a word that must be absent (null: none)
  const char* left;
  const char* right;
};

// Sided rows, tried top to bottom.
const ProgrammedRule kProgrammedSided[] = {
    {"hip", "thigh", nullptr, nullptr, "L_hip", "R_hip"},
    {"hand", nullptr, nullptr, nullptr, "L_hand", "R_hand"},
    {"foot", "heel", nullptr, nullptr, "L_foot", "R_foot"},
    {"knee", "calf", nullptr, nullptr, "L_knee", "R_knee"},
    {"elbow", nullptr, nullptr, nullptr, "L_elbow", "R_elbow"},
    {"leg", nullptr, "up", nullptr, "L_hip", "R_hip"},
    {"leg", nullptr, nullptr, "up", "L_knee", "R_knee"},
    {"shin", nullptr, nullptr, nullptr, "L_knee", "R_knee"},
    {"arm", nullptr, "fore", nullptr, "L_elbow", "R_elbow"},
    {"arm", nullptr, nullptr, "fore", "L_shoulder", "R_shoulder"},
};

// Middle rows (side 0, no more than one child).
const ProgrammedRule kProgrammedMiddle[] = {
    {"hip", nullptr, nullptr, nullptr, "basin", "basin"},
    {"head", nullptr, nullptr, nullptr, "head", "head"},
    {"back", "lower", nullptr, nullptr, "abdomen", "abdomen"},
    {"neck", nullptr, nullptr, nullptr, "neck", "neck"},
};

bool ProgrammedRuleMatches(const ProgrammedRule& r, const char* s) {
  if (!str_match(s, r.a) && !(r.b && str_match(s, r.b))) return false;
  if (r.all && !str_match(s, r.all)) return false;
  if (r.none && str_match(s, r.none)) return false;
  return true;
}

float* ProgrammedAxis(CVector& v, int axis) { return axis == 0 ? &v.x : axis == 1 ? &v.y : &v.z; }

}  // namespace

const char* ProgrammedMessage(int result) {
  switch (result) {
    case PROGRAMMED_NO_TREE_ANIM: return "You must select a *Tree* to render the animation pose.";
    case PROGRAMMED_NO_TREE_POSE: return "You must select a *Tree* to render the pose.";
    case PROGRAMMED_NO_BASE: return "You must select a base pivot.";
    default: return nullptr;
  }
}

int BoneNameSide(const char* s) {
  int side = 0;
  if (str_match(s, "left")) side = 1;
  if (str_match(s, "right")) side = 2;
  if (str_match(s, "l_")) side = 1;
  if (str_match(s, "r_")) side = 2;
  return side;
}

const char* ConvertedBoneName(const char* s, int nbChilds) {
  if (!s) return nullptr;
  const int side = BoneNameSide(s);
  if (side == 0) {
    if (nbChilds >= 3) return (str_match(s, "spine") || str_match(s, "chest")) ? "torso" : nullptr;
    if (nbChilds == 2) return (str_match(s, "hip") || str_match(s, "spine")) ? "basin" : nullptr;
    for (const ProgrammedRule& r : kProgrammedMiddle)
      if (ProgrammedRuleMatches(r, s)) return r.left;
    return nullptr;
  }
  for (const ProgrammedRule& r : kProgrammedSided)
    if (ProgrammedRuleMatches(r, s)) return side == 1 ? r.left : r.right;
  return nullptr;
}

int ConvertBonesTreeNames(CTree* tree) {
  if (!tree || !tree->Root) return 0;
  std::vector<CNode*> bones(TREE_MAX_IDS);
  const int count = tree->Bones(bones.data());
  int renamed = 0;
  for (int id = 0; id < count; ++id) {
    CNode* b = bones[id];
    if (!b) continue;
    // Lower-case within the name's 128 bytes; a copy keeps the matching
    // inside them even when the name has no terminating zero.
    char lowered[sizeof b->Name + 1];
    memcpy(lowered, b->Name, sizeof b->Name);
    lowered[sizeof b->Name] = 0;
    for (size_t k = 0; k < sizeof b->Name && lowered[k]; ++k)
      if (lowered[k] >= 'A' && lowered[k] <= 'Z') lowered[k] = (char)(lowered[k] - 'A' + 'a');
    memcpy(b->Name, lowered, sizeof b->Name);
    const char* name = ConvertedBoneName(lowered, b->NbChilds);
    if (!name) continue;
    strcpy(b->Name, name);
    ++renamed;
  }
  return renamed;
}

int WalkModeOfCommand(int value) {
  switch (value) {
    case 19969: return 0;
    case 19970: return 3;
    case 19971: return 4;
    case 20225: return 1;
    case 20226: return 2;
    default: return -1;
  }
}

int WalkRunJumpRequest(CTree* tree, int value, int* mode) {
  const int m = WalkModeOfCommand(value);
  if (m < 0) return PROGRAMMED_IGNORED;
  if (!tree || !tree->Root) return PROGRAMMED_NO_TREE_ANIM;
  if (mode) *mode = m;
  return PROGRAMMED_DONE;
}

int WalkRunJumpApply(CTree* tree, int mode, int key, int n, int elbowL, int elbowR, float steplen, float bassin,
                     float gap, int kneeL, int kneeR) {
  if (!tree || !tree->Root) return 0;
  return DoFrameWalkRunJump(tree, mode, key, n, elbowL, elbowR, steplen, bassin, gap, kneeL, kneeR);
}

int PoseRandomAmplitude(int value) {
  switch (value) {
    case 35329: return 25;
    case 35330: return 35;
    case 35331: return 50;
    default: return 0;
  }
}

int PoseRandom(CTree* tree, int value, int selectedPivot) {
  const int a = PoseRandomAmplitude(value);
  if (a <= 0) return PROGRAMMED_IGNORED;
  if (!tree || !tree->Root) return PROGRAMMED_NO_TREE_POSE;
  if (selectedPivot < 0) return PROGRAMMED_IGNORED;
  std::vector<CNode*> bones(TREE_MAX_IDS);
  const int count = tree->Bones(bones.data());
  if (selectedPivot >= count || !bones[selectedPivot]) return PROGRAMMED_IGNORED;
  for (int id = selectedPivot; id < count; ++id) {
    CNode* b = bones[id];
    if (!b) continue;
    const int x = rand() % (2 * a) - a;
    const int y = rand() % (2 * a) - a;
    const int z = rand() % (2 * a) - a;
    b->Euler.Init((float)x, (float)y, (float)z);
  }
  return PROGRAMMED_DONE;
}

bool SinusoidFamilyOfCommand(int value, int* family, int* axis) {
  static const int kBases[5] = {26113, 26369, 26881, 27137, 27649};
  for (int f = 0; f < 5; ++f)
    if (value >= kBases[f] && value <= kBases[f] + 2) {
      if (family) *family = f;
      if (axis) *axis = value - kBases[f];
      return true;
    }
  return false;
}

int SinusoidKeys(CTree* tree, int value, int selectedPivot, int key, float ang, int frms, int x10) {
  int family = 0, axis = 0;
  if (!SinusoidFamilyOfCommand(value, &family, &axis) || selectedPivot < 0) return PROGRAMMED_IGNORED;
  CNode* base = nullptr;
  if (tree && tree->Root) tree->GetNodeById(tree->Root, &base, selectedPivot);
  if (!base) return PROGRAMMED_NO_BASE;

  CNode* chain[kProgrammedChainMax];
  int m = 0;
  for (CNode* b = base; b && m < kProgrammedChainMax; b = b->NbChilds > 0 ? b->Childs[0] : nullptr) chain[m++] = b;
  if (frms <= 0) return PROGRAMMED_DONE;

  // Offsets j whose slot K + j lies in 0..1023, within the family's length.
  const long long length = (family == 2 || family == 3) ? (long long)m * frms : frms;
  const long long first = key < 0 ? -(long long)key : 0;
  const long long last = (long long)NODE_KEYS - key < length ? (long long)NODE_KEYS - key : length;
  const float fm = (float)m;
  // A one-bone chain has no lower half: its Wing divisor is 1.
  const float wing = (float)(m / 2 > 0 ? m / 2 : 1);
  const float period = (float)m * (float)frms;

  for (long long j = first; j < last; ++j) {
    const int slot = (int)(key + j);
    const float fj = (float)j;
    if (family == 4) {
      *ProgrammedAxis(base->KeyTranslate[slot], axis) =
          ((float)x10 * 0.1f) * sinf(2.0f * kProgrammedPi * fj / (float)frms);
      continue;
    }
    const float s = sinf(2.0f * kProgrammedPi * fj / (float)frms);
    for (int i = 0; i < m; ++i) {
      float v;
      switch (family) {
        case 0: v = (float)(i + 1) * ang * s / fm; break;
        case 1: v = (float)(m - i) * ang * s / wing; break;
        case 2: v = (float)(i + 1) * ang * sinf((float)i * fj * kProgrammedPi / period) / fm; break;
        default: v = (float)(i + 1) * ang * sinf((float)(m - i) * fj * kProgrammedPi / period) / fm; break;
      }
      *ProgrammedAxis(chain[i]->KeyEuler[slot], axis) = v;
    }
  }
  return PROGRAMMED_DONE;
}
