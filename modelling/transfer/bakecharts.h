// The chart image of the texture bakes: one group of faces seen along its
// mean normal, rendered into an image of its own before the atlas is packed.
#pragma once

// Charts are kept in creation order in a doubly linked list; chart k (from 0)
// is the k-th record. Buffers come from malloc and belong to the bake.
struct Texs {
  int Width;                 // texels
  int Height;                // texels
  unsigned char* Pixels;     // Width x Height x 4 bytes, RGBA
  float* Bump;               // Width x Height heights, or null
  unsigned char* HeightMap;  // Width x Height bytes, or null
  Texs* Next;
  Texs* Prev;
};
