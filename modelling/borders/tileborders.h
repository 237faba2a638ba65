// Tileable terrain tiles: a height-field grid in the x-z plane gets straight
// sides and a band of triangles that repeats its opposite sides, or has its
// border fitted onto its bounding rectangle. Both work in place on Stok.
#pragma once

class CObject3D;
struct CVector;

// "Make Edges Raccordable": the border vertices of each side are snapped onto
// one line, and a band beyond one side of each opposite pair (and a corner
// patch) repeats the positions along the side and heights of the other side.
// invert non-zero turns the band over; check non-zero lets the first border
// pass take only the open edges CheckFaceEdge agrees with (the second always
// does). An object that is no such grid gets the message "Cannot make
// raccordable other sort of grid mesh." and keeps its geometry.
void FlattenEdgesRaccordable(CObject3D* obj, int invert, int check);

// The entry whose x (z) differs least from p's, counting only differences
// below 10000; the first of equally near entries; -1 when none.
int FER_closestX(CVector* table, int count, CVector& p);
int FER_closestZ(CVector* table, int count, CVector& p);
// Exchange sort by ascending x (z): each entry is swapped with every later one
// whose key is strictly smaller.
void sortVX(CVector* table, int count);
void sortVZ(CVector* table, int count);
// Whether the segment a-b meets a face (IntersectFaceApprox on Calc), tested
// in face order; the object's hit fields are those of the first face met.
bool IntersectObjectApprox(CObject3D* obj, CVector& a, CVector& b);

// Seconds since the last StartMeasureTime, on a monotonic clock.
void StartMeasureTime();
float EndMeasureTime();

// Border fitting onto the bounding rectangle: border vertices near the sides
// go onto them (keepEdges 0; any other value leaves them in place), the four
// corners take their mean height, and the minimum-x and minimum-z sides take
// the heights of the nearest vertices of the opposite sides. sign is unused.
// Face selections are cleared; tag2 ends set on the side vertices that were
// not moved onto a corner. BordersDetect runs eight passes.
void BordersDetectLow(CObject3D* obj, float sign, int keepEdges);
void BordersDetect(CObject3D* obj, float sign, int keepEdges);
