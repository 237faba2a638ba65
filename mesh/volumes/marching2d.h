// Bitmap outlines: flat meshes that cover the filled pixels of a bitmap, by
// marching over a grid of cells cut along the pixel boundaries, and the
// smoothing filter of their relief images.
#pragma once

class CObject3D;

// Width and height of the last bitmap given to a builder (written, never read
// by the builders themselves).
extern int W_MARCHING;
extern int H_MARCHING;

// Bitmaps are w x h pixels of 4 bytes, row after row; only the first byte of a
// pixel is read. Cell size d in pixels. Both builders return a new object owned
// by the caller, or null when no face was made or the input is unusable (d, w or
// h not positive, or a bitmap of more than 256 MiB).

// Pixels whose value is not 0 are filled. Each cell is split into two
// triangles; the mesh spans 0 to 8 on x and z, is centred, gets the texture
// number on every face and, with profile 1 to 7, a height on y.
CObject3D* Marching2D(char* pixels, int w, int h, int d, int texture, int profile);

// Pixels whose value is 255 are filled. Whole square cells; the mesh spans
// -4 to 4 around the bitmap's centre.
CObject3D* Marching2DCCC(char* pixels, int w, int h, int d);

// Weighted 6 x 6 smoothing of a w x h image of single bytes into dst; taps
// outside the image are left out of both sums.
void tex_smooth(char* src, char* dst, int w, int h);

// From pixel (x, y) of a W_MARCHING x H_MARCHING bitmap: the x (alongX not 0)
// or y of the first pixel to the right (or below) whose value differs, or the
// bitmap's width (height) when the row (column) holds none.
float Point(char* pixels, int x, int y, int alongX, int unused);

// Steps (dx, dy) from (x, y) until the value differs and writes that pixel's
// x - dx / 2 and y - dy / 2; nothing is written when no such pixel lies in the
// bitmap or the step is (0, 0).
void PointD(char* pixels, int x, int y, int dx, int dy, float* ox, float* oy);
