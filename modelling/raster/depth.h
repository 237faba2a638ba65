// The depth raster: one triangle at a time drawn into a square buffer of
// floats, keeping the nearest depth (write pass) or counting the pixels that
// lie behind what the buffer holds (test pass). The caller owns the buffer and
// projects the vertices: x is the column, y the row, z the depth.
#pragma once

struct CVector;

// Per-pixel modes of TriZ (z the triangle's depth, B the buffer's).
enum {
  TRIZ_FARTHER = -1,      // write z when z > B; true
  TRIZ_WRITE = 0,         // write z unless z >= B (a NaN on either side is overwritten); true
  TRIZ_HIDDEN = 1,        // true when every pixel lies behind (z > B)
  TRIZ_MOSTLY = -2,       // true when more than 90% of the pixels lie behind
  TRIZ_FEW = 2,           // true when at most 97% of the pixels lie behind
  TRIZ_NOT_HIDDEN = 33,   // true when some pixel is not behind
};

// Draws or tests the triangle (a, b, c) on the size x size buffer (pixel (x, y)
// at y·size + x). A triangle whose winding the cull sign rejects returns true
// without touching the buffer; |cull| <= SMALLF culls nothing. Rows [lowest,
// highest) and columns [left, right) of each row are covered; what lies outside
// the buffer is skipped. Coordinates are clamped to +-2^28 before truncation; a
// NaN column or row covers nothing. Any other mode counts as TRIZ_HIDDEN. A
// null buffer or a size below 1 covers nothing.
bool TriZ(const CVector& a, const CVector& b, const CVector& c, float* buffer, int size, int mode,
          float cull);

// True when TriZ would draw the triangle: |cull| <= SMALLF, or its winding
// cross value times cull is <= 0.
bool TriZCull(const CVector& a, const CVector& b, const CVector& c, float cull);
