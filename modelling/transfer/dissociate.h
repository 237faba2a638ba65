// Dissociated mappings: an object cut into charts of faces whose normals agree,
// each chart mapped from a reference shape (a flat grid or an open sphere)
// turned to face the chart, stretched over its own unit square and given a
// random light colour in an atlas of 8 x 8 blocks. The work is made first and
// applied after, so that a refusal anywhere leaves the object as it was.
#pragma once

#include <vector>  // Required for: the prepared pairs and charts

#include "foundation/vector.h"     // Required for: CVector2
#include "modelling/atlas/texcoo.h"  // Required for: TexCooRecord

class CObject3D;

// Charts a face's nT (16 bits) can number.
enum { DISSOCIATE_MAX_CHARTS = 32767 };

// Neighbouring faces join a chart when their normals' dot product is above this.
constexpr float DISSOCIATE_CHART_COS = 0.92f;

enum DissociateResult {
  DISSOCIATE_OK = 0,
  DISSOCIATE_BAD_OBJECT,  // null, no face, or a corner outside a vertex array
  DISSOCIATE_TOO_MANY_CHARTS,
  DISSOCIATE_NO_MEMORY,
};

// The prepared mapping: three pairs a face (in [0, 1] within its chart), the
// chart number of each face (from 1), and the colour atlas (malloc, owned here
// until taken) with one placement a chart.
struct DissociatedMapping {
  int Charts = 0;
  std::vector<CVector2> Pairs;
  std::vector<int> Chart;
  unsigned char* Atlas = nullptr;
  int Width = 0, Height = 0;
  std::vector<TexCooRecord> Placements;

  DissociatedMapping() = default;
  DissociatedMapping(const DissociatedMapping&) = delete;
  DissociatedMapping& operator=(const DissociatedMapping&) = delete;
  ~DissociatedMapping();
};

// Charts the object and maps each chart from the reference: every corner's ray
// runs from its vertex along its normal, radius x distance x -4 long, and takes
// the mapping of the first reference face it meets (a corner that meets none
// keeps its pair). Mode 1 places the reference 4 units behind the chart's
// centre, its y axis along the chart's normal; any other mode turns it at the
// origin, its x axis along the normal. A chart whose pairs span 1.125 or more,
// or nothing, on either axis, or that holds a pair that is not finite, becomes
// (0.5, 0.5) everywhere. Colours take three
// rand() calls a chart, each channel in 100 to 254. Only the reference's
// working positions and normals change (left in the last chart's frame).
DissociateResult PrepareDissociateMapping(CObject3D* obj, CObject3D* ref, float distance, int mode,
                                          DissociatedMapping* out);

// Writes a prepared mapping (for this object, unchanged since): face tags take
// the chart numbers, the placements go to texcoo, every corner pair (wrapped)
// into its chart's rectangle of the atlas in slot, every face's nT becomes
// slot, and the vertex mapping is rebuilt from the corners (a vertex shared by
// two charts is split); the object is marked modified.
void ApplyDissociateMapping(CObject3D* obj, const DissociatedMapping& m, int slot);
