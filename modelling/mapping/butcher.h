// The mapping butcher: faces sorted by the axis their normal points along,
// neighbouring faces of one axis and side gathered into flat patches, and the
// patches laid out on a new chart texture that shows each one as a coloured
// area with its face edges in white.
#pragma once

class CObject3D;
struct CVector;
struct CVector2;

enum {
  BUTCHER_CELLS = 0,  // every patch in its own square cell of a 4096 x 4096 chart
  BUTCHER_SIX = 1,    // the patches of each axis direction in one 1024 x 1024 region of 3072 x 2048
};

// Per-call work of one run: each face's class and patch number (0: none),
// and the faces taken so far in the order the fills took them (room for
// every face).
struct ButcherWork {
  int* cls;
  int* patch;
  int* order;
  int count;
};

// The face class of normal n: 1, 2, 3 along +x, +y, +z, negative for the
// opposite side, 0 without a main axis. An axis is main when its component
// beats the others' by its threshold; z wins over y and y over x.
int ButcherClass(const CVector& n, float tx, float ty, float tz);
// Takes into patch p every face reached from face through the neighbour
// indices whose tag is cls: each gets tag 0 and patch p and joins the order.
// Returns the count.
int TagClosetoCloseTag(CObject3D* obj, ButcherWork* work, int face, int cls, int p);
// Draws in white the line from a to b (mapping points on a w x h image),
// from the point with the smaller row, the end point excluded. Lines whose
// ends lie beyond a million texels are not drawn.
void butcherline(char* image, int w, int h, CVector2& a, CVector2& b);
// Fills the rectangle of the given width and height with the region colour
// of class cls (white for 0; a negative class the positive one's halved).
void butcherreset(char* image, int left, int top, int width, int height, int cls, int w, int unused);

// Cuts obj's mapping into patches and lays them out (BUTCHER_CELLS or
// BUTCHER_SIX). Returns the chart (RGBA rows from the top, *width x *height,
// released with free()); obj then has new vertices along the patch borders,
// every face tag and selection mark 0 and its changed flag set. Faces of class
// 0 keep their mapping. Null, with obj unchanged, for a null object, a face
// corner outside the vertex array or too little memory.
unsigned char* MappingButcherChart(CObject3D* obj, int layout, int* width, int* height);
