// Pictures drawn into texture pixels with integer arithmetic: the product table
// of the fixed-point blends, the bilinear resize of a frame to a texture, and the
// quadrilateral mapper that blends a picture into any four corners of a texture.
#pragma once

struct IMAGE_DATAS;
struct TextureSlot;

enum { MAP_FRAME_ROWS = 8192 };

// [f][d] = (f x d) >> 8; filled before main runs and only read afterwards.
extern int precalcMuls[256][256];

// x + f (y - x) / 256 for bytes x, y and a weight f of 0 to 255.
inline int MulLerp(int x, int y, int f) { return y >= x ? x + precalcMuls[f][y - x] : x - precalcMuls[f][x - y]; }

// Resizes an RGBA picture of W x H to w x h into dst (w x h x 4 bytes): float
// row and column steps (H - 1) / h and (W - 1) / w summed, weights of the
// fractions x 255, vertical then horizontal blend, all four channels.
void ResizeFrame(const unsigned char* src, int W, int H, unsigned char* dst, int w, int h);

// An int from a script's float coordinate: truncated, NaN as 0, held within
// +-2^30 so that the mapper's sums cannot overflow.
int FrameCoordinate(float v);

// The edge table: per row the leftmost and rightmost x met, with their picture
// coordinates (u, v in 0 to 1).
struct MapFrameRow {
  long long minimum, maximum;
  float umin, vmin, umax, vmax;
};

// The rows of one edge from (xa, ya) at (ua, va) to (xb, yb) at (ub, vb) into
// the table's rows 0 to rows - 1; an edge with ya == yb adds nothing, and the
// last row of an edge is not visited.
void MappingFrameLine(MapFrameRow* table, int rows, int xa, int ya, float ua, float va, int xb, int yb, float ub,
                      float vb);

// Blends image into the quadrilateral (x1, y1) ... (x4, y4) of dst (dw x dh
// RGBA), the corners taking the image's top-left, top-right, bottom-right and
// bottom-left. Alpha is the image's fourth byte, or (3 r + 6 g + b) / 10 with
// alphaFromLuminance. Rows past MAP_FRAME_ROWS are not drawn.
void MappingFrame(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, unsigned char* dst, int dw,
                  int dh, const IMAGE_DATAS* image, bool alphaFromLuminance);

// The acting texture scene's slot ntex (with its pixels, zeroed when missing, if
// allocate); null when the number is outside the table (Overbounds under name),
// the renderer has no such texture or the slot has no size.
TextureSlot* FrameTargetTexture(int ntex, const char* name, bool allocate);

// A decoded picture as RGBA: grey pictures spread to r = g = b with alpha 255,
// in a new buffer (the old one freed). False for an empty record.
bool FrameAsRgba(IMAGE_DATAS* image);
