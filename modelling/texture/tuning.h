// Texture colours multiplied by a light colour, with a floor.
#pragma once

struct CRGBA;

// One colour byte c tuned by floor f and factor k: p = c x k; the floor's whole
// part when f is above p's whole part, else p's whole part, held to 0 .. 255.
int FinetuneChannel(int c, float floor, float factor);

// Every pixel's red, green and blue of the width x height RGBA pixels tuned
// with the matching channels of floor and factor; alpha is kept. Nothing for
// null pixels or a size of 0 or less.
void FinetunePixels(unsigned char* rgba, int width, int height, const CRGBA& floor, const CRGBA& factor);
