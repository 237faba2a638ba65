// Texel access of scripts: the texture and bump map of a texture variable's
// slot in the scene scripts act on, read, written, filled and blitted.
#pragma once

struct Variable;

// Modes of HashMap.
enum { HASH_PEEK = 1, HASH_POKE = 2, HASH_SET = 3, HASH_BLT = 4 };

// which 0 works on the texture of the variable's slot, 1 on its bump map.
// Peek (x, y, channel) gives the byte read; every other mode gives -1, as an
// absent map or a point outside the map does. A slot outside 0..447 (-1
// before Load) or another which raises "Texture out of bounds." and gives -1.
// Set fills and Blt combines the rectangle x..a3-1, y..a4-1 (clipped to the
// map): Set of a texture writes channel a5 with a6, of a bump map a5; Blt
// combines texture or bump map a5 of the same kind with operation a6 (0 copy,
// 1 wrapping sum, 2 and 5 saturated sum, 3 product / 256, 4 saturated
// difference; a texture on all four channels). The map's changed flag is set
// whenever it is present. Without a scene it does nothing and gives 0.
int HashMap(Variable* texture, int which, int x, int y, int a3, int a4, int a5, int a6, int mode);
