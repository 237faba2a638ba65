// Small pixel tools of the texture editor: the checkerboard image, the two
// line rasterisers on RGBA buffers, the overglow companion of a texture and
// the cloud generator of the clouds dialog.
#pragma once

// A new w x h RGBA checkerboard (malloc; null for a side below 1 or too large):
// cells of 8 x 8 pixels, a pixel whose cell column and cell row have the same
// parity takes each channel times 0.7692308 (truncated), the others take r, g, b;
// alpha 255. Channels are stored as their low 8 bits; the top-left cell is dark.
unsigned char* checkboard(int w, int h, int r, int g, int b);

// Clears red, green and blue of the pixels of the line from (x0, y0) towards
// (x1, y1) in a w x h RGBA buffer, alpha kept. The end point is not drawn; a
// zero-length line draws nothing; pixels outside the buffer are skipped.
void BUFLine(unsigned char* rgba, int x0, int y0, int x1, int y1, int w, int h);
// Draws an opaque black line (0, 0, 0, 255), stepped along its longer axis from
// the end with the smaller coordinate there; the far end point is not drawn.
void drawlinesurf(int x0, int y0, int x1, int y1, unsigned char* rgba, int w, int h);

// The overglow companion of a w x h RGBA texture (malloc; null for a side below 1
// or no pixels): each colour channel c becomes 255 k (c / 255)^p truncated and
// saturated at 255, alpha copied. The factors k are the 4-bit fields of
// `factors` (red in bits 0-3, green 4-7, blue 8-11) in mode 3, else 1; the
// exponent p is 8 in mode 2, else 4.
unsigned char* OverglowCompanion(const unsigned char* rgba, int w, int h, int mode, unsigned short factors);

// Fills the rectangle (x0, y0)-(x1, y1) of a grey image whose rows are `stride`
// bytes by midpoint displacement, drawing from the reproducible random table:
// only pixels still 0 are written, the corners never. The horizontal extent
// alone decides the depth. Nothing for a rectangle that is empty, reversed, has
// a negative corner or passes the stride; the caller owns rows y0..y1.
void genereclouds(unsigned char* buffer, int stride, int x0, int y0, int x1, int y1);
