// Bone-tree files: XML skeletons and DATAANIM animations, read into a new or an
// existing tree and written from one.
#pragma once

class CTree;

// The key range of a transfer: 0 and 1024 for the whole animation; a start of
// -8, -16 or -24 asks for a fitted reading over that many keys.
extern int START_XML_SKELETION_ANIM;
extern int END_XML_SKELETION_ANIM;

// A new bone tree from an XML skeleton; null when the file holds no valid tree
// (the caller says so). No XML reader exists in this build: always null.
CTree* LOADSKELETON_XML(const char* path);

// The readers of animation tracks into an existing tree at key frame `key`,
// and the writers of a tree: 1 when done. None exists in this build: each shows
// "Problem accessing file." in the information window and returns 0, the tree
// unchanged and no file written.
int LOADSKELETON_XML_ANIMONLY(const char* path, CTree* tree, int key);
int LOADSKELETON_DATAANIM_ANIMONLY(const char* path, CTree* tree, int key, int animOnly);
int WRITESKELETON_XML(const char* path, CTree* tree);
int WRITESKELETON_DATAANIM(const char* path, CTree* tree);
