// Editing temporary nodes by hand: pivots from the selection, node deletion
// with renumbering, the row-to-tree conversions, base node, mirrored nodes and
// the selection steps.
#include "modelling/bones/tempedit.h"

#include <string.h>  // Required for: memcpy()

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/nodereduce.h"  // Required for: DeleteFirstNode()
#include "modelling/bones/tempnodes.h"   // Required for: TEMP_NODES_MAX, ReplaceNodingIndex(), CopyDataNode()

namespace {

// The children a node's list really holds (its count cut to the slots).
int TempEditChilds(const CNode* n) {
  if (!n || n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

bool TempEditRow(CNode* const* nodes, int count) { return nodes && count > 0 && count <= TEMP_NODES_MAX; }

bool TempEditHolds(const CNode* p, const CNode* c) {
  for (int k = 0; k < TempEditChilds(p); ++k)
    if (p->Childs[k] == c) return true;
  return false;
}

// CNode::Add on a list whose count may be out of its slots: refused then.
void TempEditLink(CNode* p, CNode* c) {
  if (p && c && p->NbChilds >= 0 && p->NbChilds < NODE_MAX_CHILDS) p->Add(c);
}

// Every entry naming c leaves p's list (the last child takes its slot).
void TempEditUnlink(CNode* p, const CNode* c) {
  for (int k = TempEditChilds(p) - 1; k >= 0; --k)
    if (p->Childs[k] == c) {
      const int last = TempEditChilds(p) - 1;
      p->Childs[k] = p->Childs[last];
      p->Childs[last] = nullptr;
      p->NbChilds = last;
    }
}

// Every child of p whose Id is id leaves p's list, as CNode::Del would.
void TempEditUnlinkId(CNode* p, int id) {
  for (int k = TempEditChilds(p) - 1; k >= 0; --k)
    if (p->Childs[k] && p->Childs[k]->Id == id) TempEditUnlink(p, p->Childs[k]);
}

void TempEditCopyNode(CNode* dst, const CNode* src) {
  CopyDataNode(dst, src);
  memcpy(dst->Name, src->Name, sizeof dst->Name);
  dst->Name[sizeof dst->Name - 1] = 0;
}

// The nodes of the row take their slot as Id; binding slots 0 and 1 naming a
// former Id name its node's slot (other values stay).
void TempEditRenumber(CObject3D* obj, CNode** nodes, int count) {
  std::vector<int> map(65536, -1);
  for (int j = 0; j < count; ++j) {
    if (!nodes[j]) continue;
    if (nodes[j]->Id >= 0 && nodes[j]->Id < 65536) map[nodes[j]->Id] = j;
    nodes[j]->Id = j;
  }
  if (!obj || !obj->Vertices) return;
  for (int i = 0; i < obj->nVertices; ++i)
    for (int k = 0; k < 2; ++k) {
      const int to = map[BoneIndex(obj->Vertices[i], k)];
      if (to >= 0) SetBoneIndex(obj->Vertices[i], k, static_cast<unsigned short>(to));
    }
}

// Slot s leaves the row: the following slots move down, the last is cleared.
void TempEditRemoveSlot(CNode** nodes, short& count, int s) {
  for (int j = s; j + 1 < count; ++j) nodes[j] = nodes[j + 1];
  nodes[count - 1] = nullptr;
  count = static_cast<short>(count - 1);
}

}  // namespace

int TempEditSelectionCentre(const CObject3D* obj, int faceMode, int vertexMode, CVector* centre) {
  CVector p{0, 0, 0};
  int n = 0;
  if (obj && obj->Vertices && faceMode) {
    for (int f = 0; obj->Faces && f < obj->nFaces; ++f) {
      const CFace& face = obj->Faces[f];
      const int c[3] = {face.v0, face.v1, face.v2};
      if (!face.tag2 || c[0] < 0 || c[1] < 0 || c[2] < 0) continue;
      if (c[0] >= obj->nVertices || c[1] >= obj->nVertices || c[2] >= obj->nVertices) continue;
      for (int k = 0; k < 3; ++k) p += obj->Vertices[c[k]].Stok * 0.33333334f;
      ++n;
    }
  } else if (obj && obj->Vertices && vertexMode) {
    for (int i = 0; i < obj->nVertices; ++i)
      if (obj->Vertices[i].tag2) p += obj->Vertices[i].Stok, ++n;
  }
  if (n > 0) p = p * (1.0f / n);
  if (centre) *centre = p;
  return n;
}

int TempEditNewPivot(const CObject3D* obj, CNode** nodes, short& count, int faceMode, int vertexMode) {
  CVector p;
  if (TempEditSelectionCentre(obj, faceMode, vertexMode, &p) == 0) return TEMP_EDIT_NO_SELECTION;
  if (!nodes || count < 0 || count >= TEMP_NODES_MAX) return TEMP_EDIT_FULL;
  CNode* node = new CNode(nullptr, count);
  node->Pivot = p;
  node->Quaternion.Id();
  node->Euler.Init(0, 0, 0);
  nodes[count] = node;
  count = static_cast<short>(count + 1);
  return TEMP_EDIT_DONE;
}

int TempEditReplacePivot(const CObject3D* obj, CNode** nodes, short count, int selected, int faceMode,
                         int vertexMode) {
  if (!TempEditRow(nodes, count) || selected < 0 || selected >= count || !nodes[selected]) return TEMP_EDIT_NO_NODE;
  CVector p;
  if (TempEditSelectionCentre(obj, faceMode, vertexMode, &p) == 0) return TEMP_EDIT_NO_SELECTION;
  nodes[selected]->Pivot = p;
  return TEMP_EDIT_DONE;
}

int TempEditDeletePivot(CObject3D* obj, CNode** nodes, short& count, int selected) {
  const int n = count;
  if (!TempEditRow(nodes, n) || selected < 0 || selected >= n || !nodes[selected]) return TEMP_EDIT_NOTHING;
  CNode* S = nodes[selected];
  int heir = -1;  // the Id that takes S's vertices
  if (selected == 0) {
    CNode* C = TempEditChilds(S) == 1 ? S->Childs[0] : nullptr;
    int slotC = -1;
    for (int j = 1; C && j < n; ++j)
      if (nodes[j] == C) slotC = j;
    if (slotC < 0) {
      DeleteFirstNode(obj, nodes, count);
      return TEMP_EDIT_DONE;
    }
    heir = C->Id;
  } else {
    CNode* P = nullptr;
    for (int j = 0; j < n; ++j)
      if (nodes[j] && nodes[j] != S && TempEditHolds(nodes[j], S)) P = nodes[j];
    if (P) {
      TempEditUnlink(P, S);
      for (int k = 0; k < TempEditChilds(S); ++k) {
        CNode* c = S->Childs[k];
        if (c && c != P && c != S && !TempEditHolds(P, c)) TempEditLink(P, c);
      }
      heir = P->Id;
    } else if (nodes[0]) {
      heir = nodes[0]->Id;  // a node nobody lists: its vertices go to the root
    }
  }
  for (int j = 0; j < n; ++j)
    if (nodes[j] && nodes[j] != S) TempEditUnlink(nodes[j], S);
  TempEditRemoveSlot(nodes, count, selected);
  if (heir >= 0) ReplaceNodingIndex(obj, S->Id, heir);
  if (n > 1) TempEditRenumber(obj, nodes, count);
  delete S;
  return TEMP_EDIT_DONE;
}

void TempEditDeleteNodes(CNode** nodes, short& count) {
  if (!nodes) return;
  const int n = count < 0 ? 0 : count > TEMP_NODES_MAX ? static_cast<int>(TEMP_NODES_MAX) : static_cast<int>(count);
  for (int i = 0; i < n; ++i) {
    if (!nodes[i]) continue;
    for (int j = i + 1; j < n; ++j)  // a node held in two slots is deleted once
      if (nodes[j] == nodes[i]) nodes[j] = nullptr;
    delete nodes[i];
    nodes[i] = nullptr;
  }
  count = 0;
}

int TempEditTreeToNodes(CTree*& tree, CNode** nodes, short& count, int selectedPivot, int* selectedSlot) {
  if (!tree || !tree->Root || !nodes) return TEMP_EDIT_NOTHING;
  std::vector<CNode*> bones(TREE_MAX_IDS, nullptr);
  const int N = tree->Bones(bones.data());
  if (N <= 0) return TEMP_EDIT_NOTHING;
  if (N > TEMP_NODES_MAX) return TEMP_EDIT_FULL;
  TempEditDeleteNodes(nodes, count);
  for (int i = 0; i < N; ++i) nodes[i] = new CNode(nullptr, i);
  for (int i = 0; i < N; ++i) {
    const CNode* b = bones[i];
    if (!b) continue;
    if (selectedPivot >= 0 && b->Id == selectedPivot && selectedSlot) *selectedSlot = i;
    TempEditCopyNode(nodes[i], b);
    for (int k = 0; k < TempEditChilds(b); ++k) {
      const CNode* c = b->Childs[k];
      if (c && c->Id >= 0 && c->Id < N) TempEditLink(nodes[i], nodes[c->Id]);
    }
  }
  count = static_cast<short>(N);
  DeleteTree(tree);
  tree = nullptr;
  return TEMP_EDIT_DONE;
}

CTree* TempEditNodesToTree(const CObject3D* obj, CNode** nodes, short& count) {
  const int n = count;
  if (!TempEditRow(nodes, n)) return nullptr;
  CTree* tree = new CTree();
  std::vector<CNode*> bones(n);
  for (int i = 0; i < n; ++i) bones[i] = new CNode(nullptr, i);
  for (int i = 0; i < n; ++i) {
    CNode* node = nodes[i];
    if (!node) continue;
    TempEditUnlink(node, node);
    TempEditUnlinkId(node, i);
    TempEditCopyNode(bones[i], node);
    bones[i]->Id = i;
    for (int k = 0; k < TempEditChilds(node); ++k) {
      const CNode* c = node->Childs[k];
      if (!c || (TempEditChilds(c) > 0 && c->Childs[0] == node)) continue;
      if (c->Id >= 0 && c->Id < n && c->Id != i) TempEditLink(bones[i], bones[c->Id]);
    }
  }
  tree->Root = bones[0];
  // Bones the root does not reach are not part of the tree: they go now, before
  // any Prev could name them.
  std::vector<CNode*> reached(TREE_MAX_IDS, nullptr);
  tree->Bones(reached.data());
  for (int i = 0; i < n; ++i)
    if (reached[i] != bones[i]) delete bones[i], bones[i] = nullptr;
  for (int i = 0; i < n; ++i)
    for (int k = 0; bones[i] && k < TempEditChilds(bones[i]); ++k) bones[i]->Childs[k]->Prev = bones[i];
  tree->Root->Prev = nullptr;
  tree->GrowMatrices(n);
  if (obj) tree->Position = obj->Coo;
  tree->Rotation.Init(0, 0, 0);
  TempEditDeleteNodes(nodes, count);
  return tree;
}

int TempEditBasePivot(CObject3D* obj, CNode** nodes, short count, int s) {
  if (!TempEditRow(nodes, count) || s < 0 || s >= count || !nodes[s] || !nodes[0]) return TEMP_EDIT_NOTHING;
  CNode* base = nodes[0];
  nodes[0] = nodes[s];
  nodes[s] = base;
  nodes[0]->Id = 0;
  nodes[s]->Id = s;
  const unsigned short sv = static_cast<unsigned short>(s);
  for (int i = 0; obj && obj->Vertices && s != 0 && i < obj->nVertices; ++i)
    for (int k = 0; k < 4; ++k) {
      const unsigned short v = BoneIndex(obj->Vertices[i], k);
      if (v == 0) SetBoneIndex(obj->Vertices[i], k, sv);
      else if (v == sv) SetBoneIndex(obj->Vertices[i], k, 0);
    }
  return TEMP_EDIT_DONE;
}

int TempEditBaseUnder(const CObject3D* obj, CNode** nodes, short count, int s) {
  if (!obj || !TempEditRow(nodes, count) || s < 0 || s >= count || !nodes[s]) return TEMP_EDIT_NOTHING;
  CMatrix M;
  M.Id();
  M.RotationDegre(obj->Rot);
  M.Translation(obj->Coo);
  float Y = -100000.0f;
  for (int i = 0; i < count; ++i) {
    if (i == s || !nodes[i]) continue;
    const CVector w = nodes[i]->Pivot * M;
    if (w.y > Y) Y = w.y;
  }
  nodes[s]->Pivot = CVector{obj->Coo.x, Y, obj->Coo.z} * M.Inverse4x4();
  return TEMP_EDIT_DONE;
}

int TempEditSymmetry(CNode** nodes, short& count, int s, int axis) {
  if (!TempEditRow(nodes, count) || s < 0 || s >= count || !nodes[s]) return TEMP_EDIT_NOTHING;
  if (count >= TEMP_NODES_MAX) return TEMP_EDIT_FULL;
  CNode* node = new CNode(nullptr, count);
  node->Pivot = nodes[s]->Pivot;
  if (axis == 0) node->Pivot.x = -node->Pivot.x;
  else node->Pivot.z = -node->Pivot.z;
  node->Quaternion.Id();
  node->Euler.Init(0, 0, 0);
  nodes[count] = node;
  count = static_cast<short>(count + 1);
  return TEMP_EDIT_DONE;
}

bool TempEditTranslation(unsigned int code, bool option, bool space, CVector* step) {
  const unsigned int axis = code & 255;
  const unsigned int row = code >> 8;
  if (axis < 1 || axis > 3 || (row != 1 && row != 2)) return false;
  float d = option ? 1.0f : space ? 0.25f : 0.0125f;
  if (row == 2) d = -d;
  if (step) *step = CVector{axis == 1 ? d : 0.0f, axis == 2 ? d : 0.0f, axis == 3 ? d : 0.0f};
  return true;
}

// The steps compare before they add, so any selection value is safe.
int TempEditNextSlot(int selected, int n) {
  const int s = selected < n - 1 ? selected + 1 : 0;
  return s < 0 ? n - 1 : s;
}

int TempEditPrevSlot(int selected, int n) {
  if (selected > n) return 0;
  return selected <= 0 ? n - 1 : selected - 1;
}

int TempEditNextBone(int pivot, int n) {
  const int s = pivot >= n - 1 ? 0 : pivot + 1;
  return s < -1 ? n - 1 : s;
}

int TempEditPrevBone(int pivot, int n) {
  if (pivot < 1) return n - 1;
  if (pivot > n) return 0;
  return pivot - 1;
}

CNode* TempEditSingleNext(CNode* node) {
  CNode* best = nullptr;
  int most = -1;
  for (int k = 0; k < TempEditChilds(node); ++k) {
    CNode* c = node->Childs[k];
    if (c && TempEditChilds(c) > most) best = c, most = TempEditChilds(c);
  }
  return best;
}

int TempEditParentSlot(CNode* const* nodes, int count, int s) {
  if (!TempEditRow(nodes, count) || s < 0 || s >= count || !nodes[s]) return -1;
  int p = -1;
  for (int j = 0; j < count; ++j)
    if (j != s && nodes[j] && nodes[j] != nodes[s] && TempEditHolds(nodes[j], nodes[s])) p = j;
  return p;
}
