// Hair-like chain motion: a chain of bones that trails behind the motion of
// its first bone over a range of keys, written into the chain's quaternion keys.
#pragma once

#include "modelling/bones/keyranges.h"  // Required for: KeyRangeResult

class CTree;

enum { HAIR_CHAIN_MAX = 128 };

// "Animate Recurs like Hairs" (30720): the chain is the bone whose Id is
// selected, then each first child down to a bone without children (at most
// 128 bones, stopping at a bone already in it). For every key S to E - 1 a
// drag against the motion of the chain's first bone since the previous key
// and a return towards each bone's position at the call are integrated into
// a rotation, once forwards and once backwards through the range (a loop),
// and the two are averaged into the chain's KeyQuaternion keys. S and E are
// clamped to 0..1023; only those keys of the chain change (the current pose
// is left at key S with the chain's rotations neutral). Zero-length segments,
// motions and axes give no rotation, so every key stays finite.
// KEYRANGE_NOTHING when E is not above S; KEYRANGE_UNCHANGED without a tree,
// a bone of that Id, or a parent of it.
int AnimateRecursLikeHairs(CTree* tree, int selected, int S, int E);
