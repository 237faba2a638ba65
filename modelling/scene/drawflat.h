// The flat-drawing line of an object's property text.
#pragma once

class CObject3D;

// Toggles the keyword "DRAWFLAT" in the object's property text (AnimString).
// Only the first string is searched (a keyed object holds one zero-ended
// string per key): its first "DRAWFLAT" followed by at least one more
// character goes with that character (normally the line feed); without one,
// "DRAWFLAT\n" is appended to that first string (a text of just "DRAWFLAT"
// included), after a line feed when its last line has none. The strings of
// the other keys are kept. An object
// without a text gets "DRAWFLAT\n" (and an empty string for each further key). The new text is allocated at its exact
// size and replaces the old one. False, the text unchanged, for a null object
// or when memory runs out.
bool ToggleDrawFlat(CObject3D* obj);
