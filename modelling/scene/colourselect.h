// Colour tests over the scene's texture slots: the texel colour under a
// mapping, whether an object's textures hold transparent texels, and the face
// selection grown from the colours under the selected faces.
#pragma once

#include <vector>

#include "foundation/vector.h"

class CObject3D;

// The texel colour of the slot at a mapping as 0x00BBGGRR, coordinates
// repeating every 1.0 (negative ones by a true modulo); white (0xFFFFFF) when
// the slot is outside the table or not present, or the mapping is not a number.
int ColorMapping(int slot, CVector2 mapping);

// True when a present texture (slot below 448) used by a face of the object
// holds a texel whose alpha is below 250.
bool ObjectWithAlpha(CObject3D* obj);

// Distinct colours (0x00BBGGRR) in the order first met, and the table of the
// colours alike to one of them, built on first use for the tolerance in force.
struct COLORDATA {
  std::vector<int> colours;
  std::vector<unsigned long long> seen;
  std::vector<unsigned long long> alike;
  int alikeTolerance = -1;

  void Add(int colour);
  bool Alike(int colour, int tolerance);
};

// True for the strict colour tolerance (channel distance 3), false for the
// partial one (7). SelectColouredBasic sets it before its tests.
extern bool FaceTheSameColorStrict;

// One face: its texture is present, one colour of its 16 samples is alike to a
// seed colour and, with normals, its normal's dot with n is above 0.7.
bool _FaceTheSameColorCD(CObject3D* obj, int face, COLORDATA* seeds, int normals, CVector& n);
// The face and every neighbour it has (f01, f12, f20).
bool FaceTheSameColorCD(CObject3D* obj, int face, COLORDATA* seeds, int normals, CVector& n);
// Grows face tags level by level from face s through faces passing the
// neighbourhood test; the region ends with tag 1.
void recursFaceTheSameColorCD(CObject3D* obj, int s, COLORDATA* seeds, int normals, CVector& n);

// Adds to the face selection (tag2) the faces whose colours resemble those under
// the selected textured faces: grown from them (whole 0) or anywhere (whole 1),
// with the normal test when normals is 1, strict or partial tolerance. Face tags
// end 1 on the faces found. Faces with corners outside the vertex array leave
// the object unchanged.
void SelectColouredBasic(CObject3D* obj, int normals, int whole, int partial);
void SelectColoured(CObject3D* obj, int whole, int partial);
void SelectColouredNorm(CObject3D* obj, int whole, int partial);
