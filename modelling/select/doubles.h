// Selections of doubled surfaces: faces covered close in front by a second
// layer turned back towards them, found by short segments along the normal or
// by the faces that views of the object see. Objects whose face corners lie
// outside their vertex array are left as they are.
#pragma once

#include "foundation/matrix.h"

class CObject3D;

// Tags (tag 1) every face turned towards the view M (looking along +y after M,
// transformed normal y times sign below -0.5) and not more than 90% hidden on
// a 2048 x 2048 depth raster of the object's transformed box. Never clears a
// tag; overwrites Calc, the faces' NormCalc (normals times M, translation
// included) and each face corner's Stok0 (raster column, row and depth).
void SelectView(CObject3D* obj, CMatrix M, float sign);

// Selects (tag2 1) every face whose 49 inner sample points all see, within a
// tenth of the object's radius along its placed normal, a face turned back
// towards it; every other face is unselected. The float is not used.
void SelectDoublonsDiscrim(CObject3D* obj, float unused);

// On the welded copy (ConvertLinear SMALLF, 100), nine views by SelectView;
// every connected group (SetF012Cull(-0.8)) of which more than 70% of the
// faces were seen is selected, every other group unselected; the object's
// faces take their copies' marks. Sets Modified.
void aaSelectDoublonsDiscrim(CObject3D* obj, float sign);
