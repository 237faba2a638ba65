// Border loops and hole closing: open edges gathered into a directed edge list,
// one loop walked through them by nearest start point, and the flat patch that
// fills the loop through the selected vertices (tag2). Objects whose faces have
// corners outside their vertex arrays are refused.
#pragma once

class CObject3D;
class CFigure;

// The loop through the first open edge (in face order, edges longer than
// SMALLF, neighbours by coincident positions): polygon gets its vertex indices
// in walking order. False when the walk does not come back to its first edge.
// Face tags, selections and positions are left as they were.
bool CalculateFigureClosingEdges(CObject3D* object, CFigure& polygon);

// Fills the hole whose open edges join selected vertices with a triangulated
// patch on the hole's fitted plane, appended with vertices of its own and
// selected faces. direction (+1 or -1) turns the patch over; keepFlat leaves
// the selected border vertices and the patch on the plane. 0 when the hole was
// closed, 1 otherwise (the patch is appended even when the triangulator fails).
int CloseObjectSelectedVertex(CObject3D* object, float direction, bool keepFlat);
