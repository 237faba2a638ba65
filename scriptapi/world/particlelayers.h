// Particle systems filled whole: a layer of clouds drawn from a grey picture
// and grass over the faces of a world object, each frozen into its static
// buffer and put into a slot of the current bank.
#pragma once

#include "foundation/vector.h"
#include "scene/particlebanks.h"

class CObject3D;
struct Variable;

enum {
  CLOUDS_COUNT = 4096,           // clouds a layer holds
  CLOUDS_PICTURE_BYTES = 65536,  // the 256 x 256 texels a layer reads
  CLOUDS_MAX_DRAWS = 1 << 20,    // texel draws a layer may make
};

// Fills s (a cloud layer, empty) from the first 65,536 bytes of pixels: two
// values of the reproducible table a draw pick a texel; one brighter than 230
// adds a cloud at (8 dim - f 0.0016 dim, high, 8 dim - h 0.0016 dim) with its
// grey as colour, size 35 and texture nt, until 4,096 are placed or 1,048,576
// draws were made (one log line). The number of clouds placed.
int FillClouds(particules* s, const unsigned char* pixels, int nt, float dim, float high);

// 1 when p is covered by a world object other than n: its box holds p
// strictly in x and z, the vertical segment from p.y - 2 to p.y + 2 hits it
// above p (a smaller y), on a face whose texture is not nt; 0 otherwise.
int TextureObjectForGrass(int n, CVector p, int nt);

// Blades a face of world object o gets: 25/512 of its box's x-z area.
long long GrassPerFace(const CObject3D* o);
// Grass over the faces of world object n whose texture is nt, grass texture
// ntgrass: GrassPerFace blades a face at random points of it, a covered point
// drawn again up to five times (the face then gets no more). s must hold them.
void FillGrass(particules* s, int n, int nt, int ntgrass);

int script_create_clouds(Variable* args);
int script_create_fur_or_grass(Variable* args);
