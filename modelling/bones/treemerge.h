// Two objects combined through their bones: one tree hung under a bone of
// another with its mesh, an object made a prop standing at a bone, a garment
// dressed with a copy of a body's tree and binding, and a copy of an object
// welded in bound to one temporary node.
#pragma once

class CNode;
class CObject3D;
class CTree;
struct CMatrix;

enum {
  TREE_MERGE_REFUSED = -1,  // "There is nothing to do with your selection.", nothing changed
  TREE_MERGE_NONE = 0,      // nothing changed, nothing shown
  TREE_MERGE_DONE = 1,
  TREE_MERGE_MAX_BONES = 1024,
};

// The object's placement: identity, turned by Rot (degrees), moved by Coo.
void TreeMergePlacement(const CObject3D* obj, CMatrix* m);

// "Merge two bones tree": prev's tree hangs under the bone `pivot` of sel's
// tree. sel's bones keep their ids, prev's bone i becomes ns + i (ns: sel's
// entry count), its root the last child of bone pivot. prev's vertices and the
// pivots of its bones are carried into sel's frame (M(prev) inverse(M(sel))),
// binding slots 0 and 1 shifted by ns, and appended to sel (normals
// recomputed, Modified set); sel's tree gets identity matrices for all ids.
// prev is left for the caller to delete (its tree is not changed). REFUSED
// for more than 1024 bones together; NONE for a missing object or tree,
// trees with ids missing below their entry counts, a pivot naming no bone of
// sel's tree or one with 128 children, or face corners outside a vertex
// array. Nothing is changed on either.
int MergeBoneTrees(CObject3D* sel, CTree* selTree, CObject3D* prev, CTree* prevTree, int pivot);

// "Create Tree Prop": obj stands at `bone` of prev's tree: obj's origin moves
// to the bone's world joint P with its vertices keeping their world places
// (binding kept), Rot zero. Without a tree (*tree null) obj gets a one-bone
// tree (new) and every vertex is bound to bone 0; with one, its pivots take
// the same move as the vertices (they turn with a non-zero Rot). NONE and
// nothing changed for a missing object or bone.
int CreateTreeProp(CObject3D* obj, CTree** tree, const CObject3D* prev, const CNode* bone);

// "Placed with Normals" (withNormals) and "Placed": garment (without a tree)
// is brought into body's frame and placement and gets *tree, a new copy of
// bodyTree; unless keepBinding (Shift held) each vertex copies the binding of
// the nearest body vertex (with normals: only those lying behind it, against
// its normal for Status 0, along it otherwise), or (0, 0, 0, 0), (1, 0, 0, 0)
// without one. NONE and nothing changed for a missing object or body tree,
// a garment that has a tree, or ids missing below the body tree's count.
int PlaceGarment(CObject3D* garment, CTree** tree, CObject3D* body, CTree* bodyTree, bool withNormals,
                 bool keepBinding);

// "Add World at Pivot" (local false: the copy keeps its world place relative
// to sel) and "Add Local at Pivot" (the copy's origin on the node's pivot): a
// new object made of sel and a copy of prev bound wholly to node `id` (slots
// 0 and 1, weights 1 and 0), every tag cleared. sel and prev are not changed;
// the caller replaces sel by the result. Null for a missing object or node.
CObject3D* AddObjectAtPivot(CObject3D* sel, CObject3D* prev, const CNode* node, int id, bool local);
