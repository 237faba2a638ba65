// Steps on the key frames of a morph object shared by the morph commands and
// the lines that replay them.
#pragma once

class CObject3D;

// Every key but key 0 moved so that the vertex highest in key 0 (the first of
// equals, none counted below -10^7) lies where key 0 has it; the vertices then
// take the positions of the current key and the object is marked changed.
// False, with nothing changed, for an object without vertices or keys or with
// a key array missing.
bool AlignKeysToGround(CObject3D* o);
