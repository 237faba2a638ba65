// glTF 2.0 export of one mesh object: a folder named after the file holding
// scene.gltf, scene.bin and textures/diffuse<n>.png, with the object's bone
// tree as a skin and one animation when a tree is given.
#pragma once

class CObject3D;
class CNode;
class CTree;

enum { GLTF_MAX_BONES = 1024, GLTF_MAX_KEYS = 1023 };

// The bone numbering of the last export with a tree: entry k of NodesIdGLTF is
// the Id of the k-th bone met depth first from the root; invNodesIdGLTF maps an
// Id (below 4096) back to k, -1 for none; nNodesIdGLTF counts the bones, one more
// than GLTF_MAX_BONES when the tree is larger.
extern int NodesIdGLTF[GLTF_MAX_BONES];
extern int invNodesIdGLTF[4096];
extern int nNodesIdGLTF;

// Numbers the bones under `start` (see above); bones met twice are skipped.
void recursNodeGLTFC(CNode* start);

// Writes path's folder / path's name without extension / scene.gltf, scene.bin
// and textures/. Faces are grouped by texture slot, ascending; faces without a
// slot form one last group without material. A tree of more than 1024 bones is
// exported without skin. False, with a log line, when nothing was written or a
// file failed; files already there are then replaced whole or left as they were.
bool WriteGLTF(const char* path, CObject3D* object, CTree* tree);
// WriteGLTF for the export hook.
void SaveGLTF(const char* path, CObject3D* object, CTree* tree);
