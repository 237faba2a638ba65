// Reading values off a face at a point (mapping pairs, texture colours), writing
// single texels, flood fills over face neighbours (normal agreement, groups,
// the rim of an unfinished region), the mean normal of a tag, and two grid
// utilities: a bit set and a one-pass growth of filled cells.
#pragma once

#include "foundation/vector.h"
#include "modelling/transfer/grid3d.h"  // Required for: UCVector2

class CObject3D;
struct CRGBA;
struct IMAGE_DATAS;

// A texture as the samplers and writers see it: RGBA rows of Width texels.
// Null pixels or a side below 1 is an empty slot.
struct TexturePixels {
  unsigned char* Pixels;
  int Width;
  int Height;
};

// The weights w0, w1, w2 with p = w0 c0 + w1 c1 + w2 c2 (c taken as vectors from
// the origin), divided by their sum: the barycentric coordinates of p's central
// projection onto the plane of c0 c1 c2. False, with NaN weights, when the
// system is singular or the sum is 0.
bool FaceWeights(const CVector& c0, const CVector& c1, const CVector& c2, const CVector& p, float w[3]);

// Mapping coordinates of the face at p: the weights of p against the corners'
// Calc positions applied to the corner vertices' Map pairs, extrapolated outside
// the triangle. NaN for a face index or a corner outside the object, or a
// singular face.
CVector2 FaceMapCoord(CObject3D* obj, int face, CVector& p);
// The same, and the largest of the three weights in *out (when out is given).
CVector2 FaceMapCoordRemap(CObject3D* obj, int face, CVector& p, float* out);

// Colour 0xRRGGBB of the face's texture (slots[nT]) at p, from the Calc
// positions; the mapping wraps into 0..1. White for an empty or missing slot, a
// non-finite mapping or a texel past the image.
int FaceColorie(CObject3D* obj, int face, CVector p, const TexturePixels* slots, int nbSlots);
// The same from the Stok positions, as three bytes.
void FaceColorieStok(CObject3D* obj, int face, CVector p, const TexturePixels* slots, int nbSlots, int& r, int& g,
                     int& b);
// The two samplers on a texture the caller resolved (nT is not read).
int FaceColorie(CObject3D* obj, int face, CVector p, const TexturePixels& tex);
void FaceColorieStok(CObject3D* obj, int face, CVector p, const TexturePixels& tex, int& r, int& g, int& b);

// Writes the texel at the mapping (wrapped from -16 widths up; below, by floor):
// R, G, B the low 8 bits of (int)(channel x 255), A 255. An empty texture or a
// non-finite mapping writes nothing.
void SetTex(TexturePixels& tex, CRGBA& colour, CVector2& mapping);
void SetTex(TexturePixels& tex, CRGBA& colour, UCVector2& mapping);
void SetTex(IMAGE_DATAS* image, CRGBA& colour, CVector2& mapping);
// Writes pixel i (0 to nbPixels - 1) of an RGBA buffer the same way.
void SetCol(char* rgba, int nbPixels, int i, CRGBA colour);

// Tags with tag the faces reachable from face through untagged faces across
// edges whose two faces' Norm have a dot product above cosLimit. Tag 0 does
// nothing.
void TagCloseToCloseFacesN(CObject3D* obj, int face, int tag, float cosLimit);
// The normalised sum of Norm over the faces whose tag equals tag (both alike).
CVector NormalPlane(CObject3D* obj, int tag);
CVector NormalPlane2(CObject3D* obj, int tag);
// Numbers the connected face groups 1, 2, ... in tag (lowest face first) and
// returns the number of groups plus one. Needs the neighbour indices.
int TagSelectingFacesCloseNear(CObject3D* obj);

// Finished faces met around an unfinished region: face indices, growing as
// needed (first 8,192 places); the caller clears the count (and the tags)
// before a fill.
extern int* MapCoordFaces;
extern int nbMapCoordFaces;
// Appends a face index; false, nothing written, when the list cannot grow.
bool AddMapCoordFace(int face);
// Releases the list (count 0).
void FreeMapCoordFaces();
// From face through faces not yet finished (tag3 0) and untagged: each gets tag
// 1; a finished face reached (tag3 not 0) is appended to MapCoordFaces, tagged 1
// and not passed through (reached twice, appended twice).
void TagCloseFaceMapCoord(CObject3D* obj, int face);
// The same with the finished marks in remapped (one per face of the object)
// instead of tag3.
void TagCloseFaceMapCoord(CObject3D* obj, int face, const short* remapped);

// Bit i = y n + x of an n x n bit set (n n / 8 + 1 bytes): 0 for a negative x
// or y (or n), 666 for i above n n. HASHSET sets the bit (nothing in those two cases).
int HASHGET(unsigned char* bits, int x, int y, int n);
void HASHSET(unsigned char* bits, int x, int y, int n);

// One growth pass over a w x h grid of pairs (u below -555 is empty): each
// filled inner cell, x outer then y, copies itself into its empty 4-neighbours.
void Propagation(CVector2* grid, int w, int h);
