// Clearing the face marks the editing tools leave on an object.
#pragma once

class CObject3D;

// For every face: the ref byte to 0 when it is above 2, the group value
// (CFace::tag) and the selection tag (CFace::tag2) to 0. Nothing else
// changes; nothing for a null object.
void resetobjecttags(CObject3D* obj);
