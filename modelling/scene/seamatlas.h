// Seam and group atlases over the editor's scene: the charts' checker atlas
// stored in a free texture slot with the object's mapping moved into it, the
// upright charts without a texture, and the repeat of the texture of face 0.
#pragma once

class CObject3D;

// Charts cut where face normals meet at a dot product of thr or less (across
// coincident vertices with near), projected, given checker tiles packed into
// a new slot of Scene, and the mapping moved into each chart's tile. Refused
// with "Can not insert a new texture." when no slot is free (or the slot
// loaders are not bound to Scene), and refused above
// 32,767 charts, with only the face tags, neighbours and Radius changed. 0.
float MappingCoordsSeams(CObject3D* obj, float thr, bool near);
// The same charts, each projected upright; no texture, texture numbers kept.
void MappingCoordsSeamsBase(CObject3D* obj, float thr, bool near);
// A 32 x 32 checker tile a connected part, packed into a new slot; the mapping
// of each part moved into its tile. Refused as MappingCoordsSeams.
void UnwarpGroupTexture(CObject3D* obj);
// The mapping scaled to repeat the texture of face 0 every c pixels. Only
// Modified changes when face 0's texture is outside the slots or empty, or c
// is not above 0.
void RewarpGroupTexture(CObject3D* obj, int c);

