// The keyed operations of the mapping edition.
#pragma once

class CObject3D;

// One frame of the keyed edits on obj's edited set (nothing for no object):
// the picked faces' highlight (F or a left press), M average, S save and R
// restore of the remembered point (SaveCoo), W with the arrows, Ctrl+F and
// Ctrl+A selections, P planar per face or (Shift) from the view, O around the
// view axis, D detach, 1 to 4 align to 4 to 32 texels, 5 and 6 halve and
// quarter, A collapse. Each clears the keys it used.
void MapperEditKeys(CObject3D* obj);
