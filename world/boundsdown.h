// The lower box of an object: the bounds of the faces off a texture, their x-z
// range taken from their bottom band only.
#pragma once

class CObject3D;

// Writes obj's six-value box (Bounds: minimum x, maximum x, minimum y, maximum
// y, minimum z, maximum z): the y range of the vertices of the faces whose
// texture differs from `texture`, and the x-z range of those within 1.5 of
// their largest y (the bottom, y pointing down). Every face on the texture
// leaves the box at its reset values (+-10,000,000). Marks those vertices'
// first tag (1, others 0).
void BoundsDown(CObject3D* obj, int texture);
