// Surface information carried from one object onto another along the source
// faces' normals: mapping coordinates onto vertices, texels onto textures.
#pragma once

class CObject3D;
struct CFace;
struct CVector;
struct CVector2;

// Gives the tagged faces' vertices of `destination` (the selected faces, or all
// when none is selected) the mapping of the nearest `source` surface met along
// any source face's normal. Unreached vertices keep their mapping.
void ProjectMapping(CObject3D* destination, CObject3D* source);

// Copies the source textures' texels onto every facing destination face's
// texture, red, green and blue; the destination's alpha is kept.
void PasteTexture3d(CObject3D* destination, CObject3D* source);

// Mapping coordinates (u, v) at point h of face g from its corners' world
// positions and mapping. False when the face is degenerate or its mapping is
// not finite.
bool ProjectionMappingAt(const CFace& g, const CVector& h, float* u, float* v);

// The same for the triangle of corners p[0..2] with mapping m[0..2]: the
// corners' matrix solved when it is clear of singular, else the edge-vector
// weights. False for a degenerate triangle or a mapping that is not finite.
bool MappingAtPoint(const CVector corners[3], const CVector2 mapping[3], const CVector& h, float* u, float* v);
