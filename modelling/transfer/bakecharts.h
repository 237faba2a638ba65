// The chart image of the texture bakes: one group of faces seen along its
// mean normal, rendered into an image of its own before the atlas is packed.
#pragma once

// The procedural bake links its charts in creation order (chart k is the k-th
// record); the reference bakes keep them in arrays. Buffers come from malloc
// and belong to the bake.
struct Texs {
  int Width = 0;                       // texels
  int Height = 0;                      // texels
  unsigned char* Pixels = nullptr;     // Width x Height x 4 bytes, RGBA
  float* Bump = nullptr;               // Width x Height heights, or null
  unsigned char* HeightMap = nullptr;  // Width x Height bytes, or null
  Texs* Next = nullptr;
  Texs* Prev = nullptr;
};
