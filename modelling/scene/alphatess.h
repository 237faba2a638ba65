// Faces cut to the opaque part of their textures, and mappings squeezed into
// the opaque rectangle of each texture; both read the editor scene's texture
// slots.
#pragma once

class CObject3D;

// The selected faces (tag2) tessellated into 64 triangles each (AlphaTess2:
// 256), the small triangles whose texture is transparent (alpha below 16) at
// their three corners and centre dropped, the rest welded, merged and joined
// to the unselected faces. With every face selected, or every selected face
// transparent, the tessellated object comes back with its face tags (1
// transparent, 2 kept). A face whose slot holds no texture counts as opaque.
// Without a selected face the message "You can not apply such operation
// without selection of faces." and null; null also for face corners outside
// the vertex array. The source keeps its geometry; its face tags are rewritten.
CObject3D* AlphaTess(CObject3D* obj);
CObject3D* AlphaTess2(CObject3D* obj);

// In place: every vertex used by a face of slot 0 ... 447 has its mapping
// moved into the slot's rectangle of non-transparent texels, widened by 1.5
// texels and clamped to 0 ... 1 (a vertex of faces of several slots takes the
// last one's). Vertices no such face uses keep their mapping, as do faces'
// corner mappings; a slot without a texture counts as opaque everywhere.
void AdaptToClamp(CObject3D* obj);
