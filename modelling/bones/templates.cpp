// Biped and quadruped skeletons: the two 17-bone template trees and their
// fitting to the extents of an object.
#include "modelling/bones/templates.h"

#include <stdio.h>  // Required for: snprintf()

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

struct TemplateBone {
  const char* name;  // null: the constructor's "node%d"
  int parent;        // -1: the root
  int childs[3];     // in Childs order, -1 past the last
  float x, y, z;
};

enum { TEMPLATE_BONES = 17 };

// Feet at y = 30, head at negative y, "L_" bones at positive x.
const TemplateBone kTemplateBiped[TEMPLATE_BONES] = {
    {"basin", -1, {9, 12, 16}, 0, 5.7f, 3},
    {"neck", 8, {2, 5, 15}, 0, -1.9f, 0},
    {"L_shoulder", 1, {3, -1, -1}, 5, -2.8f, 0},
    {"L_elbow", 2, {4, -1, -1}, 8, 1.7f, 0},
    {"L_hand", 3, {-1, -1, -1}, 11.5f, 7.5f, 0},
    {"R_shoulder", 1, {6, -1, -1}, -5, -2.8f, 0},
    {"R_elbow", 5, {7, -1, -1}, -8, 1.7f, 0},
    {"R_hand", 6, {-1, -1, -1}, -11.5f, 7.5f, 0},
    {"torso", 16, {1, -1, -1}, 0, -0.5f, -1.5f},
    {"R_hip", 0, {10, -1, -1}, -3.5f, 8.2f, 2},
    {"R_knee", 9, {11, -1, -1}, -4, 19.5f, 0.7f},
    {"R_foot", 10, {-1, -1, -1}, -4.5f, 30, -1},
    {"L_hip", 0, {13, -1, -1}, 3.5f, 8.2f, 2},
    {"L_knee", 12, {14, -1, -1}, 4, 19.5f, 0.7f},
    {"L_foot", 13, {-1, -1, -1}, 4.5f, 30, -1},
    {"head", 1, {-1, -1, -1}, 0, -4, 0},
    {"abdomen", 0, {8, -1, -1}, 0, 2, 3},
};

// Bone 1 carries the front legs and the head end, bone 8 (through 16) the hind legs.
const TemplateBone kTemplateQuadriped[TEMPLATE_BONES] = {
    {nullptr, -1, {1, 16, -1}, 0, 6, 1},
    {nullptr, 0, {2, 5, 15}, 0, 6, 4.5f},
    {nullptr, 1, {3, -1, -1}, 5, 9, 6},
    {nullptr, 2, {4, -1, -1}, 8, 19.5f, 6},
    {nullptr, 3, {-1, -1, -1}, 11.5f, 30, 7.5f},
    {nullptr, 1, {6, -1, -1}, -5, 9, 6},
    {nullptr, 5, {7, -1, -1}, -8, 19.5f, 6},
    {nullptr, 6, {-1, -1, -1}, -11.5f, 30, 7.5f},
    {nullptr, 16, {9, 12, -1}, 0, 6, -5},
    {nullptr, 8, {10, -1, -1}, -3.5f, 9, -7},
    {nullptr, 9, {11, -1, -1}, -5, 19.5f, -8},
    {nullptr, 10, {-1, -1, -1}, -6.1f, 30, -7},
    {nullptr, 8, {13, -1, -1}, 3.5f, 9, -7},
    {nullptr, 12, {14, -1, -1}, 5, 19.5f, -8},
    {nullptr, 13, {-1, -1, -1}, 6.1f, 30, -7},
    {nullptr, 1, {-1, -1, -1}, 0, 5, 7},
    {nullptr, 0, {8, -1, -1}, 0, 4.5f, -3},
};

void TemplateBuild(CTree* t, const TemplateBone* table) {
  if (t->Root) return;  // a template goes on an empty tree only
  CNode* bones[TEMPLATE_BONES];
  for (int id = 0; id < TEMPLATE_BONES; ++id) {
    bones[id] = new CNode(nullptr, id);
    if (table[id].name) snprintf(bones[id]->Name, sizeof bones[id]->Name, "%s", table[id].name);
    bones[id]->Pivot.Init(table[id].x, table[id].y, table[id].z);
  }
  for (int id = 0; id < TEMPLATE_BONES; ++id) {
    if (table[id].parent >= 0) bones[id]->Prev = bones[table[id].parent];
    for (int c : table[id].childs)
      if (c >= 0) bones[id]->Add(bones[c]);
  }
  t->Root = bones[0];
  t->FreeMatrices();
  t->GrowMatrices(TEMPLATE_BONES);
}

struct TemplateExtents {
  CVector lo, hi;
};

// Extents of the object's local vertex positions after bringing them up to date.
TemplateExtents TemplateObjectExtents(CObject3D* obj) {
  obj->Calculate();
  TemplateExtents e;
  e.lo.Init(10000000.0f, 10000000.0f, 10000000.0f);
  e.hi.Init(-10000000.0f, -10000000.0f, -10000000.0f);
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector& p = obj->Vertices[i].Stok;
    if (p.x < e.lo.x) e.lo.x = p.x;
    if (p.y < e.lo.y) e.lo.y = p.y;
    if (p.z < e.lo.z) e.lo.z = p.z;
    if (p.x > e.hi.x) e.hi.x = p.x;
    if (p.y > e.hi.y) e.hi.y = p.y;
    if (p.z > e.hi.z) e.hi.z = p.z;
  }
  return e;
}

TemplateExtents TemplateTreeExtents(CTree* t) {
  TemplateExtents e;
  e.lo.Init(10000000.0f, 10000000.0f, 10000000.0f);
  e.hi.Init(-10000000.0f, -10000000.0f, -10000000.0f);
  t->GetMin_x(t->Root, &e.lo.x);
  t->GetMin_y(t->Root, &e.lo.y);
  t->GetMin_z(t->Root, &e.lo.z);
  t->GetMax_x(t->Root, &e.hi.x);
  t->GetMax_y(t->Root, &e.hi.y);
  t->GetMax_z(t->Root, &e.hi.z);
  return e;
}

bool TemplateFitStart(CObject3D* obj, CTree* tree, TemplateExtents* object, TemplateExtents* bones) {
  if (!obj || !tree || !tree->Root || obj->nVertices <= 0 || !obj->Vertices) return false;
  tree->Position = obj->Coo;
  tree->Rotation.Init(0, 0, 0);
  *object = TemplateObjectExtents(obj);
  *bones = TemplateTreeExtents(tree);
  return true;
}

}  // namespace

void CTree::Biped() { TemplateBuild(this, kTemplateBiped); }

void CTree::Quadriped() { TemplateBuild(this, kTemplateQuadriped); }

bool FitBiped(CObject3D* obj, CTree* tree) {
  TemplateExtents o, b;
  if (!TemplateFitStart(obj, tree, &o, &b)) return false;
  const float width = o.hi.x - o.lo.x, depth = o.hi.z - o.lo.z;
  const float fx = width > depth ? 0.95f : 0.11875f;
  const float fz = width > depth ? 0.11875f : 0.95f;
  // Upper body (pivot y up to 0) from the smallest values, legs from the largest.
  tree->ScaleY(o.lo.x * fx / b.lo.x, o.lo.y * 0.475f / b.lo.y, o.lo.z * fz / b.lo.z,
               o.hi.x * fx / b.hi.x, o.hi.y * 0.95f / b.hi.y, o.hi.z * fz / b.hi.z);
  return true;
}

bool FitQuadriped(CObject3D* obj, CTree* tree) {
  TemplateExtents o, b;
  if (!TemplateFitStart(obj, tree, &o, &b)) return false;
  const CVector size = o.hi - o.lo, span = b.hi - b.lo;
  tree->Scale(0.95f * size.x / span.x, 0.95f * size.y / span.y, 0.95f * size.z / span.z);
  tree->Translate(0, -0.6666667f * size.y, 0);
  return true;
}
