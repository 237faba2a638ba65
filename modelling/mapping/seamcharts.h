// Seam charts: an object cut into charts along its creases, each projected on
// its own and given a tile of a randomly coloured checkerboard, the tiles
// packed into one atlas image with each chart's place in texcoo; the same
// atlas over an object's connected parts, and the repeat of a texture every so
// many pixels. Storing the atlas in a texture slot is the scene's step.
#pragma once

class CObject3D;

// Charts 1 .. count; the faces of chart c are faces[first[c - 1]] up to
// faces[first[c]] (exclusive), in increasing order.
struct SeamCharts {
  int count = 0;
  int* first = nullptr;
  int* faces = nullptr;

  SeamCharts() = default;
  SeamCharts(const SeamCharts&) = delete;
  SeamCharts& operator=(const SeamCharts&) = delete;
  ~SeamCharts() { Free(); }
  void Free();
};

// The most charts a 16-bit texture number can tell apart.
enum { SEAM_CHART_LIMIT = 32767 };

// Gives chart every untagged face connected to face across edges whose two
// face normals have a dot product above thr, face itself tested against from.
// Runs on its own stack; neighbours outside the face array are skipped.
void TagCloseToCloseFacesXX(CObject3D* obj, int face, int from, int chart, float thr);
// Sets Radius, the face neighbours (by coincident vertices with near) and the
// face tags to chart numbers, and lists the charts in out. The chart count, or
// -1, with nothing changed, for a null object or a face corner outside the
// vertex array.
int SeamCharting(CObject3D* obj, float thr, bool near, SeamCharts* out);
// After charting: each chart projected (flat when IsPlanarTag says so), its
// tile drawn (three rand() calls a chart), its faces given texture number
// chart - 1, the vertices split from the corner pairs, the tiles packed and
// texcoo[chart - 1] set. Returns the RGBA atlas (malloc, all zero outside the
// tiles; the caller frees it) and its size, or null when memory runs out. A
// packing without any tile gives a 1 x 1 atlas and empty records.
unsigned char* SeamChartAtlas(CObject3D* obj, const SeamCharts& charts, int* width, int* height);
// After charting: every chart projected upright, the vertices split from the
// corner pairs; Modified set. No texture is made.
void SeamChartsUpright(CObject3D* obj, const SeamCharts& charts);
// The connected parts (faces meeting at coincident vertices) as groups
// 1 .. n in the face tags, listed in out. n, 0 for an object without faces, or
// -1 with nothing changed for a refused object.
int GroupCharting(CObject3D* obj, SeamCharts* out);
// After grouping: each group's faces get texture number group - 1 and a
// 32 x 32 checker tile (three rand() calls a group), packed into an atlas as
// above with texcoo set; the mapping is not touched.
unsigned char* GroupChartAtlas(CObject3D* obj, const SeamCharts& groups, int* width, int* height);
// Every vertex's Map scaled by (width / c, height / c) and wrapped into the
// unit range (0 becomes 1, NaN 0); Modified set. Nothing but Modified changes
// for c <= 0, a size not above 0 or a refused object.
void RewarpMapping(CObject3D* obj, int c, int width, int height);
