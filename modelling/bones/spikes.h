// Spike trees: a root in the middle of a ball-shaped body, one node in every
// opening through which the surface leaves the marker around it, and with
// spike depth 2 one more node towards each spike's tip.
#pragma once

#include "foundation/vector.h"      // Required for: CVector
#include "modelling/bones/nodal.h"  // Required for: NodalWork, NodalProbe

class CNode;
class CObject3D;

// Spike growth: face and every face reached from it through neighbours whose
// ring fraction is at least ring and (strict 1) with a corner p such that
// normal . p + offset > 0.1 radius get a growth mark; nothing from a face
// already marked.
void recursFacesSpikeSeuil(NodalWork& w, int face, float ring, CVector normal, float offset, float radius, int strict);
// The spikes around root: every opening of the probe at point becomes a child
// (at most 128), its faces bound to it; with depth 2 the first 32 spikes look
// for a tip.
void RecursNodalSpike(NodalWork& w, int level, int depth, CNode* root, CVector point, float radius);
// The tip of one spike: the first opening within a cosine of 0.75 of
// direction becomes the spike's only child.
void RecursNodalTreeSpike(NodalWork& w, int level, CNode* spike, CVector point, float radius, CVector direction);

// The spike generator (spike depth 1 or 2). Returns the node count left in
// RNT_Nodes; 0 with nothing changed for a null object, a corner outside the
// vertex array or no selected face. probe null: the marker probe.
int NodalSpikeFromFaces(CObject3D* obj, int depth, const NodalProbe* probe = nullptr);
