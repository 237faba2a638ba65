// The rendering interface's 44 built-in effects: one global vertex buffer each, and the
// table BUILTIN that gives each its effect text, its name and whether video set-up compiles it.
#pragma once

class CVertexBuffer;

struct BuiltinEffect {
  CVertexBuffer* effect;  // null ends the table
  const char* source;     // effect text
  const char* name;
  int setup;  // 1: compiled at video set-up; 0: compiled on first use
};

// The 44 records in their fixed order, then a record whose effect is null.
extern BuiltinEffect BUILTIN[];
enum { BUILTIN_COUNT = 44 };

// Plain and 2D effects.
extern CVertexBuffer effect_hll_diffuse;
extern CVertexBuffer effect_hll_diffuse_alphatest;
extern CVertexBuffer effect_hll_diffuse_model;
extern CVertexBuffer effect_hll_diffuse_alphatest_model;
extern CVertexBuffer effect_hll_diffuse_nomap;
extern CVertexBuffer effect_hll_quads;
extern CVertexBuffer effect_hll_quads_blend;
extern CVertexBuffer effect_hll_quads_snd;
extern CVertexBuffer effect_hll_quads_alphatest;
extern CVertexBuffer effect_hll_quad2;
extern CVertexBuffer effect_hll_quadblur;
extern CVertexBuffer effect_hll_quadbump;
extern CVertexBuffer effect_hll_quadspec;
extern CVertexBuffer effect_hll_quadglow;
extern CVertexBuffer effect_hll_quadglow2;

// Two-texture effects: the first digit joins the vertex colour to the first texture,
// the second joins the second texture (0 multiply, 1 add); _at forms are alpha-tested.
extern CVertexBuffer effect_hll_multi00;
extern CVertexBuffer effect_hll_multi00_at;
extern CVertexBuffer effect_hll_multi01;
extern CVertexBuffer effect_hll_multi01_at;
extern CVertexBuffer effect_hll_multi10;
extern CVertexBuffer effect_hll_multi10_at;
extern CVertexBuffer effect_hll_multi11;
extern CVertexBuffer effect_hll_multi11_at;

// Lit effects, with their morphing forms.
extern CVertexBuffer effect_hll_TNL_morph;
extern CVertexBuffer effect_hll_TNL_specular_morph;
extern CVertexBuffer effect_hll_TNL_morph_alphatest;
extern CVertexBuffer effect_hll_TNL_specular_morph_alphatest;
extern CVertexBuffer effect_hll_TNL;
extern CVertexBuffer effect_hll_TNL_alphatest;
extern CVertexBuffer effect_hll_TNL_specular;
extern CVertexBuffer effect_hll_TNL_specular_alphatest;

// Stencil shadow volumes.
extern CVertexBuffer effect_hll_stencil_simple;
extern CVertexBuffer effect_hll_stencil_alternative;
extern CVertexBuffer effect_hll_stencil_simple_morph;
extern CVertexBuffer effect_hll_stencil_alternative_morph;

// Environment mapping.
extern CVertexBuffer effect_hll_envmap1;
extern CVertexBuffer effect_hll_envmap2;
extern CVertexBuffer effect_hll_envmap1_morph;
extern CVertexBuffer effect_hll_envmap2_morph;

// Bump mapping.
extern CVertexBuffer effect_hll_bump_mapping;
extern CVertexBuffer effect_hll_bump_mapping_s;
extern CVertexBuffer effect_hll_bump_mapping_anim;
extern CVertexBuffer effect_hll_bump_mapping_displacement;
extern CVertexBuffer effect_hll_bump_mapping_displacement_s;
