// Fur: the strand mesh, and strands scattered over an object's faces by area
// and stood on its surface, gathered into one object.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// The strand "OBJ": two sheets 0.01 apart in y (vertices 0 to 7 and 8 to 15),
// each a ribbon 2w wide in x that rises from the origin to height h and then
// runs level to z = 3w; mapping rows v 0, 0.333, 0.666, 1 from root to tip. The
// upper sheet faces the other way. Every face tag 0, normals made. The caller
// releases it (DeleteObject).
CObject3D* Plume(float w, float h);

// The fur of base: seeds scattered over its faces in order (Calc corners,
// NormCalc normals, so the caller places it first), density x 0.0015 x twice
// the face area added to a running value carried across faces, one seed each
// time it passes 1; one strand stood on each seed along its normal (against it
// when base's Status is non-zero), turned by dir and by a random angle about x.
// Draws two staticrandom values per seed while scattering, then four per seed
// while placing; the strand's Calc and NormCalc are overwritten. The result
// (owned by the caller) is centred on its box, Coo that centre, Rot 0, every
// face on the texture, named "FUR", Modified set; it is empty without seeds. Null, with no value drawn, for a null argument, a
// face corner outside either vertex array, or a strand count whose builder
// passes the int range or cannot be allocated.
CObject3D* FurStrands(CObject3D* base, CObject3D* strand, const CVector& dir, int density, int texture);
