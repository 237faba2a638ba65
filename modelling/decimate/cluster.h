// Vertex clustering on a 256 x 256 x 256 grid over the object's box: the first
// vertex met in a cell stands for the cell, faces that use another vertex of a
// cell are rebuilt on the cells' representatives, each with its own 2 x 2 texel
// patch of a new colour texture painted from the colours it showed.
#pragma once

class CObject3D;

// An RGBA image the clustering reads: Width x Height texels of four bytes,
// rows one after the other. Null pixels: the slot holds no texture.
struct ClusterImage {
  const unsigned char* Pixels;
  int Width;
  int Height;
};

// The byte offset of the texel under (u, v) in a Width x Height image: the
// coordinates repeat every 1.0 (x = (int)(Width u) mod Width, a true modulo,
// likewise y); a mapping that is not a number, or an image of more texels than
// byte offsets can count (past 2^61), reads texel 0.
long long ClusterTexelOffset(int width, int height, float u, float v);

// R, G and B of the texel under (u, v); white for an image without pixels.
void ClusterSample(const ClusterImage& image, float u, float v, int* r, int* g, int* b);

// What the clustering made besides the new mesh: the number of rebuilt faces
// and their texture (malloc, the caller's), Side x Side texels, all white but
// the painted cells; no pixels and side 0 when no face was rebuilt.
struct ClusterTexture {
  unsigned char* Pixels;
  int Side;
  int Collapsed;
};

// Clusters obj in place. slots[0 .. nSlots - 1] are the textures that the face
// texture indices name (an index outside them samples white); newSlot is the
// texture index the rebuilt faces take. The representatives' copies on the
// rebuilt faces carry the sum of their cell's sampled colours (first face's
// texture, at each vertex's mapping) and the cell's vertex count in flags;
// merged vertices stay in the array, unused. False, with obj unchanged and no
// texture, for a null object, one without vertices, faces with corners outside
// the vertex array, a negative newSlot or counts past the int range.
bool Delaunay(CObject3D* obj, const ClusterImage* slots, int nSlots, int newSlot, ClusterTexture* texture);
