// The render-state record RS, the keyword and value tables of [RENDER_STATE], and the
// Direct3D effect-state lines written from a pass's render states.
#include "shader/renderstate.h"

#include <stdlib.h>  // Required for: free(), malloc()
#include <string.h>  // Required for: strlen(), memcpy()

#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

vpRenderState RS;

const RSKeyword vars[] = {
    {"MAG[0]", &RS.mag_filter[0], "MagFilter[0]", 0},
    {"MAG[1]", &RS.mag_filter[1], "MagFilter[1]", 0},
    {"MAG[2]", &RS.mag_filter[2], "MagFilter[2]", 0},
    {"MAG[3]", &RS.mag_filter[3], "MagFilter[3]", 0},
    {"MAG[4]", &RS.mag_filter[4], "MagFilter[4]", 0},
    {"MAG[5]", &RS.mag_filter[5], "MagFilter[5]", 0},
    {"MAG[6]", &RS.mag_filter[6], "MagFilter[6]", 0},
    {"MAG[7]", &RS.mag_filter[7], "MagFilter[7]", 0},
    {"MAG[8]", &RS.mag_filter[8], "MagFilter[8]", 0},
    {"MAG[9]", &RS.mag_filter[9], "MagFilter[9]", 0},
    {"MAG[10]", &RS.mag_filter[10], "MagFilter[10]", 0},
    {"MAG[11]", &RS.mag_filter[11], "MagFilter[11]", 0},
    {"MAG[12]", &RS.mag_filter[12], "MagFilter[12]", 0},
    {"MAG[13]", &RS.mag_filter[13], "MagFilter[13]", 0},
    {"MAG[14]", &RS.mag_filter[14], "MagFilter[14]", 0},
    {"MAG[15]", &RS.mag_filter[15], "MagFilter[15]", 0},
    {"MIN[0]", &RS.min_filter[0], "MinFilter[0]", 0},
    {"MIN[1]", &RS.min_filter[1], "MinFilter[1]", 0},
    {"MIN[2]", &RS.min_filter[2], "MinFilter[2]", 0},
    {"MIN[3]", &RS.min_filter[3], "MinFilter[3]", 0},
    {"MIN[4]", &RS.min_filter[4], "MinFilter[4]", 0},
    {"MIN[5]", &RS.min_filter[5], "MinFilter[5]", 0},
    {"MIN[6]", &RS.min_filter[6], "MinFilter[6]", 0},
    {"MIN[7]", &RS.min_filter[7], "MinFilter[7]", 0},
    {"MIN[8]", &RS.min_filter[8], "MinFilter[8]", 0},
    {"MIN[9]", &RS.min_filter[9], "MinFilter[9]", 0},
    {"MIN[10]", &RS.min_filter[10], "MinFilter[10]", 0},
    {"MIN[11]", &RS.min_filter[11], "MinFilter[11]", 0},
    {"MIN[12]", &RS.min_filter[12], "MinFilter[12]", 0},
    {"MIN[13]", &RS.min_filter[13], "MinFilter[13]", 0},
    {"MIN[14]", &RS.min_filter[14], "MinFilter[14]", 0},
    {"MIN[15]", &RS.min_filter[15], "MinFilter[15]", 0},
    {"MIP[0]", &RS.mip_filter[0], "MipFilter[0]", 0},
    {"MIP[1]", &RS.mip_filter[1], "MipFilter[1]", 0},
    {"MIP[2]", &RS.mip_filter[2], "MipFilter[2]", 0},
    {"MIP[3]", &RS.mip_filter[3], "MipFilter[3]", 0},
    {"MIP[4]", &RS.mip_filter[4], "MipFilter[4]", 0},
    {"MIP[5]", &RS.mip_filter[5], "MipFilter[5]", 0},
    {"MIP[6]", &RS.mip_filter[6], "MipFilter[6]", 0},
    {"MIP[7]", &RS.mip_filter[7], "MipFilter[7]", 0},
    {"MIP[8]", &RS.mip_filter[8], "MipFilter[8]", 0},
    {"MIP[9]", &RS.mip_filter[9], "MipFilter[9]", 0},
    {"MIP[10]", &RS.mip_filter[10], "MipFilter[10]", 0},
    {"MIP[11]", &RS.mip_filter[11], "MipFilter[11]", 0},
    {"MIP[12]", &RS.mip_filter[12], "MipFilter[12]", 0},
    {"MIP[13]", &RS.mip_filter[13], "MipFilter[13]", 0},
    {"MIP[14]", &RS.mip_filter[14], "MipFilter[14]", 0},
    {"MIP[15]", &RS.mip_filter[15], "MipFilter[15]", 0},
    {"ADDRESSU[0]", &RS.address_u[0], "AddressU[0]", 1},
    {"ADDRESSV[0]", &RS.address_v[0], "AddressV[0]", 1},
    {"ADDRESSU[1]", &RS.address_u[1], "AddressU[1]", 1},
    {"ADDRESSV[1]", &RS.address_v[1], "AddressV[1]", 1},
    {"ADDRESSU[2]", &RS.address_u[2], "AddressU[2]", 1},
    {"ADDRESSV[2]", &RS.address_v[2], "AddressV[2]", 1},
    {"ADDRESSU[3]", &RS.address_u[3], "AddressU[3]", 1},
    {"ADDRESSV[3]", &RS.address_v[3], "AddressV[3]", 1},
    {"ADDRESSU[4]", &RS.address_u[4], "AddressU[4]", 1},
    {"ADDRESSV[4]", &RS.address_v[4], "AddressV[4]", 1},
    {"ADDRESSU[5]", &RS.address_u[5], "AddressU[5]", 1},
    {"ADDRESSV[5]", &RS.address_v[5], "AddressV[5]", 1},
    {"ADDRESSU[6]", &RS.address_u[6], "AddressU[6]", 1},
    {"ADDRESSV[6]", &RS.address_v[6], "AddressV[6]", 1},
    {"ADDRESSU[7]", &RS.address_u[7], "AddressU[7]", 1},
    {"ADDRESSV[7]", &RS.address_v[7], "AddressV[7]", 1},
    {"ADDRESSU[8]", &RS.address_u[8], "AddressU[8]", 1},
    {"ADDRESSV[8]", &RS.address_v[8], "AddressV[8]", 1},
    {"ADDRESSU[9]", &RS.address_u[9], "AddressU[9]", 1},
    {"ADDRESSV[9]", &RS.address_v[9], "AddressV[9]", 1},
    {"ADDRESSU[10]", &RS.address_u[10], "AddressU[10]", 1},
    {"ADDRESSV[10]", &RS.address_v[10], "AddressV[10]", 1},
    {"ADDRESSU[11]", &RS.address_u[11], "AddressU[11]", 1},
    {"ADDRESSV[11]", &RS.address_v[11], "AddressV[11]", 1},
    {"ADDRESSU[12]", &RS.address_u[12], "AddressU[12]", 1},
    {"ADDRESSV[12]", &RS.address_v[12], "AddressV[12]", 1},
    {"ADDRESSU[13]", &RS.address_u[13], "AddressU[13]", 1},
    {"ADDRESSV[13]", &RS.address_v[13], "AddressV[13]", 1},
    {"ADDRESSU[14]", &RS.address_u[14], "AddressU[14]", 1},
    {"ADDRESSV[14]", &RS.address_v[14], "AddressV[14]", 1},
    {"ADDRESSU[15]", &RS.address_u[15], "AddressU[15]", 1},
    {"ADDRESSV[15]", &RS.address_v[15], "AddressV[15]", 1},
    {"COLOROP[0]", &RS.color_op[0], "ColorOp[0]", 1},
    {"COLORARG1[0]", &RS.color_arg1[0], "ColorArg1[0]", 1},
    {"COLORARG2[0]", &RS.color_arg2[0], "ColorArg2[0]", 1},
    {"ALPHAOP[0]", &RS.alpha_op[0], "AlphaOp[0]", 1},
    {"ALPHAARG1[0]", &RS.alpha_arg1[0], "AlphaArg1[0]", 1},
    {"ALPHAARG2[0]", &RS.alpha_arg2[0], "AlphaArg2[0]", 1},
    {"COLOROP[1]", &RS.color_op[1], "ColorOp[1]", 1},
    {"COLORARG1[1]", &RS.color_arg1[1], "ColorArg1[1]", 1},
    {"COLORARG2[1]", &RS.color_arg2[1], "ColorArg2[1]", 1},
    {"ALPHAOP[1]", &RS.alpha_op[1], "AlphaOp[1]", 1},
    {"ALPHAARG1[1]", &RS.alpha_arg1[1], "AlphaArg1[1]", 1},
    {"ALPHAARG2[1]", &RS.alpha_arg2[1], "AlphaArg2[1]", 1},
    {"COLOROP[2]", &RS.color_op[2], "ColorOp[2]", 1},
    {"COLORARG1[2]", &RS.color_arg1[2], "ColorArg1[2]", 1},
    {"COLORARG2[2]", &RS.color_arg2[2], "ColorArg2[2]", 1},
    {"ALPHAOP[2]", &RS.alpha_op[2], "AlphaOp[2]", 1},
    {"ALPHAARG1[2]", &RS.alpha_arg1[2], "AlphaArg1[2]", 1},
    {"ALPHAARG2[2]", &RS.alpha_arg2[2], "AlphaArg2[2]", 1},
    {"COLOROP[3]", &RS.color_op[3], "ColorOp[3]", 1},
    {"COLORARG1[3]", &RS.color_arg1[3], "ColorArg1[3]", 1},
    {"COLORARG2[3]", &RS.color_arg2[3], "ColorArg2[3]", 1},
    {"ALPHAOP[3]", &RS.alpha_op[3], "AlphaOp[3]", 1},
    {"ALPHAARG1[3]", &RS.alpha_arg1[3], "AlphaArg1[3]", 1},
    {"ALPHAARG2[3]", &RS.alpha_arg2[3], "AlphaArg2[3]", 1},
    {"TEXTURECOORDINATE[0]", &RS.texcoord_index[0], "TexCoordIndex[0]", 0},
    {"TEXTURECOORDINATE[1]", &RS.texcoord_index[1], "TexCoordIndex[1]", 0},
    {"TEXTURECOORDINATE[2]", &RS.texcoord_index[2], "TexCoordIndex[2]", 0},
    {"TEXTURECOORDINATE[3]", &RS.texcoord_index[3], "TexCoordIndex[3]", 0},
    {"BLEND", &RS.alpha_blend, "AlphaBlendEnable", 1},
    {"SRCBLEND", &RS.src_blend, "SrcBlend", 1},
    {"DSTBLEND", &RS.dst_blend, "DestBlend", 1},
    {"RENDERTARGET", &RS.render_target, nullptr, 1},
    {"STENCIL", &RS.stencil, nullptr, 1},
    {"SHADEMODE", &RS.shade_mode, "ShadeMode", 1},
    {"CULL", &RS.cull, "CullMode", 1},
    {"ZBUFFER", &RS.zbuffer, "ZEnable", 1},
    {"ZBUFFERWRITE", &RS.zbuffer_write, "ZWriteEnable", 1},
    {"ZBIAS", &RS.zbias, "Zbias", 1},
    {"ZFUNC", &RS.zfunc, "ZFunc", 1},
    {"ALPHATEST", &RS.alpha_test, "AlphaTestEnable", 1},
    {"ALPHAREF", &RS.alpha_ref, "AlphaRef", 1},
    {"ALPHAFUNC", &RS.alpha_func, "AlphaFunc", 1},
    {"DITHER", &RS.dither, "DitherEnable", 1},
    {nullptr, nullptr, nullptr, 0},
};

const RSValue vals[] = {
    {"UNDEFINED", 500, ""},
    {"MODULATE", 501, "Modulate"},
    {"BUMPENVMAPPING", 567, "BumpEnvMap"},
    {"ADD", 502, "Add"},
    {"DOT3", 503, "DotProduct3"},
    {"DIFFUSE", 511, "Diffuse"},
    {"SPECULAR", 512, "Specular"},
    {"TEXTURE", 510, "Texture"},
    {"CURRENT", 513, "Current"},
    {"DISABLE", 504, "Disable"},
    {"TRUE", 508, "True"},
    {"FALSE", 509, "False"},
    {"ZERO", 517, "Zero"},
    {"ONE", 518, "One"},
    {"INVSRCALPHA", 520, "InvSrcAlpha"},
    {"SRCALPHA", 519, "SrcAlpha"},
    {"INVDSTALPHA", 524, "InvDestAlpha"},
    {"DSTALPHA", 523, "DestAlpha"},
    {"INVSRCCOLOR", 522, "InvSrcColor"},
    {"SRCCOLOR", 521, "SrcColor"},
    {"INVDSTCOLOR", 526, "invDestColor"},
    {"DSTCOLOR", 525, "DestColor"},
    {"NONE", 514, "None"},
    {"CW", 515, "Cw"},
    {"CCW", 516, "Ccw"},
    {"ADDSIGNED", 505, "AddSigned"},
    {"ADDSIGNED2X", 570, "AddSigned2x"},
    {"MODULATE2X", 506, "Modulate2x"},
    {"SUBTRACT", 507, "Subtract"},
    {"SELECTARG1", 564, "SelectArg1"},
    {"SELECTARG2", 565, "SelectArg2"},
    {"TEXCOO0", 527, "0"},
    {"TEXCOO1", 528, "1"},
    {"TEXCOO2", 529, "2"},
    {"TEXCOO3", 571, "3"},
    {"STENCIL", 530, ""},
    {"TWOSIDED", 666, ""},
    {"RENDER", 531, ""},
    {"BOTHZ", 573, ""},
    {"BOTH", 532, ""},
    {"STENCIL_NOZTEST", 533, ""},
    {"ZBUFFER", 534, ""},
    {"INCREMENT", 535, ""},
    {"DECREMENT", 536, ""},
    {"SET_ONE", 537, ""},
    {"EQUAL_ZERO", 538, ""},
    {"EQUAL_ONE", 539, ""},
    {"ALWAYS", 540, "Always"},
    {"NOT_ONE", 541, ""},
    {"NOT_ZERO", 542, ""},
    {"LEQUAL_ONE", 543, ""},
    {"GEQUAL_ONE", 544, ""},
    {"SMOOTH", 547, "Gouraud"},
    {"FLAT", 548, "Flat"},
    {"OFFSET_0", 549, "0"},
    {"OFFSET_1", 550, "1"},
    {"OFFSET_2", 551, "2"},
    {"OFFSET_3", 552, "3"},
    {"OFFSET_4", 553, "4"},
    {"OFFSET_5", 554, "5"},
    {"OFFSET_6", 555, "6"},
    {"OFFSET_7", 556, "7"},
    {"NEVER", 557, "Never"},
    {"LESS", 558, "Less"},
    {"EQUAL", 559, "Equal"},
    {"LEQUAL", 560, "LessEqual"},
    {"GREATER", 561, "Greater"},
    {"NOTEQUAL", 562, "NotEqual"},
    {"GEQUAL", 563, "GreaterEqual"},
    {"CLAMP", 568, "Clamp"},
    {"REPEAT", 569, "Wrap"},
    {"LINEAR", 566, "Linear"},
    {"POINT", 572, "Point"},
    {nullptr, 0, nullptr},
};

namespace {

// The vars row of a state int, or null.
const RSKeyword* RowOf(const int* address) {
  for (const RSKeyword* k = vars; k->name; ++k)
    if (k->state == address) return k;
  return nullptr;
}

const char* ValueName(int code) {
  for (const RSValue* v = vals; v->name; ++v)
    if (v->code == code) return v->effect_name;
  return "";
}

char* CopyName(const char* s) {
  if (!s) return nullptr;
  size_t n = strlen(s);
  char* c = static_cast<char*>(malloc(n + 1));
  if (c) memcpy(c, s, n + 1);
  return c;
}

}  // namespace

void RS_Reset(vpRenderState* record) {
  for (int i = 0; i < RS_STATE_COUNT; ++i) *record->State(i) = RS_UNDEFINED;
  for (int i = 0; i < RS_TEXTURE_COUNT; ++i) {
    free(record->textures[i]);
    record->textures[i] = nullptr;
  }
}

void RS_Copy(vpRenderState* dst, const vpRenderState* src) {
  if (dst == src) return;
  for (int i = 0; i < RS_STATE_COUNT; ++i) *dst->State(i) = *src->State(i);
  for (int i = 0; i < RS_TEXTURE_COUNT; ++i) {
    free(dst->textures[i]);
    dst->textures[i] = CopyName(src->textures[i]);
  }
}

void CVertexProgram::compile_render_state(int t, int p, CList<Code>* list) {
  if (t < 0 || t > 3 || p < 0 || p > 3) return;
  RS_Copy(&RS, &render_states[t * 4 + p]);
  if (force_model3) return;
  if (!model3)
    for (int n = 0; n < 16; ++n)
      if (RS.textures[n]) emit_raw(list, "Texture[%d] = <%s>;", n, RS.textures[n]);
  for (int i = 0; i < RS_STATE_COUNT; ++i) {
    int value = *RS.State(i);
    if (value == RS_UNDEFINED) continue;
    const RSKeyword* row = RowOf(RS.State(i));
    if (!row || !row->effect_name || (model3 && !row->high_level)) continue;
    const char* text = value >= 256 ? ValueName(value) : str_convert_dec_to_hex(value);
    emit_raw(list, "%s = %s;", row->effect_name, text);
  }
  // Stencil operations: INCREMENT, DECREMENT and SET_ONE write through a full mask; the
  // tests EQUAL_ZERO to GEQUAL_ONE (538-544) compare with a reference.
  static const char* const kRefs[] = {"0x0", "0x1", "0x1", "0x1", "0x0", "0x1", "0x1"};
  static const char* const kFuncs[] = {"Equal", "Equal", "Always", "NotEqual", "NotEqual", "LessEqual", "GreaterEqual"};
  if (RS.stencil >= 535 && RS.stencil <= 537) {
    emit_raw(list, "StencilRef = 0x1;");
    emit_raw(list, "StencilMask = 0xffffffff;");
    emit_raw(list, "StencilWriteMask = 0xffffffff;");
    emit_raw(list, "StencilPass = %s;", RS.stencil == 535 ? "Incr" : RS.stencil == 536 ? "Decr" : "Replace");
  } else if (RS.stencil >= 538 && RS.stencil <= 544) {
    emit_raw(list, "StencilRef = %s;", kRefs[RS.stencil - 538]);
    emit_raw(list, "StencilFunc = %s;", kFuncs[RS.stencil - 538]);
    emit_raw(list, "StencilPass = Replace;");
  }
  switch (RS.render_target) {
    case 530:
    case 533:
      emit_raw(list, "AlphaBlendEnable = True;");
      emit_raw(list, "SrcBlend = Zero;");
      emit_raw(list, "DestBlend = One;");
      emit_raw(list, "StencilFunc = Always;");
      emit_raw(list, "StencilZFail = %s;", RS.render_target == 530 ? "Keep" : "Replace");
      emit_raw(list, "StencilFail = Keep;");
      emit_raw(list, "StencilEnable = True;");
      emit_raw(list, "ShadeMode = Flat;");
      break;
    case 531:
      emit_raw(list, "StencilEnable = False;");
      emit_raw(list, "ShadeMode = Gouraud;");
      break;
    case 532:
    case 573:
      emit_raw(list, "StencilEnable = True;");
      emit_raw(list, "StencilZFail = Keep;");
      emit_raw(list, "StencilFail = Keep;");
      emit_raw(list, "ShadeMode = Gouraud;");
      break;
    case 534:
      emit_raw(list, "AlphaBlendEnable = True;");
      emit_raw(list, "SrcBlend = Zero;");
      emit_raw(list, "DestBlend = One;");
      emit_raw(list, "ZWriteEnable = True;");
      break;
    case 666: {
      static const char* const kTwoSided[] = {
          "AlphaBlendEnable = True;", "SrcBlend = Zero;", "DestBlend = One;", "StencilEnable = True;",
          "ShadeMode = Flat;", "StencilRef = 0x1;", "StencilMask = 0xffffffff;",
          "StencilWriteMask = 0xffffffff;", "TwoSidedStencilMode = True;", "StencilPass = Incr;",
          "StencilZFail = Keep;", "StencilFunc = Always;", "StencilFail = Keep;", "Ccw_StencilPass = Decr;",
          "Ccw_StencilZFail = Keep;", "Ccw_StencilFunc = Always;", "Ccw_StencilFail = Keep;",
          "CullMode = None;\n"};
      for (const char* l : kTwoSided) emit_raw(list, "%s", l);
      break;
    }
    default:
      break;
  }
  emit_raw(list, "%s", "");
}

double RS_AlphaThreshold(int ref, int func) {
  long long r = ref == RS_UNDEFINED ? 16 : ref;
  if (r < 0) r = 0;
  if (r > 255) r = 255;
  bool up = func == 560 || func == 561;  // LEQUAL, GREATER
  long long thousandths = up ? (r * 1000 + 254) / 255 : r * 1000 / 255;
  return static_cast<double>(thousandths) / 1000.0;
}
