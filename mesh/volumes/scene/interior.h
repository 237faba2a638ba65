// Inside tests of points against the scene's objects: axis-parallel rays through
// the point crossed with an object's triangles, sorted and cleaned, and the
// formula built-ins Scene, World and Added over them.
#pragma once

#include "foundation/vector.h"

class CObject3D;
struct Variable;

// Brings every world then added object's world positions up to date, and makes
// each object's face grids for those positions (an object moved afterwards is
// tested on all its faces once its arrays change, else on the old grids).
void InitSalesCommunautes();
// Releases the face grids: every object is then tested on all its faces.
void InteriorFreeGrids();

// Crosses segment a-b with one face (world positions and world normal); on a
// hit appends the crossing's coordinate along axis and its sign, and returns
// count + 1, otherwise count. hits and signs have room for count + 1.
int RaycastHorizontal(CObject3D* object, int face, CVector a, CVector b, float* hits, int* signs, int count, int flag,
                      int axis);
int RaycastHorizontalx(CObject3D* object, int face, CVector a, CVector b, float* hits, int* signs, int count, int flag);
int RaycastHorizontaly(CObject3D* object, int face, CVector a, CVector b, float* hits, int* signs, int count, int flag);
int RaycastHorizontalz(CObject3D* object, int face, CVector a, CVector b, float* hits, int* signs, int count, int flag);

// True when (x, y, z) lies between an entering and a leaving crossing of a ray
// along x, y or z. flag reverses the crossing signs.
bool Interior(CObject3D* object, float x, float y, float z, int flag);

// The flags the built-ins use: 1 for a world object of status 0, else 0.
int InteriorWorldFlag(const CObject3D* object);

float InteriorScene(Variable* a);  // Scene(x, y, z)
float InteriorWorld(Variable* a);  // World(x, y, z, n)
float InteriorAdded(Variable* a);  // Added(x, y, z, n)
