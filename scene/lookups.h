// Free functions of the scene's statistics: mipmap sizes, a reproducible random
// float and the copy of an animation record.
#pragma once

struct anim_class;

// Texels of a mipmap chain down to a smaller side of 2 (4 x 4 gives 20).
double mipmapmem(int width, int height);
// (staticrandom modulo 10000) x 0.0001, in [0, 0.9999].
float floatrand();
// Copies every member, the key array references as they are: afterwards both
// records refer to the same arrays and only one of them may own them.
void copyAnim(anim_class* destination, const anim_class* source);
