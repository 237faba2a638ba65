// The flat-drawing line of an object's property text.
#pragma once

class CObject3D;

// Toggles the line "DRAWFLAT" of the object's property text (AnimString): a
// text without it gets "DRAWFLAT\n" (on a line of its own), a text with it
// loses those eight characters and the line feed after them. An object
// without a text gets one. False, the text unchanged, when memory runs out.
bool ToggleDrawFlat(CObject3D* obj);
