// Bone-tree files: XML skeletons and DATAANIM animations, read into a new or an
// existing tree and written from one.
#pragma once

#include <stddef.h>  // Required for: size_t

#include "foundation/matrix.h"
#include "foundation/quaternion.h"

class CNode;
class CTree;
struct BASIC3D_Mesh;

// The key range of a transfer: 0 and 1024 for the whole animation; a start of
// -8, -16 or -24 asks for a fitted reading over that many keys.
extern int START_XML_SKELETION_ANIM;
extern int END_XML_SKELETION_ANIM;

// How the readers get a file: the whole of it in a new malloc buffer and its
// length, null when it cannot be read. ReadWholeFile until replaced.
typedef unsigned char* (*SkeletonFileReader)(const char* path, size_t* size);
extern SkeletonFileReader SkeletonReadFile;

// A new bone tree from an XML skeleton; null when the file is missing, empty or
// its first bone has no child (the caller says so).
CTree* LOADSKELETON_XML(const char* path);
CTree* LOADSKELETON_XML_Memory(const unsigned char* data, size_t size);

// The skeleton an XML mesh file links, read from "<folder><skeletonName>.xml"
// into a new tree that becomes the mesh's `tree` (the old one is not freed) and
// is returned. Names resolve to the last bone that has them and the root is the
// last bone without parent; key translations are not read. No tree (null) when
// the file is missing or holds no bone. Bones cut off from the root are
// dropped, and the vertex bone slots of the mesh's object follow the new ids.
CTree* LOAD_SKELETON_XML(const char* folder, const char* skeletonName, BASIC3D_Mesh* mesh);
CTree* LOAD_SKELETON_XML_Memory(const unsigned char* data, size_t size, BASIC3D_Mesh* mesh);

// The tracks of an XML skeleton into the keys of an existing tree from key
// `key` on, bones matched by name; 1 when read. A file that cannot be read
// shows "Problem accessing file." and gives 0, the tree unchanged.
int LOADSKELETON_XML_ANIMONLY(const char* path, CTree* tree, int key);
int LOADSKELETON_XML_ANIMONLY_Memory(const unsigned char* data, size_t size, CTree* tree, int key);

// A DATAANIM animation into the keys of an existing tree from key `key` on,
// translations scaled to the tree; with `align` the shoulders and hips first
// turn to the file's rest offsets. 1 when read; a file that cannot be read or
// is shorter than its counts shows "Problem accessing file." and gives 0,
// the tree unchanged.
int LOADSKELETON_DATAANIM_ANIMONLY(const char* path, CTree* tree, int key, int align);
int LOADSKELETON_DATAANIM_ANIMONLY_Memory(const unsigned char* data, size_t size, CTree* tree, int key, int align);

// The writers of a tree over the key range above (kept within 0..1024): 1 when
// written; 0 without a tree, and with the file message when the file cannot be
// written (no partial file is left).
int WRITESKELETON_XML(const char* path, CTree* tree);
// The mesh's tree as the skeleton file "<folder><name>.skeleton.xml" that an XML
// mesh file links: bones named "node<id>", all 1024 keys, zero translations.
// 1 when written; 0 without a tree or when the file cannot be written (no
// message, no partial file).
int WriteSkeleton_XML(const char* folder, const char* name, BASIC3D_Mesh* mesh);
int WRITESKELETON_DATAANIM(const char* path, CTree* tree);

// The rotation a file stores for key k of a bone: the key's Euler angles'
// rotation times its quaternion.
CQuaternion SkeletonKeyRotation(const CNode* node, int k);

// Absolute pivots below `node` from pivots relative to their parents: `local`
// and `world` hold a matrix per id; the first 16 children of a bone are visited.
void RecursMatrices(CNode* node, CMatrix parent, CMatrix* local, CMatrix* world);

// Turns a bone so that its first child points along the file's rest offset
// (`fileDirection` of the child), by `factor` times the angle between them.
// The directions are per id, from the reader.
void TreeFromDataAnim(CNode* node, float factor, const CVector* restDirection, const CVector* fileDirection);
