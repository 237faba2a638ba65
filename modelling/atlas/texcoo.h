// Where each texture (or texture piece) went in an atlas: one shared table of
// placements, the rewrites of an object's mapping through it, the wrap of a
// mapping coordinate into the unit range and the two pixel pastes. The table
// is one global instance: its users are not re-entrant.
#pragma once

#include "foundation/vector.h"  // Required for: CVector2
#include "modelling/uvwrap.h"   // Required for: UNMOD(), modUN()

class CObject3D;

// A rectangle of the atlas as fractions of its width and height; turned when
// the image lies transposed (its rows become atlas columns).
struct TexCooRecord {
  float x, y, w, h;
  unsigned char turned;
};

enum { TEXCOO_COUNT = 131072 };

// Indexed by texture slot when an object's textures are packed together, by
// piece when a texture is cut into islands.
extern TexCooRecord texcoo[TEXCOO_COUNT];

// The wrap of UNMOD under its other name: (0, 1] at or below zero, [0, 1)
// above, NaN 0.
inline float modulone(float c) { return UNMOD(c); }

// Rewrites the mapping of the object's vertices through texcoo[face texture]
// and gives every textured face the texture index slot. Each vertex is
// rewritten once, by the first face reaching it: wrapped coordinate x scale +
// offset, u and v exchanged for a turned record. Vertex tags end at 0.
// Faces with a negative texture index keep their index, read no record and do
// not rewrite their corners. False, with nothing changed, for a null object,
// missing arrays or a corner outside the vertex array.
bool PTTS_remap(CObject3D* obj, int slot);
// The same without the wrap.
bool PTTS_remapNoMod(CObject3D* obj, int slot);
// The same on each face's three corner mapping pairs (wrapped); vertex tags
// and vertex mappings are not touched.
bool PTTS_remapMps(CObject3D* obj, int slot);

// Copies the w x h texels at the source's top-left corner (4 bytes each, rows
// top to bottom) into the atlas rectangle at (x, y). False, with nothing
// written, when the rectangle leaves the atlas or the source is smaller.
bool PTTS_PasteTexture(const unsigned char* pixels, int width, int height, unsigned char* atlas, int atlasWidth,
                       int atlasHeight, int x, int y, int w, int h);
// The transposed copy: atlas texel (x + j, y + i) takes the source texel of
// row j, column i; the source must be at least h wide and w high.
bool PTTS_PasteTexture90(const unsigned char* pixels, int width, int height, unsigned char* atlas, int atlasWidth,
                         int atlasHeight, int x, int y, int w, int h);
