// Node layouts: a fresh set of temporary nodes laid out inside an object's
// bounding box (a grid, a ring, a cross, a plus, a three-column frame or a
// chain along one axis), and every vertex bound to one of them with weight 1.
// The previous nodes of the table are deleted; the object's tree is not read.
#pragma once

class CNode;
class CObject3D;

enum {
  NODE_LAYOUT_REFUSED = -1,  // show "There is nothing to do with your selection."
  NODE_LAYOUT_NONE = 0,      // nothing changed, nothing shown
};

// Every layout kernel returns the number of nodes it made (count ends equal
// to it), or NODE_LAYOUT_NONE with the table and the object unchanged for a
// null object or table, an object without vertices or with a face corner
// outside its vertex array, or a size outside the accepted range. The binding
// written is Index (k, 0, 0, 0), Weight (1, 0, 0, 0); the mesh is marked
// Modified. nodes has TEMP_NODES_MAX slots; slots from the new count on end null.

// "Create Nodal Quad" (30209): eight nodes round the centre of a 3 x 3 grid in
// the plane normal to the smallest extent, linked in a closed ring.
int CreateNodalQuad(CObject3D* obj, CNode** nodes, short& count);
// "Tree Grid" (30210, h 1) and "Grid 2x" (30211, h 2): a (2h + 1) square grid,
// the root at the centre cell left at the object's origin, the arms under it
// and every other cell under its two neighbours nearer the centre. Other h: NONE.
int TreeGrid(CObject3D* obj, CNode** nodes, short& count, int h);
// "Create Nodal Crux" (30465): the centre and four corners, under the centre.
int CreateNodalCrux(CObject3D* obj, CNode** nodes, short& count);
// "Tree Plus" (30466): the centre and four arm ends on the in-plane axes.
int TreePlus(CObject3D* obj, CNode** nodes, short& count);
// "Curtains" (30467): three columns of three in the plane of y and the wider
// of x and z, hanging from the bottom row's middle node.
int Curtains(CObject3D* obj, CNode** nodes, short& count);
// "Create Vertical Tree" / "x2" / "x4" (33537 / 33538 / 33539, s 3 / 5 / 7):
// s + 1 nodes down y from the top; vertices by height from the top.
int CreateVerticalTree(CObject3D* obj, CNode** nodes, short& count, int s);
// "Create Down Tree" / "x2" / "x4" (38401 / 38402 / 38403, s 3 / 5 / 7): the
// same chain up y from the bottom.
int CreateDownTree(CObject3D* obj, CNode** nodes, short& count, int s);
// "Create Linic Tree" / "x2" / "x4" (33793 / 33794 / 33795, s 3 / 5 / 7): the
// chain down the longest axis (z, then x, else y) from its upper end.
// The chains take s from 1 to TEMP_NODES_MAX - 1; a zero extent along the
// chain binds every vertex to node 0, and a vertex at the far end takes s.

// Each vertex to the node whose pivot is strictly nearest among nodes 0 to
// n - 1 (ties: the lower index; none within 10000: node 0), slot 0, weight 1.
void NearestNodeBinding(CObject3D* obj, CNode** nodes, int n);

// One of the commands above by its value. Multiple selection or added-object
// mode refuses before anything else; a value of none of them gives NONE.
int NodeLayoutCommand(unsigned int value, CObject3D* obj, CNode** nodes, short& count, bool multipleSelection,
                      bool addedMode);
// Whether value is one of the commands above.
bool IsNodeLayoutCommand(unsigned int value);
