// Trees and node tables for the skeleton tests: the 17-bone biped and
// quadruped templates built from their tables, a release and a lookup by id,
// and the links of a temporary-node table as text.
#pragma once

#include <string>

#include "modelling/bones/bonetree.h"

struct BoneTemplateRow {
  int parent;
  int childs[3];  // -1 ends the list
  float x, y, z;
};

inline CTree* BoneTemplateBuild(const BoneTemplateRow* rows, int count, const char* const* names) {
  CTree* t = new CTree();
  CNode* b[32];
  for (int id = 0; id < count; ++id) {
    b[id] = new CNode(nullptr, id);
    b[id]->SetPivot(rows[id].x, rows[id].y, rows[id].z);
    if (names) snprintf(b[id]->Name, sizeof b[id]->Name, "%s", names[id]);
  }
  for (int id = 0; id < count; ++id) {
    if (rows[id].parent >= 0) b[id]->Prev = b[rows[id].parent];
    for (int c : rows[id].childs)
      if (c >= 0) b[id]->Add(b[c]);
  }
  t->Root = b[0];
  t->GrowMatrices(count);
  return t;
}

// Ids: 0 basin, 1 neck, 2-4 left arm, 5-7 right arm, 8 torso, 9-11 right leg,
// 12-14 left leg, 15 head, 16 abdomen.
inline CTree* BoneTemplateBiped() {
  static const BoneTemplateRow rows[17] = {
      {-1, {9, 12, 16}, 0, 5.7f, 3},   {8, {2, 5, 15}, 0, -1.9f, 0},  {1, {3, -1, -1}, 5, -2.8f, 0},
      {2, {4, -1, -1}, 8, 1.7f, 0},    {3, {-1, -1, -1}, 11.5f, 7.5f, 0}, {1, {6, -1, -1}, -5, -2.8f, 0},
      {5, {7, -1, -1}, -8, 1.7f, 0},   {6, {-1, -1, -1}, -11.5f, 7.5f, 0}, {16, {1, -1, -1}, 0, -0.5f, -1.5f},
      {0, {10, -1, -1}, -3.5f, 8.2f, 2}, {9, {11, -1, -1}, -4, 19.5f, 0.7f}, {10, {-1, -1, -1}, -4.5f, 30, -1},
      {0, {13, -1, -1}, 3.5f, 8.2f, 2},  {12, {14, -1, -1}, 4, 19.5f, 0.7f}, {13, {-1, -1, -1}, 4.5f, 30, -1},
      {1, {-1, -1, -1}, 0, -4, 0},     {0, {8, -1, -1}, 0, 2, 3},
  };
  static const char* const names[17] = {"basin", "neck",   "L_shoulder", "L_elbow", "L_hand", "R_shoulder",
                                         "R_elbow", "R_hand", "torso", "R_hip", "R_knee", "R_foot",
                                         "L_hip", "L_knee", "L_foot", "head", "abdomen"};
  return BoneTemplateBuild(rows, 17, names);
}

// Front legs 2-4 (x > 0) and 5-7 on bone 1; hind legs 9-11 (x < 0) and 12-14
// on bone 8, reached through bone 16.
inline CTree* BoneTemplateQuadruped() {
  static const BoneTemplateRow rows[17] = {
      {-1, {1, 16, -1}, 0, 6, 1},      {0, {2, 5, 15}, 0, 6, 4.5f},     {1, {3, -1, -1}, 5, 9, 6},
      {2, {4, -1, -1}, 8, 19.5f, 6},   {3, {-1, -1, -1}, 11.5f, 30, 7.5f}, {1, {6, -1, -1}, -5, 9, 6},
      {5, {7, -1, -1}, -8, 19.5f, 6},  {6, {-1, -1, -1}, -11.5f, 30, 7.5f}, {16, {9, 12, -1}, 0, 6, -5},
      {8, {10, -1, -1}, -3.5f, 9, -7}, {9, {11, -1, -1}, -5, 19.5f, -8}, {10, {-1, -1, -1}, -6.1f, 30, -7},
      {8, {13, -1, -1}, 3.5f, 9, -7},  {12, {14, -1, -1}, 5, 19.5f, -8}, {13, {-1, -1, -1}, 6.1f, 30, -7},
      {1, {-1, -1, -1}, 0, 5, 7},      {0, {8, -1, -1}, 0, 4.5f, -3},
  };
  return BoneTemplateBuild(rows, 17, nullptr);
}

// Frees a tree a test built (its bones and matrices); nothing for null.
inline void BoneTemplateRelease(CTree* t) {
  if (!t) return;
  t->Free();
  t->FreeMatrices();
  delete t;
}

// The bone of id in a test's tree, null for none.
inline CNode* BoneTemplateNode(CTree* t, int id) {
  CNode* out = nullptr;
  if (t && t->Root) t->GetNodeById(t->Root, &out, id);
  return out;
}

// "id:child,child ..." over a table of temporary nodes, e.g. "0:1,2 1: 2:".
inline std::string NodeTableLinks(CNode* const* nodes, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    s += (i ? " " : "") + std::to_string(nodes[i]->Id) + ":";
    for (int k = 0; k < nodes[i]->NbChilds; ++k) s += (k ? "," : "") + std::to_string(nodes[i]->Childs[k]->Id);
  }
  return s;
}
