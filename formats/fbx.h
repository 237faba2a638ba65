// FBX import entries. The binary form is read into the document FBXBinary
// (formats/fbx_document.h); the memory entries serve tests and fuzzing.
#pragma once

#include <stddef.h>  // Required for: size_t

#include <vector>

#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"

class BASIC3D;
class FBXBinary;

// Status 8: the file cannot be read or is damaged ("Error: File invalid.").
// Status 4: no mesh.
enum { FBX_STATUS_NO_MESH = 4, FBX_STATUS_INVALID = 8 };

// 1 when the image starts with the 18 bytes "Kaydara FBX Binary".
bool FBX_IsBinary(const void* data, size_t size);

// Reads a binary image into doc: the result of FBXBinary::LoadMemory (1 or 0),
// or FBX_STATUS_INVALID for an image that is not binary FBX or is damaged.
int FBX_LoadBinaryMemory(const void* data, size_t size, FBXBinary* doc);

// The binary form read into the model: each mesh model's compiled geometry
// becomes a mesh (key from 1, in model order, under the model's name). 0 when
// meshes were read, FBX_STATUS_NO_MESH without any, FBX_STATUS_INVALID for a
// file that cannot be read, is not binary FBX or is damaged.
int FBX_LoadBinaryModel(const void* data, size_t size, BASIC3D* model);
int FBX_LoadBinary(const char* path, BASIC3D* model);

// The whole import: binary or text (chosen by the first 18 bytes), meshes,
// textures, skeletons, skins and takes into the model. Status: bit 0 several
// skeleton roots, bit 1 more than 128 bone nodes, FBX_STATUS_NO_MESH without
// any mesh, FBX_STATUS_INVALID for a file that cannot be read or is damaged.
// Embedded media that textures name are kept in the import's private folder
// (formats/importmedia.h), and the textures name the copies; the memory entry
// keeps none without keepMedia. Nothing is written beside the file.
int FBX_Load(const char* path, BASIC3D* model);
int FBX_LoadMemory(const void* data, size_t size, BASIC3D* model, bool keepMedia);

// ---------------------------------------------------------------------------
// Skeleton and skin finishing

class CNode;
class CObject3D;
class CTree;
struct ANM;
struct BASIC3D_Limb;
struct BASIC3D_Mesh;

enum { FBX_ARRAY_NODES = 256, FBX_TABLE = 256 };

// The node list of one subtree (node i of a copied tree is entry i).
extern CNode* FBX_array_nodes[FBX_ARRAY_NODES];
extern int nb_FBX_array_nodes;

// State of one import across its meshes.
struct FBXAssembly {
  int MeshCounter = 0;
  int NullModels = 0;
  int Status = 0;
  int NodeCounter = 1;
  std::vector<CNode*> Roots;  // root candidates of every skinned mesh
  bool Degenerate = false;
  CVector BoxMin = {1000000, 1000000, 1000000};
  CVector BoxMax = {-1000000, -1000000, -1000000};
  bool SkeletonOnly = false;
  bool Text = false;
  std::vector<int> GeometryMesh;  // key of the mesh made from each geometry, -1 none
};

// Limb walks (work lists; a limb met twice is visited once).
void recursCoordinates(CNode* node, CMatrix m, CVector v);
void recPivots(BASIC3D_Limb* limb, CMatrix m);
void recPivotsDepth(BASIC3D_Limb* limb, int depth);
void recActivate(BASIC3D_Limb* limb);
void recActivateN(int depth, BASIC3D_Limb* limb);
void recLimbPos(int depth, BASIC3D_Limb* limb);
// Moves the keys of `from` into `to` (emptied first); `from` ends empty.
void FBXCopyANMList(CList<ANM>* to, CList<ANM>* from);

// Sum over the vertices of the weight of the highest slot naming the bone.
float WeightIndex(CObject3D* object, int bone);
// Bone a becomes b; a vertex holding both sums them into the earlier slot.
void ReplaceIndex(CObject3D* object, int a, int b);
// Two bones a vertex, mapped to the document's node numbers; true when a
// vertex has a bone without node (its BoneTag is set).
bool ReaffectNodes(CObject3D* object, FBXBinary* doc);

// Appends the node and its subtree to FBX_array_nodes (false when the list is full).
bool FBXListRecursNodes(CNode* node);
int FBXListNodes(int id);
// Faces of the document's meshes whose texture slot is above t move down one.
void FBXSuppressTextureInMeshes(int t);

// World matrices W[node Id] at key k under parent.
void FBXrecursSkinMatrix(int k, CMatrix* W, CMatrix* unused, CNode* node, CMatrix parent);
// Every node's Quaternion from W relative to the tree's palette.
void FBXrecursSkinUnBindMatrix(CTree* tree, CNode* node, CMatrix* W);

// Boxes along every bone longer than 0.1; null when the tree is empty.
CObject3D* GeneratePuppet(CTree* tree, float thickness);

// Stages of the import (the document in FBX).
// The link pass by names over the document's connections into the mesh's
// limbs; the text form's cluster case copies fewer fields.
void FBXLinkLimbsByName(BASIC3D* model, BASIC3D_Mesh* mesh, bool text);
void FBXAssembleModels(BASIC3D* model, FBXAssembly* s);
// Returns the frame count (1 without takes).
int FBXSampleTakes(BASIC3D_Mesh* mesh);
void FBXSplitSkins(BASIC3D* model, FBXAssembly* s);
// The text form's skin: the clusters of one geometry, the limbs and their key
// lists into the mesh made from it.
void FBXTextSkin(BASIC3D* model, BASIC3D_Mesh* mesh, int geometry);
void FBXSkeletonPass(BASIC3D* model, FBXAssembly* s);
// The copied tree of FBX_array_nodes on a mesh (its vertex bones renumbered).
void FBXCopyTree(BASIC3D_Mesh* mesh);
// Frees a mesh's tree and every node in its node table.
void FBXReleaseMeshTree(BASIC3D_Mesh* mesh);
