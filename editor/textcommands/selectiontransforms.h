// The transforms that the command lines apply to the selected objects of the
// scene they are given, and the placement point of a new primitive.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class QEL;

// Where a new world (added) object goes, from the editor's Scene: the current
// object of that table (its placement computed and its box, from the world
// positions, stored) gives its position (PGEdit.application 0), that position
// with y = box top - dy / 2 (1) or box bottom + dy / 2 (2), dy / 2 in integers.
// (0, 0, 0) when that table has no current object.
CVector ProcessGenerateParametersSWorld();
CVector ProcessGenerateParametersSAdded();

// Turns the current object by the angles (degrees): in vertex mode its tagged
// vertices about their mean, in bone-tree mode the world object's tree,
// otherwise its rotation. Nothing without a current index.
void script_RotSelectedWO(QEL* scene, int ax, int ay, int az);
// Mirrors as the editor's flip does: scales the vertices of every selected
// object in multiple selection, else of the current object (not in bone-tree or
// lights mode; a world object's nodes outside vertex mode too), turns their
// faces over and recomputes their normals.
void script_ScaleSelectedWOraw(QEL* scene, float sx, float sy, float sz);
// The plane a flip keeps in place on axis a (0 x, 1 y, 2 z): the side of the
// object's local box toward which its vertices lie (their mean), the lower
// side on a tie.
float FlipSidePivot(CObject3D* o, int a);
// Shifts every vertex's coordinate a by d.
void ShiftVertices(CObject3D* o, int a, float d);
// Scales the current object's vertices, and, for a world object outside vertex
// mode, the pivots and first 256 translation keys of its nodes. A world object
// with a bone tree is left alone.
void script_ScaleSelectedWOa(QEL* scene, float sx, float sy, float sz);
// Reverses the winding of the current object's selected faces, or of every face
// when none is selected; normals recomputed.
void InvSelectedWOaa(QEL* scene);

// The mean local position of the object's tagged vertices, their count in
// *tagged; (0, 0, 0) when none is tagged.
CVector TaggedMean(const CObject3D* o, int* tagged);

// One vertex-merge step on the object: the first face in a closed part of the
// mesh with two edges shorter than the threshold collapses to its mean and
// coincident vertices are welded; returns that face's index, or -1 (object
// unchanged) when no face qualifies. Callers repeat it until -1.
int MergeSingle(CObject3D* object, float threshold);
// The scaling factors of the last scaling lines and dialogs (1.0 at start);
// SCALING_FACTOR is also the threshold MERGEVERTICES passes to MergeSingle.
extern float SCALING_FACTOR, SCALING_FACTORX, SCALING_FACTORY, SCALING_FACTORZ;

// Fills the rectangle (x0, y0)-(x1, y1) of a byte map (value at
// map[x + stride * y], 0 = not set yet) with plasma noise drawn from the
// reproducible random table; only cells still 0 are written.
void sc_genereclouds(unsigned char* map, int stride, int x0, int y0, int x1, int y1);

// Moves the current thing of the editor's mode by (dx, dy, dz): the vegetal at
// the current index in vegetation mode, the selected light in lights mode, the
// world object's bone tree in bone-tree mode, else the current object.
void script_MoveSelectedWO(QEL* scene, float dx, float dy, float dz);
// Grows the current object's extent by the amounts: each axis by
// (d + m) / m, m its largest absolute vertex coordinate (1 when m is not above
// SMALLF2); in bone-tree mode the tree by the same rule on its own extent; in
// lights mode the selected light's range grows by dx + dy + dz (at least 0.1).
void script_ScaleSelectedWO(QEL* scene, float dx, float dy, float dz);
// One object of a multiple selection grown relative to the group of extents
// (ex, ey, ez) and centre c: its position moves away from c by the factors and,
// unless `keepSize`, its vertices scale by them; metaballs scale uniformly in
// place. Lights and bone-tree modes act as script_ScaleSelectedWO.
void script_ScaleSelectedWOmulti(QEL* scene, int keepSize, float dx, float dy, float dz, float ex, float ey, float ez,
                                 CVector c);
// The scale steps SPOSX (code 5), SNEGX (4), SPOSY (3), SNEGY (2), SPOSZ (1),
// SNEGZ (0): a step of 1 when `large`, else 0.1, on the path, the shaping path,
// the tagged vertices, the multiple selection (spread only when `keepSize`) or
// the current object, whichever the editor's mode names first.
void SPOSNEGXYZ(QEL* scene, int code, int large, int keepSize);
// Turns the selected objects of the active table as one group about the centre
// of their common box (world positions); the turn is baked into the vertices.
void script_RotSelectedWOm(QEL* scene, float ax, float ay, float az);

// Moves the tagged vertices by delta / 4; every morph key follows, the move
// taken in the vertex's normal frame and given back in the key vertex's own.
void script_MoveVertices(CObject3D* object, CVector delta);
// The principal axes of the tagged vertices (unit eigenvectors of their
// covariance) into AxisX, AxisY, AxisZ; nothing without a tagged vertex.
extern CVector AxisX, AxisY, AxisZ;
void CalculateAxisVertexCloud(CObject3D* object);
// Whether face `face` lies in a closed part of the mesh: it and its three edge
// neighbours have all their neighbours, and so has every face sharing a vertex
// with it.
bool insideobject(CObject3D* object, int face);
// Copies each face's selection tag into its group value (CFace::tag) and
// returns the number of selected faces.
int setTagsBeforeApply(CObject3D* object);
