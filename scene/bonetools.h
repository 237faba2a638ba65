// Helpers of the scene's bone-tree tools that callers outside the scene object
// use: the arc count of a screen circle and the bone indices packed in a vertex.
#pragma once

struct CVertex;

// Arcs of a circle of screen radius r in a view `width` pixels wide: 12 to 32.
int CircleArcCount(float r, float width);

// The four 16-bit bone indices that a skinned vertex keeps in its second
// mapping coordinates.
void GetBoneIndices(const CVertex& v, short out[4]);
void SetBoneIndices(CVertex& v, const short in[4]);
