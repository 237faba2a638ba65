// Vertex clustering of an object over the scene's texture slots: the rebuilt
// faces' colour texture goes into the first free slot. Also the texel read and
// write of a slot under a mapping.
#pragma once

class CObject3D;
struct CVertex;

// Clusters obj in place (see the kernel in modelling/decimate/cluster.h),
// sampling Scene's textures, and puts the new texture into the lowest free
// slot, uploaded. When no slot is free, or the kernel refuses the object,
// nothing changes; when no face is rebuilt no slot is taken.
void Delaunay(CObject3D* obj);

// R, G and B of slot's texel under (u, v), the mapping repeating every 1.0;
// white for a slot outside the table or without a texture.
void ColorTex(int slot, float u, float v, int* r, int* g, int* b);
// Writes (r, g, b, 255) at the texel under the vertex's mapping; nothing for a
// slot without a texture or a null vertex.
void SetTex(int slot, int r, int g, int b, CVertex* vertex);
