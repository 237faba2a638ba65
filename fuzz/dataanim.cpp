// Fuzzes the DATAANIM reader on its memory entry onto a fixed tree with feet,
// head, shoulders and hips, with and without alignment and in the resampling
// modes, then writes the tree and reads it back.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include "formats/skeletons.h"
#include "modelling/bones/bonetree.h"

namespace {

void FixedTree(CTree* tree) {
  struct Bone {
    const char* name;
    int parent;
    float x, y, z;
  };
  const Bone bones[] = {{"Hips", -1, 0, 1, 0},      {"L_hip", 0, 0.2f, 1, 0},     {"L_leg", 1, 0.2f, 0.5f, 0},
                        {"L_foot", 2, 0.2f, 0, 0},  {"R_foot", 0, -0.2f, 0, 0},   {"head", 0, 0, 1.8f, 0},
                        {"L_shoulder", 5, 0.3f, 1.5f, 0}, {"L_arm", 6, 0.6f, 1.5f, 0}, {"R_shoulder", 5, -0.3f, 1.5f, 0},
                        {"R_arm", 8, -0.6f, 1.4f, 0}, {"R_hip", 0, -0.2f, 1, 0},   {"R_leg", 10, -0.2f, 0.5f, 0.1f}};
  const int n = sizeof bones / sizeof bones[0];
  CNode* made[n];
  for (int k = 0; k < n; ++k) {
    CNode* parent = bones[k].parent >= 0 ? made[bones[k].parent] : nullptr;
    made[k] = new CNode(parent, k);
    snprintf(made[k]->Name, sizeof made[k]->Name, "%s", bones[k].name);
    made[k]->SetPivot(bones[k].x, bones[k].y, bones[k].z);
    if (parent) parent->Add(made[k]);
  }
  tree->Root = made[0];
  tree->GrowMatrices(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int modes[] = {0, -8, -16, -24, -5, 0, 0, 0};
  const int pick = size > 8 ? data[8] : 0;
  CTree tree;
  FixedTree(&tree);
  START_XML_SKELETION_ANIM = modes[pick & 7];
  const int key = (pick >> 3) * 40 - 20;
  if (LOADSKELETON_DATAANIM_ANIMONLY_Memory(data, size, &tree, key, pick & 1) && (pick & 2)) {
    char path[64];
    snprintf(path, sizeof path, "/tmp/fuzz_dataanim_%d.dataanim", (int)getpid());
    if (WRITESKELETON_DATAANIM(path, &tree)) LOADSKELETON_DATAANIM_ANIMONLY(path, &tree, 0, 1);
    unlink(path);
  }
  START_XML_SKELETION_ANIM = 0;
  tree.Free();
  tree.FreeMatrices();
  return 0;
}
