// What the "Mapper/Painting" and "Metaballs Generation" panels offer beyond
// their handlers: the bump-map smoothing filter and the per-frame reading of the
// metaball sliders.
#pragma once

// Smooths a one-byte-per-pixel image of width x height in place with a 7 x 7
// weighted mean (weights summing to 128), in integers, rounded down; near the
// borders the mean is over the neighbours inside the image, by their own
// weights. Nothing changes for a null image, a size below 1 or when the work
// buffer cannot be had.
void CalculeBigSmooth(unsigned char* pixels, int width, int height);

// Reads "Iter" (id 11), "Div" (6) and "Val" (7) of the built-in "Metaballs
// Generation" panel into METABALLS_ITER, METABALLS_PERCENT and
// METABALLS_POTENTIEL; each one that differed asks for the metaball surface
// again (CALC_METABALLS = 1). Meant for the panels' per-frame update.
void ReadMetaballSliders();
