// Starting the sculpt tool on a world object or on a new empty one.
#pragma once

// Copies world object `index` into the sculpt object, or starts an empty one
// for -1. Sculpting does not exist yet: it shows the nothing-to-do message and
// leaves SCULPT_MANIA off.
void InitSculpt(int index);
