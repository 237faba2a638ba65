// Texture islands: the mapping triangles of faces rasterised into a coverage
// mask of a texture's size, the covered texels grouped on a coarse block grid
// into islands with bounding rectangles, and an island's texels cut out of the
// texture. One set of module-level working data, one operation at a time.
#pragma once

struct CVector2;
struct IMAGE_DATAS;

// Island rectangle in texels; right and bottom exclusive.
struct SepQuads {
  int left, top, right, bottom;
};

enum {
  SEP_MAX_GRID = 256,                                // blocks a side
  SEP_MAX_ISLANDS = SEP_MAX_GRID * SEP_MAX_GRID / 2  // a full checkerboard of the largest grid
};

// Coverage mask (0 not covered, 255 covered), row y column x at y * SepMaskW + x.
// The caller owns the buffer, sets the three values before rasterising and
// frees the mask when done.
extern unsigned char* SepMask;
extern int SepMaskW, SepMaskH;

// The islands found by the last Calc.
extern SepQuads Seps[SEP_MAX_ISLANDS];
extern int nSeps;

// Clears the row limits, walks the triangle's three edges and fills its rows.
void SepTri(CVector2& a, CVector2& b, CVector2& c);
// The same in steps, so that one fill covers the edges of many triangles:
// every row then runs from the leftmost to the rightmost sample of them all.
void SepTriInit();
void SepTriDo(CVector2& a, CVector2& b, CVector2& c);
void SepTriEnd();
// Walks one edge into the row limits; only the samples on the mask's rows are
// visited, and an edge with a non-finite end is skipped.
void SepEdge(CVector2& a, CVector2& b);

// Whether a mask texel of the rectangle (right and bottom exclusive, clipped to
// the mask) is covered.
bool SepPlain(int left, int top, int right, int bottom);

// Islands of the mask on an n x n block grid: blocks sharing a side form one
// island, numbered from its first block in row order. Fills Seps and nSeps.
// Callers pass min(min(SepMaskW, SepMaskH) / 8, 256); n is held to 256 so the
// table always suffices, and a grid whose blocks would be empty finds nothing.
void Calc(int n);

// Island k cut out of a texture of the mask's size (width must be SepMaskW;
// rows SepMaskH): a texel is copied when the mask covers it or one of its four
// neighbours (wrapping round the texture), else it becomes opaque black. The
// image gets the alpha flag and pixels the caller frees. False, with the image
// untouched, for an island outside the table, a width other than the mask's
// or an allocation failure.
bool SepCalcTexturesOnlyMask(char* pixels, int width, int unused, int k, IMAGE_DATAS* image);
// The same cut with background (r, g, b, a) = background bytes.
bool SepCutIsland(const unsigned char* pixels, int width, int k, const unsigned char background[4], IMAGE_DATAS* image);

// An island image pasted into the w x h atlas rectangle at (x, y): upright,
// atlas (x + i, y + j) = image column i, row j; turned (90), image row i,
// column j. Texture forms 4 bytes a texel, bump forms 1. Nothing for w or h
// below 1; false, with nothing written, when the rectangle leaves the atlas or
// the image is smaller than it takes.
bool PTTS_PasteTextureim(int unused, char* atlas, int x, int y, int w, int h, int atlasWidth, int atlasHeight,
                         const IMAGE_DATAS* image);
bool PTTS_PasteTexture90im(int unused, char* atlas, int x, int y, int w, int h, int atlasWidth, int atlasHeight,
                           const IMAGE_DATAS* image);
bool PTTS_PasteBumpim(int unused, char* atlas, int x, int y, int w, int h, int atlasWidth, int atlasHeight,
                      const IMAGE_DATAS* image);
bool PTTS_PasteBump90im(int unused, char* atlas, int x, int y, int w, int h, int atlasWidth, int atlasHeight,
                        const IMAGE_DATAS* image);
