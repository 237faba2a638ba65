// The render states of one pass (vpRenderState), the record RS being read or compiled,
// and the keyword and value tables vars and vals of the [RENDER_STATE] vocabulary.
#pragma once

// Value code of a state that is not set ("UNDEFINED").
enum { RS_UNDEFINED = 500, RS_STATE_COUNT = 124, RS_TEXTURE_COUNT = 32 };

struct vpRenderState {
  int alpha_op[4];
  int alpha_arg1[4];
  int alpha_arg2[4];
  int color_op[4];
  int color_arg1[4];
  int color_arg2[4];
  int texcoord_index[4];
  int mip_filter[16];
  int mag_filter[16];
  int min_filter[16];
  int address_u[16];
  int address_v[16];
  int alpha_blend;
  int src_blend;
  int dst_blend;
  int zbuffer;
  int zbuffer_write;
  int zbias;
  int shade_mode;
  int zfunc;
  int alpha_test;
  int alpha_ref;
  int alpha_func;
  int dither;
  int cull;
  int render_target;
  int stencil;
  int spare_state;  // never set
  // Texture names: 0-15 the pixel stages, 16-31 the vertex stages; owned, null when unset.
  char* textures[RS_TEXTURE_COUNT];

  // State int i (0 to 123) in record order.
  int* State(int i) { return &alpha_op[0] + i; }
  const int* State(int i) const { return &alpha_op[0] + i; }
};

// A keyword of [RENDER_STATE]: its field in RS, the effect-state name (null for the
// states with lines of their own) and 1 when also written for high-level text.
struct RSKeyword {
  const char* name;
  int* state;
  const char* effect_name;
  unsigned char high_level;
};

// A value keyword: its code and effect value name (empty for the codes that have none).
struct RSValue {
  const char* name;
  int code;
  const char* effect_name;
};

extern vpRenderState RS;
extern const RSKeyword vars[];  // 123 keywords, then an entry with a null name
extern const RSValue vals[];    // 73 values, then an entry with a null name

// Every state int to 500 and every texture name to null (the names are freed).
void RS_Reset(vpRenderState* record);
// A deep copy of src into dst (texture names copied, dst's own freed first).
void RS_Copy(vpRenderState* dst, const vpRenderState* src);

// The alpha-test threshold of the pixel passes for ALPHAREF ref (UNDEFINED: 16)
// and ALPHAFUNC func, as the three decimals the passes print: rounded up for
// GREATER and LEQUAL and down for the others, so that a texel whose alpha equals
// the reference passes or fails as the function says.
double RS_AlphaThreshold(int ref, int func);
