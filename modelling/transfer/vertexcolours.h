// Textures made from vertex colours: every face gets a 2 x 2 block of its own
// holding its three corner colours and their mean, and its corner mapping
// points at the centres of the three corner texels. The colour of a vertex is
// its Diffuse r, g, b; a channel c is the byte (int)(c x 255), low 8 bits kept.
#pragma once

class CObject3D;
struct IMAGE_DATAS;

// Largest side of the square grid texture (the renderer refuses more).
enum { VCOLOR_GRID_MAX_SIDE = 16384 };

// Blocks a row of the square grid for n faces: 16 k, with k the smallest whole
// number for which (16 k)^2 holds n blocks (never below the rounding rule
// k = (int)(sqrt(n) / 16 + 0.9375)); the side is 32 k texels. 0 for n <= 0.
int VerticesColorGridK(int n);

// The square grid: an opaque white side x side texture (malloc, the caller
// frees it) with face i's block at column i mod 16 k, row i div 16 k: corner 0
// top left, corner 1 top right, corner 2 bottom right, the mean bottom left.
// The object is only read. Null for an object without faces, a corner outside
// the vertex array, a side above VCOLOR_GRID_MAX_SIDE or no memory.
unsigned char* VerticesColorGridImage(const CObject3D* obj, int* side);
// Points every face's corner mapping at its corner texels of that grid, sets
// its nT to slot and rebuilds the vertex mapping from the faces. False, with
// nothing changed, when the object gives no grid image.
bool VerticesColorGridMapping(CObject3D* obj, int slot);

// The packed form: the 2 x 2 tiles (corner 0, corner 1 on the top row, corner 2
// and the mean below) are placed by the atlas packer into an atlas filled with
// opaque black; out receives it (alpha flag 1, the caller frees the pixels),
// every face is mapped onto its tile and gets nT 0, and the vertex mapping is
// rebuilt. False, with the object and out untouched, for an object without
// faces, a corner outside the vertex array, more tiles than the packer takes or
// an atlas that cannot be allocated.
bool GenerateTextureFromVerticesColorImageDatas(CObject3D* obj, IMAGE_DATAS* out);
