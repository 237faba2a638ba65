// Procedural texture baking: an object's nearly flat face groups rendered on
// the CPU while a texture script runs for every texel, packed into one atlas
// that becomes a new texture slot (its bump map from the script's heights).
#pragma once

#include "foundation/vector.h"              // Required for: CVector, CVector2
#include "render/software/softraster.h"     // Required for: CSoftwareRenderer

class CObject3D;
class Procedural;

// The CPU rasteriser with script-coloured triangles: each covered texel that
// passes the depth test takes the script's colour word and its height byte.
class CSoftwareRendererPr : public CSoftwareRenderer {
 public:
  unsigned char* HeightMap = nullptr;  // Width x Height bytes, the caller's; may be null

  // One triangle: s the screen corners (x, y in pixels, z the depth), p the
  // positions and uv the mapping pairs handed to the script. Only triangles
  // running clockwise on screen (y down) are drawn; nothing without a target.
  void PrimitiveProceduralMapping(const CVector& s0, const CVector& s1, const CVector& s2, const CVector& p0,
                                  const CVector& p1, const CVector& p2, const CVector2& uv0, const CVector2& uv1,
                                  const CVector2& uv2, Procedural* procedural);
  // Columns x0 <= x < x1 of one row, clipped to the surface; the depth-weighted
  // values of the two ends are spread over the clipped span.
  void ProceduralFill(int row, int x0, int x1, float z0, float z1, const CVector& p0, const CVector& p1,
                      const CVector2& uv0, const CVector2& uv1, Procedural* procedural);
};

// Charts a bake can number: a face's 16-bit texture index holds the chart.
enum { PROCEDURAL_MAX_CHARTS = 32767, PROCEDURAL_MAX_CHART_SIDE = 2048 };

// Bakes the compiled script onto obj at size (texels across the object's whole
// diagonal, at most 2048 a chart side): the first free slot gets the atlas and
// its bump map, every face is mapped into the atlas through its chart's place
// and takes the slot; obj is marked modified. Faces of a group whose projection
// is not positive (invalid coordinates) are mapped into chart 0. Returns the
// slot, or -1 with obj, the slots and texcoo unchanged: a null object or
// script, no faces, a corner outside the vertex array, a size below 1, no free
// slot ("Can not insert a new texture."), more than PROCEDURAL_MAX_CHARTS face
// groups ("Too many texture charts."), no chart, charts of more than 2^26
// texels together ("The texture would be too large.") or no memory. Nothing
// is rendered before the group count and the chart sizes are known.
int GenerateTextureFromVerticesProceduralColor(CObject3D* obj, Procedural* procedural, int size);

// Compiles script ("Script is incorrect." when it does not compile), welds and
// merges obj (Optimize) and bakes the script onto the result; on success obj
// takes the welded arrays (key frames, which no longer match, are dropped) and
// every face the new slot. Returns the slot, or -1 with obj and the slots
// unchanged.
int ProcessTextureProcedural(CObject3D* obj, const char* script, int size);
