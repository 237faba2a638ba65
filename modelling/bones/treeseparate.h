// Bone tools across objects: a bone's subtree separated with the part of the
// mesh it moves, the bone spheres of the props, object contact tests and the
// tree of touching objects, and two small text and trace utilities.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class CNode;

// Bone spheres: centre, posed centre (not written here), radius, kind.
struct BallTreeRecord {
  CVector centre;
  CVector posed;
  float radius;
  int kind;
};
enum { BALLS_TREE_MAX = 256, SEPARATE_ANCESTORS_MAX = 256, OBJTMP_SONS = 32 };
extern BallTreeRecord BallsTree[BALLS_TREE_MAX];
extern int nBallsTree;
// Appends (centre, radius, kind); false and no change when the list is full.
bool AddSphere(CVector centre, float radius, int kind);

// A bone followed by its ancestors up to the root.
extern CNode* SeparateNodesAncestors[SEPARATE_ANCESTORS_MAX];
extern int nbSeparateNodesAncestors;
// Appends node and its ancestors through Prev after the entries there; stops
// when the list is full or at a bone already listed (a cycle of Prev links).
void recSeparateAncestors(CNode* node);

// Every binding slot below 255 becomes map[slot] (as 16 bits; map holds 256).
void ReplaceIndexObjectNoding(CObject3D* obj, const int* map);

// Clears the work tags of the faces and vertices and the Tag of every table
// node, tags node id and its subtree, then gives tag 1 to every face (and its
// corners) with a corner naming a tagged node in any slot.
void RecursNodingTag(CObject3D* obj, CNode** nodes, short count, int id);

// What a separation gives: A, the faces that stay (null when the subtree moves
// the whole mesh), B, the moved faces (the object itself without A), and the
// separated nodes (node id's copy first, as root) when A exists.
struct NodingSeparation {
  CObject3D* A;
  CObject3D* B;
  CNode* nodes[256];
  short count;
};
// Separates temporary node id and its subtree with the faces it moves. The
// parent links are rebuilt from slot 0 first; node id keeps the movement its
// ancestors gave it (their key translations added to its own). With faces left
// (result 1) the table keeps the other nodes, renumbered, and `out` holds A, B
// (both new, Modified 1, bindings renumbered) and the separated nodes for the
// caller to store. When the subtree moves every face (result 0) the table holds
// the separated nodes and the object's bindings name them (slots naming other
// nodes name the new root). Result 0 and no change for the root ("Root node
// can not be separated."), a node that moves no face, a bad id or table, or an
// object whose faces name vertices outside its array.
int SeparateNodingTree(CObject3D* obj, CNode** nodes, short& count, int id, NodingSeparation* out);

// One candidate object of the object tree: a word not used here, the junction
// point, the world object index, the visited flag and up to 32 child records.
struct objtmp {
  int unused;
  CVector junction;
  int nobj;
  int visited;
  int sons[OBJTMP_SONS];
  int nsons;
};
// The junction point of the last contact test, and whether the near growth
// attached an object.
extern CVector OBJAdjacentCorres;
extern unsigned char while_near_tree_nodal;

// Whether a vertex of A and one of B (Calc positions) lie closer than
// sqrt(0.001); OBJAdjacentCorres becomes the mean of A's vertices of the close
// pairs, (0, 0, 0) without any.
bool OBJAdjacent(CObject3D* A, CObject3D* B);
// Whether the closest vertices of A and B lie closer than the smaller radius;
// OBJAdjacentCorres becomes the mean of B's vertices over the pairs closer than
// twice that distance (the pairs at distance 0 when it is 0).
bool OBJNear(CObject3D* A, CObject3D* B);

// Object trees over records[0..n-1], whose nobj index objects[0..nObjects-1]
// (records naming no object touch nothing). Record k takes as children the
// unvisited records touching it, depth first; a record with 32 children
// takes no more.
void RecursNodalTreeVoid(CObject3D* const* objects, int nObjects, int k, objtmp* records, int n);
// The same with OBJNear.
void RecursNodalTreeNear(CObject3D* const* objects, int nObjects, int k, objtmp* records, int n);
// At the leaves below k: near records become children (while_near_tree_nodal
// set) and grow through contacts.
void RecursNodalTreeNearX(CObject3D* const* objects, int nObjects, int k, objtmp* records, int n);

// Letters A to Z become a to z in place.
void downcase2(char* text);
// Prints "Node: a -> b id:<Id>" on the standard output.
void log(int a, int b, CNode* node);
