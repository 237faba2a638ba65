// Scene faces projected to screen triangles: the projection, clipping and
// culling of one face, the walk over a scene's objects and the TRI file's
// frame records.
#pragma once

#include <stdio.h>

#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"

struct CFace;
struct TextureSlot;
class QEL;

// One projected, flat-shaded triangle (corners in stage pixels).
struct DrawTriangle {
  float x[3], y[3];
  float depth;
  float r, g, b;
  CVector2 uv[3];
  int texture;
};

enum { DRAWING_SLOTS = 448 };

// Mean colour (0 to 1) of each present texture slot; absent slots, and slots
// without pixels, are black.
struct AverageColours {
  float rgb[DRAWING_SLOTS][3];
};
void ComputeAverageColours(const TextureSlot* slots, int count, AverageColours* out);

// The transforms a face goes through: world, view, projection and viewport
// (row vectors), and the screen size the kept triangles must reach.
struct DrawingView {
  CMatrix world, view, proj, screen;
  int width, height;
};
// The renderer's current transforms and size, with MVIEW as the view and no
// world transform.
DrawingView CurrentDrawingView();

// Projects one face into at most two triangles written from a on (b takes the
// second); returns how many. factor -1 reverses the back-face test.
int UpTri(DrawTriangle* a, DrawTriangle* b, const CFace& face, const CVector corners[3], const AverageColours& colours,
          float factor, const DrawingView& view, const CVector& light, const CVector2 uv[3], int texture);

// The triangles of one frame of scene: world objects (factor -1 where their
// attribute, Status, is not 0) then added objects not named "TAG". ownMatrix[i] non-zero:
// added object i is placed by its stored matrix M; else (and with a null table)
// by its rotation then translation. Appends to out; returns the count added.
int WalkSceneTriangles(const QEL& scene, DrawingView view, const CVector& light, const AverageColours& colours,
                       const unsigned char* ownMatrix, std::vector<DrawTriangle>* out);

// Sorts nearest first (ascending) or farthest first, keeping equal depths in
// the order of the walk.
void SortTriangles(std::vector<DrawTriangle>* list, bool farthestFirst);

// TRI file pieces: the "TRI" magic with the header block, and one frame block.
// False when a write failed.
bool WriteTriHeader(FILE* f, int frames, int width, int height);
bool WriteTriFrame(FILE* f, const std::vector<DrawTriangle>& list);
// Frames per key of the TRI export for an animation speed: at least 1.
int TriStepsPerKey(int speed);
float TriStep(int speed);
