// The shader language's word table and the shader editor's colour classes and
// word hint.
#include <stdio.h>
#include <string.h>

#include "editor/text/editshd.h"
#include "editor/text/edittextfns.h"

namespace {

struct WordRow {
  int code;
  const char* word;
};

// Row 0 (never matched), the types (code 5), the built-in words (code 1), the
// sections and declarations (code 4): the hint takes the first row that fits.
const WordRow DEFVARS[] = {
    {0, ""},
    {5, "float"}, {5, "float2"}, {5, "float3"}, {5, "float4"}, {5, "vec2"}, {5, "vec3"}, {5, "vec4"},
    {5, "vector2"}, {5, "vector3"}, {5, "vector4"}, {5, "matrix4"}, {5, "mat4"}, {5, "matrix"}, {5, "ZSCALE"},
    {1, "sin"}, {1, "cos"}, {1, "tan"}, {1, "asin"}, {1, "acos"}, {1, "atan2"}, {1, "atan"}, {1, "max"}, {1, "min"},
    {1, "coord"}, {1, "floor"}, {1, "clamp"}, {1, "saturate"}, {1, "sat"}, {1, "trunc"}, {1, "round"}, {1, "dotbx2"},
    {1, "dot"}, {1, "dot4"}, {1, "dot_sat"}, {1, "borderize"}, {1, "getImpostorPosition"}, {1, "getImpostorRadius"},
    {1, "RGBToTwoValue16"}, {1, "TwoValue16ToRGB"}, {1, "sample"}, {1, "samplesecondary"}, {1, "samplesecondaryhalf"},
    {1, "samplehalf"}, {1, "sampleVS"}, {1, "sampleVShalf"}, {1, "sampleVSOffset"}, {1, "sampleVSOffsetClamp"},
    {1, "sampleLOD"}, {1, "samplesecondaryVS"}, {1, "samplesecondaryhalf16"}, {1, "samplehalf16"},
    {1, "sampleVShalf16"}, {1, "samplesecondaryVShalf16"}, {1, "samplesecondaryVShalf"}, {1, "halfValue16ToRGB"},
    {1, "mul_x4"}, {1, "mul_x2"}, {1, "mul_sat"}, {1, "mul"}, {1, "reciprocal"}, {1, "rcp"}, {1, "fractionnal"},
    {1, "fract"}, {1, "frac"}, {1, "frc"}, {1, "FallOffRange"}, {1, "FallOffRangeNorm"}, {1, "FallOffRangeValue"},
    {1, "CompleteFallOffRange"}, {1, "CompleteFallOffRangeValue"}, {1, "ProcessShadowCoord"},
    {1, "CalculateShadowMapping"}, {1, "CalculateShadowMappingIntegrate"}, {1, "NormalReflection"},
    {1, "RelativeToNormal"}, {1, "HalfScale"}, {1, "HalfScaleNormalize"}, {1, "HalfScaleNorm"},
    {1, "BoundsViewIntegrate"}, {1, "cmp"}, {1, "compare"}, {1, "refract"}, {1, "reflect"}, {1, "mix_sat"},
    {1, "lerp_sat"}, {1, "mix"}, {1, "lerp"}, {1, "smoothstep"}, {1, "normalise"}, {1, "normalize"}, {1, "norm"},
    {1, "norme"}, {1, "normal"}, {1, "inv"}, {1, "lit"}, {1, "bx2"}, {1, "log"}, {1, "log2"}, {1, "exp"}, {1, "exp2"},
    {1, "abs"}, {1, "tgt"}, {1, "tangent"}, {1, "cross"}, {1, "mod"}, {1, "degrees"}, {1, "radians"}, {1, "rsq"},
    {1, "rsqrt"}, {1, "sqrt"}, {1, "normal_interpolation"}, {1, "interpolation"}, {1, "normal_interpolate"},
    {1, "interpolate"}, {1, "load"}, {1, "scale"}, {1, "QuarterInterpolate"}, {1, "QuarterInterpolateSin"},
    {1, "Quarter"}, {1, "GetPosition"}, {1, "GetNormal"}, {1, "GetPositionMatrix"}, {1, "GetNormalMatrix"},
    {1, "SecondarySign"}, {1, "ScaleToSecondary"}, {1, "BoundsView"}, {1, "BoundsViewAffect"},
    {1, "RGBToSignedValue16"}, {1, "SignedValue16ToRGB"}, {1, "RGBToValue16"}, {1, "Value16ToRGB"},
    {1, "RGBToSignedValue"}, {1, "SignedValueToRGB"}, {1, "RGBToValue"}, {1, "ValueToRGB"}, {1, "equation"},
    {1, "plane"}, {1, "pow"}, {1, "sge"}, {1, "slt"}, {1, "Out"}, {1, "Depth"}, {1, "Version300"}, {1, "Model3"},
    {1, "Model3NoFlow"}, {1, "Model2X"}, {1, "Model2x"}, {1, "Ruvodur"}, {1, "oTexture0"}, {1, "oTexture1"},
    {1, "oTexture2"}, {1, "oTexture3"}, {1, "oTexture4"}, {1, "oTexture5"}, {1, "oTexture6"}, {1, "oTexture7"},
    {1, "oDiffuse"}, {1, "oSpecular"}, {1, "oPos"}, {1, "iPos"}, {1, "iNorm"}, {1, "iPos2"}, {1, "iNorm2"},
    {1, "iTexture0"}, {1, "iTexture1"}, {1, "iTexture2"}, {1, "iTexture3"}, {1, "iTexture4"}, {1, "iTexture5"},
    {1, "iTexture6"}, {1, "iTexture7"}, {1, "iDiffuse"}, {1, "iSpecular"}, {1, "iWeights"}, {1, "iWIndices"},
    {1, "Tex0"}, {1, "Tex1"}, {1, "Tex2"}, {1, "Tex3"}, {1, "Tex4"}, {1, "Tex5"}, {1, "Tex6"}, {1, "Tex7"},
    {1, "Diffuse"}, {1, "Specular"}, {1, "InvDstColor"}, {1, "InvSrcColor"}, {1, "InvDstAlpha"}, {1, "InvSrcAlpha"},
    {1, "Current"}, {1, "Texture"}, {1, "TextureVS"}, {1, "Smooth"}, {1, "DstColor"}, {1, "SrcColor"},
    {1, "DstAlpha"}, {1, "SrcAlpha"}, {1, "Render"}, {1, "Stencil"}, {1, "TwoSided"}, {1, "ZBuffer"},
    {1, "Stencil_NoZTest"}, {1, "Ccw"}, {1, "Cw"}, {1, "Cull"}, {1, "BothZ"}, {1, "Both"}, {1, "Increment"},
    {1, "Decrement"}, {1, "Set_One"}, {1, "Equal_Zero"}, {1, "Equal_One"}, {1, "Always"}, {1, "Not_One"},
    {1, "Not_Zero"}, {1, "LEqual_One"}, {1, "GEqual_One"}, {1, "Flat"}, {1, "Offset_0"}, {1, "Offset_1"},
    {1, "Offset_2"}, {1, "Offset_3"}, {1, "Offset_4"}, {1, "Offset_5"}, {1, "Offset_6"}, {1, "Offset_7"},
    {1, "Never"}, {1, "Less"}, {1, "Equal"}, {1, "LEqual"}, {1, "GEqual"}, {1, "NotEqual"}, {1, "Greater"},
    {1, "SelectArg1"}, {1, "SelectArg2"}, {1, "AddSigned"}, {1, "AddSigned2x"}, {1, "Modulate"}, {1, "Modulate2x"},
    {1, "Add"}, {1, "Blend"}, {1, "SrcBlend"}, {1, "DstBlend"}, {1, "Stencil"}, {1, "RenderTarget"},
    {1, "AlphaTest"}, {1, "AlphaRef"}, {1, "AlphaFunc"}, {1, "Min"}, {1, "Mag"}, {1, "Mip"}, {1, "ShadeMode"},
    {1, "TextureCoordinate"}, {1, "ZBuffer"}, {1, "ZBufferWrite"}, {1, "ZBias"}, {1, "ZFunc"}, {1, "ColorOp"},
    {1, "AlphaOp"}, {1, "ColorArg1"}, {1, "ColorArg2"}, {1, "AlphaArg1"}, {1, "AlphaArg2"}, {1, "Zero"}, {1, "One"},
    {1, "Dot3"}, {1, "True"}, {1, "False"}, {1, "Linear"}, {1, "Point"}, {1, "TexCoo0"}, {1, "TexCoo1"},
    {1, "TexCoo2"}, {1, "TexCoo3"}, {1, "Enable"}, {1, "Disable"},
    {4, "TEXTURE"}, {4, "TEXTUREVS"}, {4, "FLOAT"}, {4, "VECTOR"}, {4, "PSVECTOR"}, {4, "MATRIX"}, {4, "PSMATRIX"},
    {4, "PSCONST"}, {4, "CONST"}, {4, "MAPPING0"}, {4, "MAPPING1"}, {4, "MAPPING2"}, {4, "MAPPING3"},
    {4, "MAPPING4"}, {4, "MAPPING5"}, {4, "MAPPING6"}, {4, "MAPPING7"}, {4, "DIFFUSE"}, {4, "SPECULAR"},
    {4, "SHADER"}, {4, "FUNCTIONS"}, {4, "PSFUNCTIONS"}, {4, "POSITION"}, {4, "DEFINES"}, {4, "VERTEXFORMAT"},
    {4, "RENDER_STATE"}, {4, "PASS0"}, {4, "PASS1"}, {4, "PASS2"}, {4, "PASS3"}, {4, "TECHNIQUE"}, {4, "XYZ"},
    {4, "BLEND"}, {4, "NORMAL"}, {4, "MORPH"}, {4, "TEX0"}, {4, "TEX1"}, {4, "TEX2"}, {4, "TEX3"}, {4, "END"},
    {-1, nullptr},
};

bool Letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

int DefvarsRowCount() {
  int n = 0;
  while (DEFVARS[n].code != -1) ++n;
  return n;
}

int ColorPredef(const char* word) {
  for (int i = 1; DEFVARS[i].code != -1; ++i)
    if (!strcmp(DEFVARS[i].word, word)) return DEFVARS[i].code;
  return -1;
}

char* wordstrmodifiers(const char* line, int position) {
  s_keyword[0] = 0;
  const int len = strlen2(line);
  if (position < 0 || position >= len || !Letter((unsigned char)line[position])) return s_keyword;
  int s = position;
  while (s > 0 && Letter((unsigned char)line[s - 1])) --s;
  if (s == 0 || line[s - 1] != '.') return s_keyword;
  return wordstr(line, position);
}

int defshd(const char* line, int n) {
  const int len = strlen2(line);
  if (n < 0 || n >= len) return 0;
  const unsigned char c = (unsigned char)line[n];
  if (Letter(c) && wordstrmodifiers(line, n)[0]) return 4;
  static const char* const CONTROL[] = {"iter", "rep", "endrep", "break", "continue", "discard", "if", "else", "return"};
  const char* w = wordstr(line, n);
  if (w[0])
    for (const char* k : CONTROL)
      if (!strcmp(w, k)) return 6;
  if (c && strchr("!$%&()*+,-./;<=>[]^{|}", c)) return 5;
  if (c == '"' || c == '\'') return 2;
  const char* id = wordstr3(line, n);
  if (id[0]) {
    int code = ColorPredef(id);
    if (code > 0) return code + 1;
  }
  if (c >= '0' && c <= '9') {
    int i = n - 1;
    while (i >= 0 && line[i] >= '0' && line[i] <= '9') --i;
    return i >= 0 && Letter((unsigned char)line[i]) ? 0 : 1;
  }
  return 0;
}

char* EditShd::ReturnVars(const char* word) {
  if (!word) return nullptr;
  const size_t n = strlen(word);
  for (int i = 0; DEFVARS[i].code != -1; ++i)
    if (DEFVARS[i].word[0] && !strncmp(DEFVARS[i].word, word, n)) {
      snprintf(hintWord, sizeof hintWord, "%s", DEFVARS[i].word);
      return hintWord;
    }
  return nullptr;
}

const char* EditShd::hint(int line) {
  if (line < 0 || line >= lineCount) return nullptr;
  const char* l = getLine(line);
  const int len = (int)strlen(l);
  if (len == 0 || !Letter((unsigned char)l[len - 1])) return nullptr;
  char word[1024];
  snprintf(word, sizeof word, "%s", wordstr2(l, len - 1));
  const char* found = ReturnVars(word);
  return found && strlen(found) > strlen(word) ? found + strlen(word) : nullptr;
}
