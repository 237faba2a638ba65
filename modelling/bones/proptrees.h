// Prop groups to temporary nodes: chosen objects (the props) merged into one
// object that carries one node per prop, as a chain along the group's longest
// extent or as a tree of touching props; and nodes made from the used vertices
// of a pattern object, linked along the outlines of its flat faces.
#pragma once

class CNode;
class CObject3D;

enum {
  PROP_TREE_REFUSED = -1,  // "There is nothing to do with your selection.", nothing changed
  PROP_TREE_NONE = 0,      // nothing changed, nothing shown
  PROP_TREE_DONE = 1,
  PROP_TREE_WARNING = 2,   // done; "Such a deformable must be real linked in physic."
  PROP_TREE_MAX_PROPS = 256,
};

// Winding mode of a merge (Status of the props): 0 when any prop has 0,
// otherwise 2 when any has 2, otherwise 1.
int PropMergeWinding(CObject3D* const* props, int n);

// Merges props[0..n-1] into a new object named `name` in a builder of its own:
// each prop's placement is baked into its vertices (the props are changed) and
// a prop of non-zero Status is added with its winding reversed (and reversed
// back). The result is a Duplicate2 copy (winding mode 0) or an Inverse2 copy,
// its tags cleared, on `layer`, then Status 2, Modified 1, placement zero and
// its winding reversed once more. Null for no props.
CObject3D* MergeProps(CObject3D* const* props, int n, const char* name, int layer);

// The prop trees fill `nodes` (TEMP_NODES_MAX slots, the new object's table:
// the nodes held there are deleted first) with one node per prop and return
// DONE with *merged the new object, or REFUSED for more than 256 props, NONE
// for none (nothing changed either way). Every vertex of the prop of record k
// is bound to node k with weight 1 before the merge.

// "Create Linear Tree": the props (in world order) sorted along the chain axis
// (z, then y, when its world extent is larger than both others, else x) by
// their Coo on it, equal keys keeping the exchange order; node 0 at the first
// prop's Coo, node i at the middle of props i - 1 and i, each node the parent
// of the next. The merged object is named "MERGED".
int LinearPropTree(CObject3D* const* props, int n, int layer, CObject3D** merged, CNode** nodes, short& count);

// "Create Nodal Tree" (vertical false: the root is props[selected], props[0]
// when selected names none) and "Vertical Base" (the first prop of highest Coo
// y): props that touch, else props that are near, are linked from the root; a
// linked prop's node sits at its contact point, the others at their Coo. The
// merged object is named "NODALTREE".
int NodalPropTree(CObject3D* const* props, int n, int selected, bool vertical, int layer, CObject3D** merged,
                  CNode** nodes, short& count);

// "Create Replicate Tree" (scale true: the pattern's box is mapped onto obj's)
// and "No Scale": obj's nodes replaced by one node per used vertex of the
// pattern welded (a copy: the pattern is not changed), linked along the
// outlines of its connected coplanar groups, and obj's vertices bound to the
// nearest node. WARNING when an outline gave a node a second parent; REFUSED
// for more than 256 used vertices; NONE for a missing object or pattern, or
// a pattern or object with face corners outside its vertex array.
int ReplicatePropTree(CObject3D* obj, CNode** nodes, short& count, CObject3D* pattern, bool scale);
