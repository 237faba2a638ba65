// Automatic bone naming: basin and torso from the branching bones, then neck,
// head, arms and legs by their side of the basin, and the basin as root.
#include "modelling/bones/bonenaming.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/nodedelete.h"  // Required for: CountNextNode, DistanceNextNode

namespace {

const float kBoneNamingSmall = 0.01f;  // SMALLF3

const char* const kBoneNamingTexts[3] = {
    "Can not find 'torso', check Tree Object RXYZ and Apply.",
    "Can not find 'basin', check Tree Object RXYZ and Apply.",
    "'Basin' node has been replaced as 'root'.",
};

// Children in use: NbChilds kept inside the slots.
int BoneNamingChilds(const CNode* n) {
  if (!n || n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

// The only child, or null.
CNode* BoneNamingOnly(const CNode* n) { return BoneNamingChilds(n) == 1 ? n->Childs[0] : nullptr; }

bool BoneNamingIs(const CNode* n, const char* name) { return strncmp(n->Name, name, sizeof n->Name) == 0; }

void BoneNamingSet(CNode* n, const char* prefix, const char* name) {
  if (n) snprintf(n->Name, sizeof n->Name, "%s%s", prefix, name);
}

// Names a run of single-child bones from c: a run of 2 shoulder, elbow, hand;
// longer ones clavicle, shoulder, elbow, hand on the first four bones.
void BoneNamingArm(CNode* c, int run, const char* side) {
  static const char* const arm[4] = {"clavicle", "shoulder", "elbow", "hand"};
  int k = run >= 3 ? 0 : 1;
  for (CNode* b = c; b && k < 4; b = BoneNamingOnly(b), ++k) BoneNamingSet(b, side, arm[k]);
}

// Named "abdomen" when it exists, is not the root and is neither basin nor torso.
void BoneNamingAbdomen(CTree* tree, CNode* parent) {
  if (parent && parent != tree->Root && !BoneNamingIs(parent, "basin") && !BoneNamingIs(parent, "torso"))
    BoneNamingSet(parent, "", "abdomen");
}

int BoneNamingIndex(const CNode* parent, const CNode* child) {
  for (int k = 0; k < BoneNamingChilds(parent); ++k)
    if (parent->Childs[k] == child) return k;
  return -1;
}

// Makes the basin b, a child of r, the parent of r; false and no change when
// b has no room left for r or already holds it.
bool BoneNamingReroot(CObject3D* obj, CTree* tree, CNode* r, CNode* b) {
  const int at = BoneNamingIndex(r, b);
  if (at < 0 || BoneNamingChilds(b) >= NODE_MAX_CHILDS || BoneNamingIndex(b, r) >= 0) return false;
  const bool wasRoot = r == tree->Root;
  const int n = BoneNamingChilds(r);
  for (int k = at; k + 1 < n; ++k) r->Childs[k] = r->Childs[k + 1];
  r->Childs[n - 1] = nullptr;
  r->NbChilds = n - 1;
  b->NbChilds = BoneNamingChilds(b);
  b->Childs[b->NbChilds++] = r;
  r->Prev = b;
  b->Prev = nullptr;
  const int ri = r->Id, bi = b->Id;
  r->Id = bi;
  b->Id = ri;
  if (obj && obj->Vertices && ri >= 0 && ri <= 65535 && bi >= 0 && bi <= 65535) {
    const unsigned short a16 = static_cast<unsigned short>(ri), b16 = static_cast<unsigned short>(bi);
    for (int i = 0; i < obj->nVertices; ++i)
      for (int s = 0; s < 2; ++s) {
        const unsigned short v = BoneIndex(obj->Vertices[i], s);
        if (v == a16) SetBoneIndex(obj->Vertices[i], s, b16);
        else if (v == b16) SetBoneIndex(obj->Vertices[i], s, a16);
      }
  }
  if (obj) obj->Modified = 1;
  tree->Applied = 1;
  if (wasRoot) tree->Root = b;
  else tree->Root->Childs[0] = b;
  return true;
}

}  // namespace

int BoneNamingMessages(int code, const char* texts[3]) {
  int n = 0;
  for (int k = 0; k < 3; ++k)
    if (code & (1 << k)) texts[n++] = kBoneNamingTexts[k];
  return n;
}

void ResetNodeNames(CTree* tree) {
  if (!tree || !tree->Root) return;
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int count = tree->Bones(table.data());
  for (int i = 0; i < count; ++i)
    if (table[i]) snprintf(table[i]->Name, sizeof table[i]->Name, "node%d", table[i]->Id);
}

int BipedNodeNames(CObject3D* obj, CTree* tree, int mirrored) {
  if (!tree || !tree->Root) return 0;
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int count = tree->Bones(table.data());

  float ymin = 100000, ymax = -100000;
  if (obj && obj->Vertices)
    for (int i = 0; i < obj->nVertices; ++i) {
      const float y = obj->Vertices[i].Stok.y;
      if (y < ymin) ymin = y;
      if (y > ymax) ymax = y;
    }
  const float yT = ymin + 1.02f * (ymax - ymin);
  const float yL = (ymin + ymin + ymax) * 0.33333334f;

  std::vector<CNode*> candidates;
  float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  bool spanned = false;
  for (int i = 0; i < count; ++i) {
    CNode* n = table[i];
    if (!n || !(n->Pivot.y < yT)) continue;
    if (BoneNamingChilds(n) >= 2) candidates.push_back(n);
    if (!n->Prev || BoneNamingChilds(n->Prev) < 2) continue;
    const CVector& p = n->Pivot;
    if (!spanned) x0 = x1 = p.x, z0 = z1 = p.z, spanned = true;
    x0 = fminf(x0, p.x), x1 = fmaxf(x1, p.x), z0 = fminf(z0, p.z), z1 = fmaxf(z1, p.z);
  }
  const bool wideZ = x1 - x0 < z1 - z0;
  CMatrix A;
  A.Id();
  if (wideZ) A.RotationDegre(0, 90, 0);
  if (candidates.empty()) return BONE_NAMING_NO_TORSO | BONE_NAMING_NO_BASIN;

  // Basin from the lower bones, torso from the upper ones, by chain length.
  std::vector<float> reach(candidates.size(), -1.0f);  // -1: passed over
  CNode *basin = nullptr, *torso = nullptr;
  float basinD = 0, torsoD = 0;
  for (size_t k = 0; k < candidates.size(); ++k) {
    CNode* c = candidates[k];
    float spread = 0;
    for (int j = 0; j < BoneNamingChilds(c); ++j) {
      const CNode* ch = c->Childs[j];
      if (!ch) continue;
      spread = fmaxf(spread, fabsf(wideZ ? c->Pivot.z - ch->Pivot.z : c->Pivot.x - ch->Pivot.x));
    }
    if (spread <= kBoneNamingSmall) continue;
    const float d = DistanceNextNode(c);
    reach[k] = d;
    if (c->Pivot.y >= yL) {
      if (!basin || d > basinD) basin = c, basinD = d;
    } else if (!torso || d > torsoD) {
      torso = c, torsoD = d;
    }
  }
  if (!torso && basin)
    for (size_t k = 0; k < candidates.size(); ++k)
      if (reach[k] >= 0 && candidates[k]->Pivot.y < basin->Pivot.y && (!torso || reach[k] > torsoD))
        torso = candidates[k], torsoD = reach[k];
  const int missing = (torso ? 0 : BONE_NAMING_NO_TORSO) | (basin ? 0 : BONE_NAMING_NO_BASIN);
  if (missing) return missing;

  const char* positive = mirrored ? "R_" : "L_";
  const char* negative = mirrored ? "L_" : "R_";
  const float L0 = wideZ ? basin->Pivot.z : basin->Pivot.x;
  auto offset = [&](const CNode* n) { return (n->Pivot * A).x - L0; };
  BoneNamingSet(basin, "", "basin");
  float W = 0;
  for (int i = 0; i < count; ++i) {
    const CNode* n = table[i];
    if (n && n->Prev && n->Pivot.y > basin->Pivot.y) W = fmaxf(W, fmaxf(fabsf(n->Pivot.x), fabsf(n->Pivot.z)));
  }
  BoneNamingSet(torso, "", "torso");

  // Upper body: neck and head near the middle, arms on both sides.
  const float thr = 0.125f * W;
  bool arm = false;
  if (BoneNamingChilds(torso) >= 2) {
    BoneNamingAbdomen(tree, torso->Prev);
    const float ty = (torso->Pivot * A).y;
    for (int j = 0; j < BoneNamingChilds(torso); ++j) {
      CNode* c = torso->Childs[j];
      if (!c || !((c->Pivot * A).y < ty)) continue;
      const float s = offset(c);
      if (fabsf(s) < 0.25f * W) {
        if (BoneNamingIs(c, "basin")) continue;
        if (BoneNamingChilds(c) > 0) {
          BoneNamingSet(c, "", "neck");
          BoneNamingSet(c->Childs[0], "", "head");
        } else {
          BoneNamingSet(c, "", "head");
        }
      } else if (s > thr && BoneNamingOnly(c)) {
        const int run = CountNextNode(c);
        if (run >= 2) BoneNamingArm(c, run, positive), arm = true;
      } else if (s < -thr) {
        const int run = CountNextNode(c);
        if (run == 2 || run == 3) BoneNamingArm(c, run, negative), arm = true;
      }
    }
  }

  // No arm off the torso: any side chain of the upper half, then clavicles.
  if (!arm) {
    const float yHalf = (basin->Pivot.y + torso->Pivot.y) / 2;
    for (int i = 0; i < count; ++i) {
      CNode* b = table[i];
      if (!b || !BoneNamingOnly(b) || !b->Prev || !(b->Pivot.y < yHalf)) continue;
      const float s = offset(b);
      const int run = CountNextNode(b);
      if ((s > thr || s < -thr) && (run == 2 || run == 3)) BoneNamingArm(b, run, s > thr ? positive : negative);
    }
    CNode *left = nullptr, *right = nullptr;
    for (int i = 0; i < count; ++i) {
      if (!table[i]) continue;
      if (BoneNamingIs(table[i], "L_shoulder")) left = table[i];
      if (BoneNamingIs(table[i], "R_shoulder")) right = table[i];
    }
    if (left && right && left->Prev && right->Prev && left->Prev != right->Prev) {
      CNode *lc = left->Prev, *rc = right->Prev;
      BoneNamingSet(lc, "", "L_clavicle");
      BoneNamingSet(rc, "", "R_clavicle");
      CNode* chest = lc->Prev;
      if (chest && chest == rc->Prev && !BoneNamingIs(chest, "basin") && !BoneNamingIs(chest, "torso"))
        BoneNamingSet(chest, "", "chest");
    }
  }

  // Legs: hip, knee and foot down each side chain of the basin.
  if (BoneNamingChilds(basin) >= 2) {
    const float w = W * 0.083333336f;
    BoneNamingAbdomen(tree, basin->Prev);
    for (int j = 0; j < BoneNamingChilds(basin); ++j) {
      CNode* c = basin->Childs[j];
      if (!c || CountNextNode(c) <= 1) continue;
      const float s = offset(c);
      if (!(s < -w || s > w)) continue;
      const char* side = s > w ? positive : negative;
      BoneNamingSet(c, side, "hip");
      CNode* knee = BoneNamingOnly(c);
      BoneNamingSet(knee, side, "knee");
      BoneNamingSet(BoneNamingOnly(knee), side, "foot");
    }
  }

  // The basin becomes the root.
  CNode* r = tree->Root;
  if (BoneNamingOnly(r)) r = r->Childs[0];
  if (!r) return 0;
  if (BoneNamingIs(r, "basin")) return 0;
  CNode* b = nullptr;
  tree->GetNodeByName(tree->Root, &b, "basin");
  if (!b || BoneNamingIndex(r, b) < 0) return 0;
  return BoneNamingReroot(obj, tree, r, b) ? BONE_NAMING_REROOTED : 0;
}
