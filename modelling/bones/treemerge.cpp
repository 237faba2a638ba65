// Tree merging, tree props, garments placed on a body and objects added at a
// temporary node.
#include "modelling/bones/treemerge.h"

#include <string.h>  // Required for: memset()

#include <vector>

#include "foundation/matrix.h"          // Required for: CMatrix
#include "mesh/builder/builder.h"       // Required for: CGenerator, NewGenerator()
#include "mesh/object/object3d.h"       // Required for: CObject3D, DeleteObject()
#include "modelling/bones/bonetree.h"   // Required for: CTree, CNode
#include "modelling/bones/tempnodes.h"  // Required for: CopyDataNode()

namespace {

// A tree's shape as its walk from Root sees it: the bone of each id below the
// entry count, and each id's parent and children (ids) in child order. False
// for an empty tree or one with an id below the count that has no bone.
struct TreeMergeShape {
  std::vector<CNode*> bone;
  std::vector<int> parent;
  std::vector<std::vector<int>> children;
  int count = 0;
};

bool TreeMergeShapeOf(CTree* t, TreeMergeShape& s) {
  if (!t || !t->Root) return false;
  std::vector<CNode*> table(TREE_MAX_IDS, nullptr);
  s.count = t->Bones(table.data());
  if (s.count <= 0) return false;
  s.bone.assign(table.begin(), table.begin() + s.count);
  for (CNode* b : s.bone)
    if (!b) return false;
  s.parent.assign(s.count, -1);
  s.children.assign(s.count, {});
  std::vector<char> seen(s.count, 0);
  std::vector<int> stack{t->Root->Id};
  seen[t->Root->Id] = 1;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    CNode* b = s.bone[i];
    const int nc = b->NbChilds < 0 ? 0 : b->NbChilds > NODE_CHILD_SLOTS ? NODE_CHILD_SLOTS : b->NbChilds;
    std::vector<int> found;
    for (int k = 0; k < nc; ++k) {
      CNode* c = b->Childs[k];
      if (!c || c->Id < 0 || c->Id >= s.count || s.bone[c->Id] != c || seen[c->Id]) continue;
      seen[c->Id] = 1;
      s.parent[c->Id] = i;
      s.children[i].push_back(c->Id);
      found.push_back(c->Id);
    }
    for (int k = (int)found.size() - 1; k >= 0; --k) stack.push_back(found[k]);
  }
  return true;
}

// Fresh links between copies: bones[base + i] takes the children and parent
// that id i has in the shape (the root's parent left to the caller).
void TreeMergeLink(const TreeMergeShape& s, CNode** bones, int base) {
  for (int i = 0; i < s.count; ++i) {
    CNode* b = bones[base + i];
    b->Prev = s.parent[i] >= 0 ? bones[base + s.parent[i]] : nullptr;
    b->NbChilds = 0;
    memset(b->Childs, 0, sizeof b->Childs);
    for (int c : s.children[i]) b->Childs[b->NbChilds++] = bones[base + c];
  }
}

// A tree's old bones and matrices replaced by `bones` (count ids, bone 0 the root).
void TreeMergeInstall(CTree* t, CNode** bones, int count) {
  t->Free();
  t->FreeMatrices();
  t->Root = bones[0];
  t->NbEntriesCache = -1;
  t->GrowMatrices(count);
}

CMatrix TreeMergeM(const CObject3D* o) {
  CMatrix m;
  TreeMergePlacement(o, &m);
  return m;
}

void TreeMergeBindTo(CVertex& v, unsigned short id0, unsigned short id1, float w0, float w1) {
  SetBoneIndex(v, 0, id0);
  SetBoneIndex(v, 1, id1);
  SetBoneWeight(v, 0, w0);
  SetBoneWeight(v, 1, w1);
}

// The fields a tree made for an object starts with; an empty tree the object
// already holds is reused (the scene owns it).
CTree* TreeMergeNewTree(CTree* t) {
  if (!t) t = new CTree;
  t->FreeMatrices();
  t->Root = nullptr;
  t->Applied = 0;
  t->FirstProp = -1;
  t->LastSpare = 0;
  t->ResetFlags();
  t->LastTwoAnims = 0;
  t->NbEntriesCache = -1;
  return t;
}

}  // namespace

void TreeMergePlacement(const CObject3D* obj, CMatrix* m) {
  m->Id();
  if (!obj) return;
  m->RotationDegre(obj->Rot.x, obj->Rot.y, obj->Rot.z);
  m->Translation(obj->Coo);
}

int MergeBoneTrees(CObject3D* sel, CTree* selTree, CObject3D* prev, CTree* prevTree, int pivot) {
  if (!sel || !prev || sel == prev || selTree == prevTree) return TREE_MERGE_NONE;
  if (!AllFaceCornersValid(*sel) || !AllFaceCornersValid(*prev)) return TREE_MERGE_NONE;
  TreeMergeShape s, p;
  if (!TreeMergeShapeOf(selTree, s) || !TreeMergeShapeOf(prevTree, p)) return TREE_MERGE_NONE;
  const int ns = s.count, np = p.count;
  if (ns + np > TREE_MERGE_MAX_BONES) return TREE_MERGE_REFUSED;
  if (pivot < 0 || pivot >= ns) return TREE_MERGE_NONE;
  if ((int)s.children[pivot].size() >= NODE_MAX_CHILDS) return TREE_MERGE_NONE;

  std::vector<CNode*> bones(ns + np);
  for (int i = 0; i < ns; ++i) {
    bones[i] = new CNode;
    *bones[i] = *s.bone[i];
    bones[i]->Id = i;
  }
  for (int i = 0; i < np; ++i) {
    bones[ns + i] = new CNode;
    *bones[ns + i] = *p.bone[i];
    bones[ns + i]->Id = ns + i;
  }
  TreeMergeLink(s, bones.data(), 0);
  TreeMergeLink(p, bones.data(), ns);
  const int prevRoot = prevTree->Root->Id;
  CNode* hook = bones[pivot];
  hook->Childs[hook->NbChilds++] = bones[ns + prevRoot];
  bones[ns + prevRoot]->Prev = hook;

  // prev's frame into sel's; its bones go with its vertices.
  const CMatrix R = TreeMergeM(prev) * TreeMergeM(sel).Inverse4x4();
  for (int i = 0; i < np; ++i) bones[ns + i]->Pivot = bones[ns + i]->Pivot * R;
  for (int i = 0; i < prev->nVertices; ++i) {
    CVertex& v = prev->Vertices[i];
    v.Stok = v.Stok * R;
    for (int k = 0; k < 2; ++k) SetBoneIndex(v, k, (unsigned short)(BoneIndex(v, k) + ns));
  }
  sel->Add(prev);
  sel->CalculateNormals(-1);
  sel->Modified = 1;
  TreeMergeInstall(selTree, bones.data(), ns + np);
  return TREE_MERGE_DONE;
}

int CreateTreeProp(CObject3D* obj, CTree** tree, const CObject3D* prev, const CNode* bone) {
  if (!obj || !tree || !prev || !bone || (obj->nVertices > 0 && !obj->Vertices)) return TREE_MERGE_NONE;
  const CVector P = bone->Pivot * TreeMergeM(prev);
  const CMatrix M = TreeMergeM(obj);
  obj->Calculate();
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok = obj->Vertices[i].Calc - P;
  CTree* t = *tree;
  if (t && t->Root) {
    // The pivots take the vertices' move: turned by Rot, moved by Coo - P.
    std::vector<CNode*> table(TREE_MAX_IDS, nullptr);
    const int n = t->Bones(table.data());
    for (int i = 0; i < n; ++i)
      if (table[i]) table[i]->Pivot = table[i]->Pivot * M - P;
    t->Position = P;
  } else {
    for (int i = 0; i < obj->nVertices; ++i) {
      CVertex& v = obj->Vertices[i];
      TreeMergeBindTo(v, 0, 0, 1.0f, 0.0f);
      SetBoneIndex(v, 2, 0), SetBoneIndex(v, 3, 0);
      SetBoneWeight(v, 2, 0), SetBoneWeight(v, 3, 0);
    }
    t = TreeMergeNewTree(t);
    t->Root = new CNode(nullptr, 0);
    t->GrowMatrices(1);
    t->Position = P;
    *tree = t;
  }
  t->Rotation.Init(0, 0, 0);
  t->Applied = 1;
  obj->Coo = P;
  obj->Rot.Init(0, 0, 0);
  obj->Modified = 1;
  return TREE_MERGE_DONE;
}

int PlaceGarment(CObject3D* garment, CTree** tree, CObject3D* body, CTree* bodyTree, bool withNormals,
                 bool keepBinding) {
  if (!garment || !tree || !body || garment == body) return TREE_MERGE_NONE;
  if (*tree && (*tree)->Root) return TREE_MERGE_NONE;
  if ((garment->nVertices > 0 && !garment->Vertices) || (body->nVertices > 0 && !body->Vertices))
    return TREE_MERGE_NONE;
  TreeMergeShape s;
  if (!TreeMergeShapeOf(bodyTree, s)) return TREE_MERGE_NONE;

  const CMatrix inv = TreeMergeM(body).Inverse4x4();
  garment->Calculate();
  for (int i = 0; i < garment->nVertices; ++i) garment->Vertices[i].Stok = garment->Vertices[i].Calc * inv;

  const int n = s.count;
  std::vector<CNode*> bones(n);
  for (int i = 0; i < n; ++i) {
    CNode* b = new CNode(nullptr, i);
    const CNode* from = s.bone[i];
    CopyDataNode(b, from);
    bones[i] = b;
  }
  TreeMergeLink(s, bones.data(), 0);

  if (!keepBinding) {
    const float sign = garment->Status == 0 ? 1.0f : -1.0f;
    for (int i = 0; i < garment->nVertices; ++i) {
      CVertex& v = garment->Vertices[i];
      float best = 100000.0f;
      int w = -1;
      for (int j = 0; j < body->nVertices; ++j) {
        const CVector d = v.Stok - body->Vertices[j].Stok;
        if (withNormals && !(sign * d.dot(v.Norm) > 0.0f)) continue;
        const float l = d.Norme2();
        if (l < best) best = l, w = j;
      }
      for (int k = 0; k < 4; ++k) {
        SetBoneIndex(v, k, w >= 0 ? BoneIndex(body->Vertices[w], k) : 0);
        SetBoneWeight(v, k, w >= 0 ? BoneWeight(body->Vertices[w], k) : k == 0 ? 1.0f : 0.0f);
      }
    }
  }

  CTree* t = TreeMergeNewTree(*tree);
  t->Root = bones[bodyTree->Root->Id];
  t->Root->Prev = nullptr;
  t->GrowMatrices(n);
  t->Position = body->Coo;
  t->Rotation.Init(0, 0, 0);
  t->Applied = 1;
  *tree = t;
  garment->Coo = body->Coo;
  garment->Rot = body->Rot;
  garment->Modified = 1;
  return TREE_MERGE_DONE;
}

CObject3D* AddObjectAtPivot(CObject3D* sel, CObject3D* prev, const CNode* node, int id, bool local) {
  if (!sel || !prev || !node || sel == prev || id < 0 || id > 65535) return nullptr;
  if ((sel->nVertices > 0 && !sel->Vertices) || (prev->nVertices > 0 && !prev->Vertices)) return nullptr;
  CObject3D* D = prev->Duplicate2();
  if (!D) return nullptr;
  if (local) {
    for (int i = 0; i < D->nVertices; ++i) D->Vertices[i].Stok = D->Vertices[i].Stok + node->Pivot;
  } else {
    const CMatrix inv = TreeMergeM(sel).Inverse4x4();
    D->Calculate();
    for (int i = 0; i < D->nVertices; ++i) D->Vertices[i].Stok = D->Vertices[i].Calc * inv;
  }
  for (int i = 0; i < D->nVertices; ++i) TreeMergeBindTo(D->Vertices[i], (unsigned short)id, (unsigned short)id, 1, 0);

  const long long nv = (long long)(sel->nVertices > 0 ? sel->nVertices : 0) + D->nVertices + 10000;
  const long long nf = (long long)(sel->nFaces > 0 ? sel->nFaces : 0) + (D->nFaces > 0 ? D->nFaces : 0) + 1000;
  CGenerator* g = nv <= 0x7fffffff && nf <= 0x7fffffff ? NewGenerator((int)nv, (int)nf) : nullptr;
  if (!g) {
    DeleteObject(D);
    return nullptr;
  }
  g->Add(sel);
  g->Add(D);
  CObject3D* r = g->pResObjet();
  DeleteGenerator(g);
  DeleteObject(D);
  for (int i = 0; i < r->nVertices; ++i) r->Vertices[i].tag = r->Vertices[i].tag2 = 0;
  for (int i = 0; i < r->nFaces; ++i) r->Faces[i].tag = r->Faces[i].tag2 = 0;
  r->Modified = 1;
  return r;
}
