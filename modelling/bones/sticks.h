// Stick puppets from temporary nodes (a generated box or a stretched copy of
// a bank object per link between a node and its child) and the replacement
// of an object's mesh by a bank object that takes over the nearest binding.
// "Replace Skin by Generated Stick Puppet" (8960), "With Bank 1".."4" under
// "Replace Skin with Stick Puppet" (9217, 9218, 9473, 9474) and under
// "Replace Object" (11009, 11010, 11265, 11266).
#pragma once

#include <vector>

#include "foundation/vector.h"

class CObject3D;
class CNode;

enum {
  STICKS_MAX = 8192,  // room of the world object table
  STICKS_OK = 0,
  STICKS_NO_NODES = 1,  // no temporary node: nothing done
  STICKS_TOO_MANY = 2,  // more sticks than the world table holds: nothing done
};

// One link between a node and one of its children: from the node's pivot to
// the child's, its length and unit direction.
struct StickLink {
  CVector from, to;
  float length;
  CVector dir;
};

// The links of the first `count` nodes (clamped to 0..256), in node order and
// within a node in child order; null nodes and children are skipped, and so
// are links of length 0 (they make no stick). lmax receives the longest
// length (0 without links).
void StickLinks(CNode** nodes, int count, std::vector<StickLink>* links, float* lmax);

// A generated stick: a box of t x t x length lying from the link's start to
// its end, centred on its own position (Coo at the stick's centre, Status 0).
CObject3D* GeneratedStick(const StickLink& link, float t);
// A copy of bank scaled to w x w x length along the link (an axis where the
// bank's extent is 0 keeps scale 1), centred on its own position, Status 2,
// normals recalculated. ext holds the bank's box extents.
CObject3D* BankStick(CObject3D* bank, const CVector& ext, const StickLink& link, float w);

// The sticks of a node table, appended to sticks (owned by the caller): the
// generated ones without a bank (thickness 0.075 x the longest link), else
// copies of the bank (thickness 0.1 x the longest link), and then the bank
// object is renamed "PUPPET". STICKS_NO_NODES or STICKS_TOO_MANY change
// nothing.
int BuildSticks(CNode** nodes, int count, CObject3D* bank, std::vector<CObject3D*>* sticks);

// A copy of bank named "PUPPET" at obj's Coo and Rot whose vertices take the
// four bone indices and weights of obj's vertex nearest in world position
// (the first of equal candidates), Status 0; both objects' Calc are
// recalculated. Null (nothing changed) without a bank, or when obj has no
// vertices.
CObject3D* ReplaceFromBank(CObject3D* obj, CObject3D* bank);
