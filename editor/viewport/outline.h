// The dashed orange outline of an object on screen: its faces scan-converted
// into a table of coarse screen rows, the table's borders drawn as crawling
// dashes.
#pragma once

class CObject3D;

enum { OUTLINE_ROWS = 4096 };

// Outlines the object after recalculating its world vertices.
void DrawCircle(CObject3D* object);
// Outlines it from the calculated positions as they stand (skinned trees).
void DrawCircleTree(CObject3D* object, int unused);
// A dashed 2D line whose dashes move along it with `KT`.
void PLine(float x1, float y1, float x2, float y2, float r, float g, float b);
// Scan-converts the edge from vertex a to vertex b into the row tables (left
// takes minima, right maxima); indices outside the object add nothing.
void linic(CObject3D* object, int a, int b, int* left, int* right);

// Screen rows are this many pixels high at a render width.
int OutlineRowHeight(int renderWidth);
// Fills left[] and right[] (OUTLINE_ROWS each) from the object's faces in
// front of the eye; returns the largest vertex row, or -1 when the rows have
// no height or the object has no vertices.
int OutlineRows(CObject3D* object, int* left, int* right);
