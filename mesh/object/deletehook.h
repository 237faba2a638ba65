// The hook DeleteObject asks before it releases an object.
#pragma once

class CObject3D;

// Asked first by DeleteObject: a hook that answers true keeps the object
// instead (a command line under way keeps the objects its scene held, so that
// the line can be taken back). Null: every object is released.
extern bool (*DeleteObjectHook)(CObject3D* obj);
