// Region selection in the 3D view: which vertices, faces or objects of the
// scene project strictly inside a dragged rectangle, the ellipse inscribed in
// it, or the freehand lasso (LASSO, nLASSO), and how a vertex region combines
// with the selection held before the drag (LASTQ).
#pragma once

#include <vector>  // Required for: std::vector

#include "editor/viewport/voidselection.h"  // Required for: LASSO, nLASSO, LASSO_POINTS
#include "foundation/vector.h"               // Required for: CVector

class CObject3D;

// The ordered corners of a drag and the strict inside tests of its shapes.
struct ShapeBox {
  float xmin, ymin, xmax, ymax;
  ShapeBox(int x1, int y1, int x2, int y2);
  bool InRectangle(float sx, float sy) const;
  // The inscribed ellipse; a box of zero width or height holds nothing.
  bool InEllipse(float sx, float sy) const;
};

// Writes the sorted crossings of the lasso outline with row y into out, which
// holds LASSO_POINTS ints (an outline never crosses a row more often than it
// has edges); returns their count.
int ScanLasso(int y, int* out);

// The lasso's rows, each scanned once on first use, for one selection call.
class LassoRows {
 public:
  LassoRows();
  // Strictly inside one span of the crossings of row sy (truncated).
  bool Inside(float sx, float sy);
  // The crossings of row y and their count.
  const int* Row(int y, int* count);

 private:
  enum { kCachedRows = 1 << 16 };
  int top_ = 0, rows_ = 0;
  long long span_ = 0;
  std::vector<int> start_, count_;  // per row from top_; start_ -1 not scanned yet
  std::vector<int> crossings_, scratch_;
};

// Screen point of a world position through the view chain (no world matrix).
void ShapeProject(const CVector& p, float* sx, float* sy);

// The current object of the active table, calculated (or posed on its bone
// tree) for this frame, with its table index; null when the index is out of
// range or the slot empty.
CObject3D* ShapeCurrentObject(int* index);
// Facing sign of the current object: for the face shapes a world object with
// a bone tree is always -1, for the vertex shapes it follows Status.
float ShapeFacingSign(int index, bool faceShape);
// 1 for each vertex that may be selected: every vertex, or with FILTER_CULLING
// those of faces turned towards the camera. The array lives until the next call.
const unsigned char* ShapeVisibility(CObject3D* o, float sign);
// Whether a face takes part under FILTER_CULLING.
bool ShapeFaceFacing(const CObject3D* o, int face, float sign);
// The new tag of a vertex by LASTQ, from the shape's verdict and visibility.
int ShapeCombinedTag(int tag, short savedTag, bool inside, int visible);

// Vertex tagging of the current object by the rectangle and by the ellipse.
void SelectVertices(int x1, int y1, int x2, int y2);
void SelectVerticesCircle(int x1, int y1, int x2, int y2);
// Takes (x, y) as the next lasso point when the lasso is empty or the point
// lies more than 4 pixels from the last one; a full outline takes no more.
void AppendFaceLassoPoint(int x, int y);

// Face tagging (tag 1 inside, 0 else) by the rectangle, the ellipse and the
// lasso; CenterSelected becomes the shape's centre. The lasso first takes the
// point (x, y) and draws itself once.
void SelectVerticesSelectingFaces(int x1, int y1, int x2, int y2);
void SelectVerticesSelectingFacesCircle(int x1, int y1, int x2, int y2);
void SelectVerticesSelectingFacesLasso(int unused1, int unused2, int x, int y);
// The vertex nearest the rectangle's centre over the current and the second
// object; true when a vertex was tagged.
bool SelectVertices2(int x1, int y1, int x2, int y2);
// Toggles in WorldObjectSelected every drawn object of the active table with a
// point inside the rectangle.
void SelectObjects(int x1, int y1, int x2, int y2);

// The lasso as the view draws it while it is dragged: the fill (r, g, b, a)
// between each pair of crossings of every view row, then the closed outline
// (white unless given); depth testing is left off.
void DrawLassoRegion(LassoRows& rows, float r, float g, float b, float a, float lr = 1, float lg = 1, float lb = 1);

// The four white edges of the window rectangle (x0, y0)-(x1, y1).
void WhiteRectangle(float x0, float y0, float x1, float y1);
