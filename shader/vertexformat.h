// Vertex format bits of a pass header and the bit-keyed line of the stage header
// writers' tables. Internal to shader/.
#pragma once

enum VertexFormatBit : unsigned int {
  F_OPENGL = 0x1,
  F_DIRECT3D = 0x2,
  F_XYZ = 0x4,
  F_NORMAL = 0x8,
  F_DIFFUSE = 0x10,
  F_SPECULAR = 0x20,
  F_TEX0 = 0x40,
  F_TEX1 = 0x80,
  F_TEX2 = 0x100,
  F_TEX3 = 0x200,
  F_BLEND = 0x8000,
  F_HIGH_LEVEL = 0x10000,
  F_MORPH = 0x20000,
};

// A line written when its bit is set.
struct Element {
  unsigned int bit;
  const char* text;
};

// The skinning lines that split each packed weight into its bone index (WInd) and its
// weight (Weights), read from IWeights, last component first.
extern const char* const kWeightUnpack[8];
