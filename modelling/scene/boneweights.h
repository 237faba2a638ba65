// The weight tools on the scene's world objects: each picks World[n] and its
// temporary nodes (WorldNodes, WorldNodesCount), or reads the selection modes
// (FacesMode, VertexTagsMode), and calls the kernel of modelling/bones.
// An index that names no world object does nothing (result 0 or null).
#pragma once

class CObject3D;
class CNode;
struct CVector;

// The growth binding of world object n to its temporary nodes; sets Modified.
int CalculateWeightsTree(int n);
// The two-nearest-nodes binding of world object n.
int APPROXBONES(int n);
// The temporary node of world object n nearest to p within 100 units, or null.
CNode* NodeClose(int n, const CVector& p);
// The mesh smoothing of the selection under the scene's selection modes.
int SmoothWeightsFromSelected(CObject3D* obj);
// The joint falloff of obj by the temporary nodes of the selected world
// object (Focus); mode 1 the whole object, 0 the selected vertices.
int SmoothWeightsNoding(CObject3D* obj, int mode);
