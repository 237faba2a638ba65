// Attaching an object to a bound mesh's temporary nodes: the object is moved
// into the mesh's local space, appended to it, and its vertices take the bones
// of the nearest bound surface.
#pragma once

class CNode;
class CObject3D;

// Appends x to target (x placed by its Coo and Rot, expressed in target's
// placement) and binds the appended vertices, and any vertex of target still
// unbound, through AffectCloseVoxel with the bones below count; then every
// face gives its corners one bone (as the spike harmonisation). nodes are
// loaded into RNT_Nodes and not changed. x is released in every case. Nothing
// else happens for a null target or when target or x has a face corner outside
// its vertex array.
void AddObjectToNoding(CObject3D* target, CNode** nodes, short count, CObject3D* x);
