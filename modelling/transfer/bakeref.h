// Texture baking from a reference object: the target is cut into charts of faces
// facing about the same way, each chart is looked at along its mean normal and the
// reference's textured faces seen there are rasterised into a chart image (on a
// pool of workers), the images are packed into one atlas and the target's mapping
// is laid onto it. Optionally every chart records per texel how far the target
// lies from the reference along the view: the atlas's height map. Everything is
// prepared on copies first and written after, so a refusal changes nothing.
#pragma once

#include <vector>  // Required for: the prepared pairs, charts and placements

#include "foundation/matrix.h"           // Required for: CMatrix
#include "foundation/vector.h"           // Required for: CVector, CVector2
#include "modelling/atlas/texcoo.h"      // Required for: TexCooRecord
#include "modelling/transfer/bakecharts.h"  // Required for: Texs
#include "modelling/transfer/sampling.h"  // Required for: TexturePixels

class CObject3D;

enum {
  BAKE_MAX_CHARTS = 32767,   // charts a face's 16-bit nT numbers
  BAKE_CHART_SIDE = 4096,    // largest chart side of the reference baking
  BAKE_ATLAS_SIDE = 16384,   // charts are halved until the atlas fits this
  BAKE_SLOTS = 448,          // texture slots a reference face may name
  BAKE_MAX_WORKERS = 32,
};

// Flood limit of the first group and growth limit of a chart (normal dot products).
constexpr float BAKE_FLOOD_COS = 0.985f;
constexpr float BAKE_GROWTH_COS = 0.8f;

enum BakeResult {
  BAKE_OK = 0,
  BAKE_NO_CHART,          // no face, or every chart abandoned
  BAKE_BAD_OBJECT,        // null, or a corner outside a vertex array
  BAKE_TOO_MANY_CHARTS,   // more than BAKE_MAX_CHARTS
  BAKE_BAD_RESOLUTION,    // below 1
  BAKE_ATLAS_TOO_LARGE,   // above BAKE_ATLAS_SIDE with no chart left to halve
  BAKE_NO_MEMORY,
};

// One chart handed to a worker: its image (buffers owned by the caller's list),
// view, box in view space and the target faces it covers.
struct ColorRefJob {
  int Chart = 0;
  Texs* Image = nullptr;
  CVector Min, Max;
  CMatrix View;
  std::vector<int> Faces;
};

// A prepared baking: per face the chart index (-1 for an abandoned chart, whose
// faces keep their own pairs) and three chart-local pairs; the atlas (malloc,
// owned here until taken) with one placement a chart; the height atlas (Width x
// Height bytes used, 4 a texel allocated) when heights were asked for; per
// vertex the bone read from the reference (fixed baking with bones only).
struct BakedAtlas {
  int Charts = 0;
  std::vector<short> Chart;
  std::vector<CVector2> Pairs;
  std::vector<int> Bones;  // -1: not seen by any chart
  unsigned char* Pixels = nullptr;
  unsigned char* Heights = nullptr;
  int Width = 0, Height = 0;
  std::vector<TexCooRecord> Placements;

  BakedAtlas() = default;
  BakedAtlas(const BakedAtlas&) = delete;
  BakedAtlas& operator=(const BakedAtlas&) = delete;
  ~BakedAtlas();
};

// Texel budget: 2 sqrt of the texels of the slots (0 to 447, with pixels) that
// the reference's faces use, at most 4096.
int BakeTexelBudget(const CObject3D* reference, const TexturePixels* slots, int nbSlots);

// Chart side for an extent ratio (extent / diagonal) at a budget or resolution:
// (int)(ratio^1.17 x scale + 1), at most cap.
int BakeChartSide(float ratio, int scale, int cap);

// A chart: the faces of its flood fill and all its faces after growth, each in
// index order.
struct BakeChartGroup {
  std::vector<int> Flood;
  std::vector<int> Faces;
};
// The charts of the target (flood 0.985 from the lowest free face then, with
// growth, 0.8 around the flood's mean normal). Works on the face tags (all end
// tagged) and needs the neighbour indices. Stops once past limit charts.
std::vector<BakeChartGroup> BakeChartGroups(CObject3D* target, bool growth, int limit);

// The reference baking (see above): workers renderers (1 to 32) draw the charts
// while they are made; heights adds the height map. The target and reference
// are only read. Reference faces of an empty slot or one outside the table are
// not drawn.
BakeResult BakeFromReference(CObject3D* target, const CObject3D* reference, const TexturePixels* slots,
                             int nbSlots, bool heights, int workers, BakedAtlas* out);

// Packs the chart images (freed here in every case) into out's atlas, halving
// every chart larger than 2 x 2 while a side is above BAKE_ATLAS_SIDE. Heights
// in (-1, 1) set the range of the height bytes.
BakeResult BakePackCharts(std::vector<Texs>& charts, bool heights, BakedAtlas* out);
// The end of a bake: no memory (charts freed) or no chart, else the chart
// count and the packed atlas.
BakeResult BakeFinish(std::vector<Texs>& charts, bool memoryOk, bool heights, BakedAtlas* out);

// Pieces the bakers share: whether two boxes overlap (touching counts); the
// slot a face draws with (null for an empty slot or one outside the table);
// a renderer of one surface cleared to colour 0 and depth 10000 (false
// without memory); its colour words read out as R, G, B, A bytes.
class CSoftwareRenderer;
struct CFace;
bool BakeBoxesOverlap(const CVector& a0, const CVector& a1, const CVector& b0, const CVector& b1);
const TexturePixels* BakeFaceSlot(const CFace& f, const TexturePixels* slots, int nbSlots);
bool BakeOpenRenderer(CSoftwareRenderer& r, int w, int h);
void BakeReadColours(const CSoftwareRenderer& r, unsigned char* out, int w, int h);
// The copy of an object the chart steps run on: radius, box diagonal,
// neighbour indices. Null without memory.
CObject3D* BakeWorkCopy(CObject3D* obj, float* radius, float* diagonal);
// No face in a chart yet (-1), and every face's three pairs as the target has them.
void BakeStartAtlas(const CObject3D* target, int nf, BakedAtlas* out);

// Writes a prepared baking onto the target (unchanged since): the placements
// into texcoo, the pairs moved into their charts' rectangles (unwrapped: a
// pair of 1 stays on the far edge), every charted face's nT = slot, then the
// vertex mapping rebuilt from the corners (a vertex shared by two charts is
// split). Faces of abandoned charts keep their mapping and nT, or with
// abandonedToFirst have their pairs wrapped into chart 0 and take the slot.
// Bones, when prepared, become each vertex's only binding (weight 1). Marks it
// modified.
void ApplyBakedAtlas(CObject3D* target, const BakedAtlas& a, int slot, bool abandonedToFirst);
