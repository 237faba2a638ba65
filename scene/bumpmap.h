// Normal maps from height fields: the slope profile of one line and the whole
// normal map. Both use only their arguments and may run on worker threads.
#pragma once

struct LineControlPoint {
  short position;
  unsigned char value;
};

// Writes the n slope values of a line of n heights into out; points has room
// for 2n + 4 control points. Returns the values written (n, 0 for n < 1).
int linesmooth(LineControlPoint* points, const unsigned char* line, int n, float* out);

// A new RGBA normal map of width x height (malloc, the caller frees it): R, G, B
// the normal, A the height - 32 (0 below 32). Null for no heights or a size below 1.
char* getnormalmapfromheightfield(char* heights, int width, int height);

// A float image (malloc) of width x height: texels inside flat runs blurred with
// their neighbours two (or three) steps away, heights mapped through T[256];
// neighbours wrap. Null for no image or a size below 1.
float* blury(const unsigned char* image, int width, int height, const float* T);

// 1/sqrt(x) from the bit pattern with two Newton steps.
float normalinvsqrtf(float x);

// The absolute value (INT_MAX for INT_MIN).
int absl(int v);
