// One world or added object drawn in the editing style of the 3D view, and the
// face-edge line lists of its edges and bone colours.
#pragma once

#include <functional>

class CObject3D;
class CVertexBuffer;

// Draws world object n (a valid index); the four floats are not read.
void do_aff_wo(int n, float = 0, float = 0, float = 0, float = 0);
// Draws added object n (a valid index); the four floats are not read.
void do_aff_woadded(int n, float = 0, float = 0, float = 0, float = 0);

// A line list (positions and RGBA colours) of the three edges of every face of
// o at its local positions, each face in the colour colourOf gives for its
// three corner indices; faces naming a vertex outside o add none.
CVertexBuffer* FaceEdgeLines(const CObject3D* o, const std::function<const float*(const int corners[3])>& colourOf);

// Draws vb as a line list the way the renderer draws its 3D line batch: the
// built-in colour effect (its "MODEL" the world-view-projection) and vb in
// place of the current effect and buffer, which come back afterwards.
void DrawLineList(CVertexBuffer* vb);
// The same with effect (null: the buffer's own) set up by the caller.
void DrawLineListWith(CVertexBuffer* vb, CVertexBuffer* effect);
