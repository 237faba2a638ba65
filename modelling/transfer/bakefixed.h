// Two chart bakers on the calling thread: the fixed-resolution baking (the whole
// reference, unculled, into charts whose size follows a resolution; optionally
// the reference's bone seen at each vertex), and the mapping transfer (the
// reference's own mapping read back per corner, no image made).
#pragma once

#include "modelling/transfer/bakeref.h"

class CObject3D;

enum { BAKE_FIXED_SIDE = 2048, BAKE_TRANSFER_SIDE = 1024 };

// Mapping pair of a corner that no reference face covered.
constexpr float BAKE_NO_COORD = -666.0f;

// Charts by flood fill alone (no growth), each of side (int)(ratio^1.17 x
// resolution + 1), at most 2048; every reference face is drawn. With bones,
// out->Bones takes per vertex the bone (first corner's slot 0) of the
// reference face seen at its chart texel, 0 where none is. The target and
// reference are only read. Refused: a bad object, a target without faces, a
// resolution below 1, too many charts, charts whose texels together exceed the
// largest atlas (16,384 x 16,384: checked before any is drawn), an atlas that
// cannot be halved to fit.
BakeResult BakeFixedResolution(CObject3D* target, const CObject3D* reference, const TexturePixels* slots,
                               int nbSlots, int resolution, bool bones, BakedAtlas* out);

// Charts as the reference baking; each is looked at through a 1024 x 1024
// buffer of the reference's interpolated mapping (faces whose box meets the
// chart's box, with a usable slot) and every corner of the chart takes the
// pair under it, (-666, -666) where no face was drawn. The chart's faces take
// the slot of the last reference face drawn (they keep their own when none
// was). Then the vertex mapping is rebuilt and the target marked modified.
// False, with nothing changed, for a bad object or one without faces, more
// charts than BAKE_MAX_CHARTS or no memory.
bool TransferMappingFromReference(CObject3D* target, const CObject3D* reference, const TexturePixels* slots,
                                  int nbSlots);
