// Automatic weights: binds a whole mesh to the temporary nodes of its world
// object, by growing the binding over the surface from the selected faces
// around the root, or by the two nearest nodes of every vertex. The kernels
// take the object with its node table and count (at most 256 nodes); objects
// whose faces name vertices outside the vertex array are refused unchanged.
#pragma once

class CObject3D;
class CNode;
struct CVector;

// The node nearest to p whose squared distance is below 10000 (closer than
// 100 units; the first in slot order on ties), or null.
CNode* NodeClose(CNode** nodes, short count, const CVector& p);

// Binds every vertex to the nodes, growing from the selected faces (seltag)
// over the face neighbours, and sets Modified. 1 when done; 0, with nothing
// changed, without nodes or for a refused object.
int CalculateWeightsTree(CObject3D* obj, CNode** nodes, short count);

// The walk of CalculateWeightsTree from one face: binds face relative to bone
// and continues through the neighbours whose level (face tag) is above depth,
// in the order of a depth-first walk. attributed has a byte per face (1 once the
// face is bound). The nodes' Prev must name their parents.
void recursnodeaffectweights(CObject3D* obj, CNode** nodes, short count, int face, int depth, CNode* bone,
                             unsigned char* attributed);

// Every vertex: slots 0 and 1 name its nearest and second nearest nodes by
// plain distance below 10000 (first in slot order on ties; 65535 for none),
// weights (0.9, 0.1, 0, 0). Without nodes both slots hold 65535. 1 when done.
int APPROXBONES(CObject3D* obj, CNode** nodes, short count);
