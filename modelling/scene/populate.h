// Objects generated into the scene's tables: fur over the current world
// object, copies of a model scattered over a surface, and the probe box and
// panorama made from a cube-map cross image.
#pragma once

#include "foundation/vector.h"

class CObject3D;
class QEL;

// Sets the Bounds of every added object (its own placed vertices, or, for an
// impostor, its source's Stok through its own Rot and Coo), places every world
// object, then appends to the added table the fur of the current world object
// (FurStrands with strand, dir, density and texture): tags cleared, Status and
// Status2 2, Layer the scene's CurrentType, Modified set. count1, count2 and
// extra do not change the result. False, with nothing appended, for a null
// scene or strand, no current world object, a full added table or fur that
// FurStrands refuses.
bool CreatePlumes(QEL* scene, CObject3D* strand, CVector dir, int count1, int count2, int density, int extra,
                  int texture);

// The copies of model over base: a grid of cells 0.4 of the model's width and
// depth over base's world box, each jittered by two staticrandom values (x
// first); on the lowest face a vertical line through the point meets (the
// first in face order on a tie) a copy stands with its y axis along -sign times
// that face's NormCalc. model's world data are overwritten. A new object owned
// by the caller (empty when no cell meets the surface); null for a null
// argument, a face corner outside either vertex array, a model without width
// or depth, a base box that is not finite, or a builder past the int range or
// that cannot be allocated.
CObject3D* PopulateSurface(CObject3D* base, float sign, CObject3D* model);

// Populates added object index (isAdded) or world object index with model, as
// PopulateSurface with the sign 1 for an added base, else 1 for Status 0 and
// -1 otherwise; the result "POPULATED" is appended to the added table, tags
// cleared, Status 2, Layer the scene's CurrentType, and made the current
// object. False, with nothing appended, for an index outside its table, an
// added base that is an impostor, a full added table or a refused population.
bool GeneratePopulated(int isAdded, int index, CObject3D* model);

// Reads a cube-map cross image and loads its six tiles into the texture slots
// d to d + 5 after the highest slot in use, then appends a 100 x 100 x 100
// Cube2 to the world table with side q on slot d + q (tags cleared, Status 2,
// Layer the scene's CurrentType) and makes it the current object. 1 when a
// layout matched; 0, with nothing loaded or appended, for a picture that reads
// as neither cross, fewer than six slots left, or a full world table.
int GenerateFromProbe(const char* path);
// Reads a cube-map cross image and loads its panorama (ProbePanorama) into the
// slot after the highest slot in use. 1 when a layout matched; 0, with nothing
// loaded, for a picture that reads as neither cross or no slot left.
int GenerateFromProbeCyl(const char* path);
