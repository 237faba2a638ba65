// Bringing an object's mapping coordinates into the range 0 to 1.
#pragma once

class CObject3D;

// Every vertex's u and v (Map) wrap: a positive x becomes its fraction, x of 0
// or less its fraction plus 1, so that positive whole numbers give 0 and zero
// and negative whole numbers give 1; NaN and infinities give 0. Coordinates
// past the int range wrap the same way. Sets Modified; nothing for a null
// object.
void ClampObjectToZeroOne(CObject3D* obj);
