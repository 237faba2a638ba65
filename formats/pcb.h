// PCB skinned-mesh files: textures, materials, mesh topologies with bone
// references and matrices, the mesh nodes that place them and their
// position and rotation tracks, read into the interchange model; and a
// minimal writer of a model's meshes.
#pragma once

#include <stddef.h>  // Required for: size_t

#include <vector>

#include "foundation/matrix.h"

class BASIC3D;
class CObject3D;
class CTree;

// The bones of one skinned topology: the ids of the mesh nodes that are its
// bones and their matrices. BuildTree leaves Ids alone and marks in Merged the
// bones that joined an ancestor; NodeBones[p] is the bone id of node p of the
// tree it built last.
struct databones {
  int TopoId = 0;
  int Count = 0;
  std::vector<int> Ids;
  std::vector<int> Merged;
  std::vector<CMatrix> Mats;
  std::vector<int> NodeBones;
};

// Limits of a built tree: nodes, levels and bones a level.
enum { PCB_TREE_NODES = 64, PCB_TREE_LEVELS = 16, PCB_TREE_LEVEL_BONES = 128, PCB_STRING_BYTES = 2048 };

// A new bone tree (DeleteTree) whose hierarchy follows the ParentId links of the
// skin's bone meshes in the model, below the last bone whose parent is not a
// bone; deep or wide skeletons keep their top levels and the other bones merge
// into their nearest kept ancestor. The bone slot 0 of every vertex of obj
// becomes the node of its bone (0, the root, for a bone outside the tree or an
// index past the bones). Null when no bone can be the root.
CTree* BuildTree(databones* skin, BASIC3D* model, CObject3D* obj);

// Reads the file (or size bytes of memory) into the model, which the caller has
// emptied: 0 when the file was read whole, 1 when it cannot be read or unpacked
// (the model then holds nothing of it), 2 when it is damaged past some records
// (the model keeps those read before the damage). Every mesh owns its object;
// the meshes' bone trees are the caller's (ReleaseImportTrees in formats/import.h).
int LOAD_PCB(const char* path, BASIC3D* model);
int LoadPCBMemory(const void* data, size_t size, BASIC3D* model);

// Writes the meshes 0 to count - 1 of the model; false, and no file written,
// when one of them is missing or has no object, or the file cannot be written.
bool SavePCB(const char* path, BASIC3D* model);
void SAVE_PCB(const char* path, BASIC3D* model);
