// Clearing what an object's faces carry from the editing of another object: the
// selection tag, the group value and the per-face modes above 2.
#pragma once

class CObject3D;

// For every face: the group value (tag) and the selection tag (tag2) become 0,
// and a ref byte above 2 becomes 0. A null object is left alone.
void resetobjecttags(CObject3D* object);
