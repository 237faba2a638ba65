// Weight smoothing: blends the one-bone binding of a mesh near the joints, by
// walking the mesh's linked vertices or by a falloff around each bone's pivot.
// The whole-object tools set the object's Modified; objects whose faces name
// vertices outside the vertex array are refused unchanged (result 0).
#pragma once

class CObject3D;
class CNode;
class CTree;

// The linked-vertex table: the entries of vertex v are
// arraylinkedvertices[arraylinkedvertices_first[v] ...] and there are
// arraylinkedvertices_nb[v] of them, in the order they were added, duplicates
// included. A vertex has as many entries as its faces give it (96 cover 24
// surrounding faces; more are kept too).
extern int* arraylinkedvertices;
extern int* arraylinkedvertices_nb;
extern int* arraylinkedvertices_first;
extern int arraylinkedvertices_count;  // vertices the table was built for

// Builds the table of obj (face neighbours by SetF012Near first): a vertex lists
// the other corners of its faces and the far corners of the faces across their
// edges. A previous table is released. 0 (and no table) for a refused object.
int InitLinkedVertices(CObject3D* obj);
// Copies at most room entries of v into out, stores their number in *count and
// returns it; 0 for a vertex outside the table.
int GetListLinkedVertices(CObject3D* obj, int v, int* out, int* count, int room);
// All the entries of v (0 outside the table).
int LinkedVerticesCount(int v);
void FreeLinkedVertices();

// Mesh-neighbourhood smoothing. The object takes the arrays of its welded copy
// (the vertex count and order can change; key frames follow). 1 when done.
int SmoothWeights(CObject3D* obj);
// The same restricted to the selection: the faces' selection when
// faceSelectionMode is 1, else the vertices' (their seltag). With neither mode
// set the object is left unchanged (result 0).
int SmoothWeightsFromSelected(CObject3D* obj, int faceSelectionMode, int vertexSelectionMode);

// 1 - 0.75 (1 - c)^3: the weight the joint falloff leaves on a vertex's own bone.
float simpleadapt(float c);
// The falloff around bone's pivot, within half the length to its first child,
// between bone and other, over the vertices with a non-zero tag.
void CalcWeights(CObject3D* obj, CNode* bone, CNode* other);
// Three-bone spreading around bone towards its parent and child (either null).
void CalcWeightsMore(CObject3D* obj, CNode* bone, CNode* parent, CNode* child);

// The bone-based tools. Mode 1 works on every vertex, 0 on the vertices
// selected (seltag); each clears the face selection first.
int SmoothWeightsBones(CObject3D* obj, CTree* tree, int mode);
// On the posed mesh, reading the tree's Matrices as they stand; a vertex whose
// slot 0 or 1 names a bone outside them is left as it is. The vertices' Calc
// hold the posed positions afterwards.
int SmoothWeightsBonesCalc(CObject3D* obj, CTree* tree, int mode);
int SmoothWeightsBonesMore(CObject3D* obj, CTree* tree, int mode);
// The falloff for temporary nodes: each node with one child against its parent
// (the last node listing it).
int SmoothWeightsNoding(CObject3D* obj, CNode** nodes, short count, int mode);
