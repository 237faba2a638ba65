// Texture tools on the editor's scene: the random-noise texture and the
// refresh of the added objects' buffers while the scene is super-rendered.
#pragma once

#include "foundation/vector.h"
#include "modelling/texture/noise.h"  // noise, NOISE_SIZE, PRIME1, PRIME2

// The noise texture (256 x 256 RGBA, texel (x, y) at byte 4 (256 y + x)) and
// the copy it was built as, from which scripts reset it.
extern unsigned char ptr_rand[NOISE_BYTES * 4];
extern unsigned char ptr_rand_backup[NOISE_BYTES * 4];
// Perlin's reference permutation of 0 to 255, which shakes the noise bytes.
extern const unsigned char perm[256];

// Builds ptr_rand: red from noise, green the red channel moved by PRIME1
// columns and PRIME2 rows (wrapping), blue and alpha 0; then copies it into
// ptr_rand_backup.
void RandomTexture();
// Rebuilds the green channel of ptr_rand from its red one, as RandomTexture does.
void RandomTextureGreen();

// While the scene is super-rendered: every added object marked changed is
// unmarked and, unless it shares the geometry of another added object (its
// Impostor index), gets its vertex buffer rebuilt, which the added objects
// sharing its geometry then take. Outside super-rendering nothing changes.
void UpdateAddedSuperRendu();
