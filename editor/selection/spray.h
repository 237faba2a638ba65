// Spray painting into the selected object's textures and bump maps: the mouse
// ray to the face under it, the round brush stamped into the slot of every
// face around it within that face's mapping triangle, the flood fill of a
// coplanar region and the colour pick.
#pragma once

class CObject3D;
struct CVector2;

// One frame of the spray tool: painting or picking by the keys held, the
// end-of-frame undo snapshots and refresh flags, the view turned by the right
// button.
void Spraymania();

// One brush application at screen point (x, y) on object `object` of the
// current table; object when a face was hit, else -1.
int CalcSprayApply(int object, int x, int y);

// Stamp the brush centred on mapping (u, v) into texture (bump) slot `slot`,
// limited to face TAG_BUMP_COLOR_SPRAY_FACE of the selected object.
void PatchTexture(int slot, float u, float v);
void PatchBumpMap(int slot, float u, float v);
// Fills the mapping triangle of every groupMark face of object with the brush
// colour; alpha is kept.
void FloodTexture(CObject3D* object);

// Depth-bounded floods over the neighbours from face: the selected flag, and
// the groupMark of the faces parallel to face `reference`.
void SPRAYTagNearToNearFaces(int depth, CObject3D* object, int face, int reference, int value);
void SPRAYTagCoplanarFaces(int depth, CObject3D* object, int face, int reference, int value);

// The brush colour from the texel under (x, y) on object `object`.
void PickObjectRGB(int object, int x, int y);
// The texel index of wrapped mapping (u, v) in a w x h image, within it.
int SprayTexelIndex(int w, int h, float u, float v);

// Texel (x, y) of the slot being stamped lies in a groupMark face's mapping
// triangle (always true without left Shift).
bool test_bound_single_face(int x, int y);
// Texel (x, y) passes the limit of face TAG_BUMP_COLOR_SPRAY_FACE.
bool test_bound_face(int x, int y);
// uv lies in the mapping triangle of the face (always true without left Shift).
bool InsideTri(CObject3D* object, int face, CVector2& uv);
// Widens the row spans minx / maxx (rows entries each) by the edge (x0, y0) -
// (x1, y1); rows outside 0 .. rows - 1 are left out.
void line(int x0, int y0, int x1, int y1, int* minx, int* maxx, int rows);

// Uploads again the texture of every present slot the faces of object use.
void UpdateObjTextureSpray(CObject3D* object);

// Before a save while the tool is on: the painted slots get new stored copies.
void SprayBeforeSave();
