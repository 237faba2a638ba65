// Probe images: the box whose six sides show the tiles of a cube-map cross,
// the tile cutters, the two cross layouts and the panorama of the six tiles.
#pragma once

class CObject3D;

enum {
  PROBE_TILES = 6,
  PROBE_PANORAMA_WIDTH = 2048,
  PROBE_PANORAMA_HEIGHT = 1536,
};

// The box "PROBE" of sizes sx, sy, sz centred on the origin: side q (0 -x,
// 1 +z, 2 +x, 3 -z, 4 +y, 5 -y) is vertices 4q to 4q + 3 and faces 2q, 2q + 1,
// mapped from (e, e) to (1 - e, 1 - e) with e = SMALLF2, wound towards the
// centre and then turned over (InverseOrientation, normals too); face tag, nL
// and nT 0. Not the member CObject3D::Cube2, a different
// box. The caller releases it (DeleteObject).
CObject3D* Cube2(float sx, float sy, float sz);

// The w x h tile whose top-left pixel is (tx w, ty h) of a picture of four
// bytes a pixel, stride pixels wide and rows high, in a new block (malloc, the
// caller frees it): rows in order (CutXxX), rows upside down (CutXxXi), or
// turned 180 degrees, its colour bytes written from the last pixel backwards
// with alpha 255 (CutXxXf). Null when the tile leaves the picture, a size is
// below 1 or the block cannot be allocated.
unsigned char* CutXxX(const unsigned char* pixels, int tx, int ty, int w, int h, int stride, int rows);
unsigned char* CutXxXi(const unsigned char* pixels, int tx, int ty, int w, int h, int stride, int rows);
unsigned char* CutXxXf(const unsigned char* pixels, int tx, int ty, int w, int h, int stride, int rows);

// The tile side of a width x height cross: width / 3 when it equals height / 4
// (vertical, 3 columns by 4 rows), width / 4 when it equals height / 3
// (horizontal, 4 by 3); 0 when the picture is not that layout or the tiles
// would be empty.
int ProbeTileSize(int width, int height, bool vertical);
// The six tiles of that layout as T x T blocks (malloc, the caller frees each),
// in tile order; the turned ones by CutXxXf. False, with every entry null, when
// the picture is not that layout or a block cannot be allocated.
bool CutProbeTiles(const unsigned char* pixels, int width, int height, bool vertical,
                   unsigned char* tiles[PROBE_TILES]);

// The panorama of six T x T tiles seen from the centre of a unit Cube2 (tile q
// on side q): PROBE_PANORAMA_WIDTH x PROBE_PANORAMA_HEIGHT pixels, longitude
// across and latitude down, each pixel the colour of the tile pixel its
// direction meets with alpha 255, opaque black where it meets no side. A new
// block (malloc, the caller frees it); null for a tile side below 1, a missing
// tile or a failed allocation.
unsigned char* ProbePanorama(const unsigned char* const tiles[PROBE_TILES], int T);
