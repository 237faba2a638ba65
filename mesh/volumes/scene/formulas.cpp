// The forty formula built-ins and their table. Images tile in every direction:
// sample coordinates wrap, and so do the neighbours beyond the last column, row
// and slice.
#include "mesh/volumes/scene/formulas.h"

#include <math.h>    // Required for: truncf, expf, logf, tanhf, sinhf, coshf
#include <stdint.h>  // Required for: uint32_t, int64_t
#include <stdlib.h>  // Required for: rand

#include "mesh/volumes/scene/interior.h"
#include "scene/qel.h"  // Required for: Scene, SCENE_SLOTS
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

float ePI = 3.14159274f;

unsigned char* textureraw = nullptr;
int texturew = -1, textureh = -1;
unsigned char* bumpraw = nullptr;
int bumpw = -1, bumph = -1;
int* alphavar = nullptr;

float modulo1(float v) { return (v > 0 ? v : v + 1.0f) - truncf(v); }

int bilinear(int a, int b, int c, int d, float tx, float ty) {
  // Non-finite fractions (from non-finite coordinates) weigh nothing.
  if (!(tx == tx) || tx > 1.0f || tx < -1.0f) tx = 0;
  if (!(ty == ty) || ty > 1.0f || ty < -1.0f) ty = 0;
  const float r1 = truncf(float(a) + float(b - a) * tx);
  const float r2 = truncf(float(c) + float(d - c) * tx);
  return int(truncf(r1 + (r2 - r1) * ty));
}

namespace {

// An index for a truncated sample coordinate: NaN gives 0, values beyond int
// are clamped before the conversion, the result wraps into 0 ... n - 1.
int FormulaWrapIndex(float t, int n) {
  if (!(t == t)) return 0;
  if (t > 1073741824.0f) t = 1073741824.0f;
  if (t < -1073741824.0f) t = -1073741824.0f;
  int i = int(t) % n;
  return i < 0 ? i + n : i;
}

// One channel of an image of w x h texels of stride bytes, sampled at (x, y).
int FormulaSample2D(const unsigned char* pixels, int w, int h, int stride, int channel, float x, float y) {
  if (!pixels || w <= 0 || h <= 0) return 0;
  const float fx = modulo1(x) * float(w), fy = modulo1(y) * float(h);
  const float tix = truncf(fx), tiy = truncf(fy);
  const int ix = FormulaWrapIndex(tix, w), iy = FormulaWrapIndex(tiy, h);
  const int jx = ix + 1 == w ? 0 : ix + 1, jy = iy + 1 == h ? 0 : iy + 1;
  auto at = [&](int cx, int cy) { return int(pixels[(size_t(cy) * size_t(w) + size_t(cx)) * size_t(stride) + channel]); };
  return bilinear(at(ix, iy), at(jx, iy), at(ix, jy), at(jx, jy), fx - tix, fy - tiy);
}

const TextureSlot* FormulaSlot(const TextureSlot* slots, int nt) {
  if (nt < 0 || nt >= SCENE_SLOTS) return nullptr;
  const TextureSlot* s = &slots[nt];
  if (!s->Present || !s->Pixels || s->Width <= 0 || s->Height <= 0) return nullptr;
  return s;
}

int FormulaTexture(int channel, Variable* a) { return FormulaSample2D(textureraw, texturew, textureh, 4, channel, a[0].fval, a[1].fval); }

int FormulaTextureSlot(int channel, Variable* a) {
  const TextureSlot* s = FormulaSlot(Scene.Textures, a[0].ival);
  return s ? FormulaSample2D(s->Pixels, s->Width, s->Height, 4, channel, a[1].fval, a[2].fval) : 0;
}

// The slot read as a d x d x d volume of d slices of d rows each.
int FormulaTextureVolume(int channel, Variable* a) {
  const TextureSlot* s = FormulaSlot(Scene.Textures, a[0].ival);
  if (!s) return 0;
  const int d = s->Width;
  if (int64_t(s->Height) != int64_t(d) * int64_t(d)) return 255;
  const float fx = modulo1(a[1].fval) * float(d), fy = modulo1(a[2].fval) * float(d), fz = modulo1(a[3].fval) * float(d);
  const float tix = truncf(fx), tiy = truncf(fy), tiz = truncf(fz);
  const int ix = FormulaWrapIndex(tix, d), iy = FormulaWrapIndex(tiy, d), iz = FormulaWrapIndex(tiz, d);
  const int jx = ix + 1 == d ? 0 : ix + 1, jy = iy + 1 == d ? 0 : iy + 1, jz = iz + 1 == d ? 0 : iz + 1;
  const float tx = fx - tix, ty = fy - tiy, tz = fz - tiz;
  auto at = [&](int cx, int cy, int cz) {
    return int(s->Pixels[((size_t(cz) * size_t(d) + size_t(cy)) * size_t(d) + size_t(cx)) * 4 + channel]);
  };
  const int l = bilinear(at(ix, iy, iz), at(jx, iy, iz), at(ix, jy, iz), at(jx, jy, iz), tx, ty);
  const int m = bilinear(at(ix, iy, jz), at(jx, iy, jz), at(ix, jy, jz), at(jx, jy, jz), tx, ty);
  if (!(tz == tz)) return l;
  return int(truncf(float(l) + float(m - l) * tz));
}

}  // namespace

int script_randx(Variable* a) { return a[0].ival <= 0 ? 0 : rand() % a[0].ival; }
float script_sup(Variable* a) { return a[0].fval > a[1].fval ? 1.0f : 0.0f; }
float script_inf(Variable* a) { return a[0].fval < a[1].fval ? 1.0f : 0.0f; }
float script_int(Variable* a) { return a[1].fval < a[0].fval && a[0].fval < a[2].fval ? 1.0f : 0.0f; }
float script_th(Variable* a) { return tanhf(a[0].fval); }
float script_sh(Variable* a) { return sinhf(a[0].fval); }
float script_ch(Variable* a) { return coshf(a[0].fval); }

int script_bump(Variable* a) { return FormulaSample2D(bumpraw, bumpw, bumph, 4, 0, a[0].fval, a[1].fval); }
// The scene's bump slots hold one byte a texel.
int script_bump_global(Variable* a) {
  const TextureSlot* s = FormulaSlot(Scene.BumpMaps, a[0].ival);
  return s ? FormulaSample2D(s->Pixels, s->Width, s->Height, 1, 0, a[1].fval, a[2].fval) : 0;
}
int script_texR(Variable* a) { return FormulaTexture(0, a); }
int script_texG(Variable* a) { return FormulaTexture(1, a); }
int script_texB(Variable* a) { return FormulaTexture(2, a); }
int script_texA(Variable* a) { return FormulaTexture(3, a); }
int script_tex_globalR(Variable* a) { return FormulaTextureSlot(0, a); }
int script_tex_globalG(Variable* a) { return FormulaTextureSlot(1, a); }
int script_tex_globalB(Variable* a) { return FormulaTextureSlot(2, a); }
int script_tex_globalA(Variable* a) { return FormulaTextureSlot(3, a); }
int script_tex3D_globalR(Variable* a) { return FormulaTextureVolume(0, a); }
int script_tex3D_globalG(Variable* a) { return FormulaTextureVolume(1, a); }
int script_tex3D_globalB(Variable* a) { return FormulaTextureVolume(2, a); }
int script_tex3D_globalA(Variable* a) { return FormulaTextureVolume(3, a); }

int script_rgb(Variable* a) {
  return int((uint32_t(a[0].ival) << 16) + (uint32_t(a[1].ival) << 8) + uint32_t(a[2].ival));
}
int script_alpha(Variable* a) {
  if (alphavar) *alphavar = a[0].ival;
  return 0;
}
float script_clamp(Variable* a) {
  const float m = a[0].fval > a[1].fval ? a[0].fval : a[1].fval;
  return m < a[2].fval ? m : a[2].fval;
}
float script_mod(Variable* a) { return a[0].fval - truncf(truncf(a[0].fval / a[1].fval) * a[1].fval); }
// (n - 1)! in 32-bit wrapping arithmetic; from n = 35 on the product is 0.
float script_fact(Variable* a) {
  const float t = truncf(a[0].fval);
  const int n = t >= 2.0f ? (t > 64.0f ? 64 : int(t)) : 0;
  if (n < 2) return 1.0f;
  uint32_t p = 1;
  for (int k = 2; k < n; k++) p *= uint32_t(k);
  return float(int32_t(p));
}
float script_exp(Variable* a) { return expf(a[0].fval); }
float script_log(Variable* a) { return logf(a[0].fval); }
float script_abs(Variable* a) { return a[0].fval > 0 ? a[0].fval : -a[0].fval; }
float script_floor(Variable* a) { return truncf(a[0].fval); }
float script_fract(Variable* a) { return modulo1(a[0].fval); }
float script_pow(Variable* a) { return expf(a[1].fval * logf(a[0].fval)); }
float script_inv(Variable* a) { return 1.0f / a[0].fval; }
float script_sat(Variable* a) { return a[0].fval < a[1].fval ? a[0].fval : a[1].fval; }
float script_square(Variable* a) {
  const float f = a[0].fval;
  if (f > 0) return f - truncf(f) < 0.5f ? 1.0f : 0.0f;
  return truncf(f) - f >= 0.5f ? 1.0f : 0.0f;
}
float script_scie(Variable* a) {
  const float f = a[0].fval;
  const float d = fabsf(f - truncf(f));
  return d < 0.5f ? 2.0f * d : 2.0f - 2.0f * d;
}
float script_dirac(Variable* a) { return fabsf(a[0].fval - a[1].fval) < a[2].fval / 2.0f ? 1.0f : 0.0f; }

#define FORMULA_I(signature, function) {TR_FUNCTION, signature, nullptr, nullptr, function, nullptr, nullptr},
#define FORMULA_F(signature, function) {TR_FUNCTION, signature, nullptr, nullptr, nullptr, function, nullptr},
#define FORMULA_END {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},

const TranslationVars TranslateZ[FORMULA_TABLE_SIZE] = {
    {TR_FLOAT_CONSTANT, "PI", nullptr, &ePI, nullptr, nullptr, nullptr},
    FORMULA_END
    FORMULA_I("int rand(int n)", script_randx)
    FORMULA_F("float sup(float f,float s)", script_sup)
    FORMULA_F("float inf(float f,float s)", script_inf)
    FORMULA_F("float interval(float f,float a,float b)", script_int)
    FORMULA_F("float tanh(float f)", script_th)
    FORMULA_F("float sinh(float f)", script_sh)
    FORMULA_F("float cosh(float f)", script_ch)
    FORMULA_I("int bump(float x,float y)", script_bump)
    FORMULA_I("int bumpnt(int nt,float x,float y)", script_bump_global)
    FORMULA_I("int textureR(float x,float y)", script_texR)
    FORMULA_I("int textureG(float x,float y)", script_texG)
    FORMULA_I("int textureB(float x,float y)", script_texB)
    FORMULA_I("int textureA(float x,float y)", script_texA)
    FORMULA_I("int textureRnt(int nt,float x,float y)", script_tex_globalR)
    FORMULA_I("int textureGnt(int nt,float x,float y)", script_tex_globalG)
    FORMULA_I("int textureBnt(int nt,float x,float y)", script_tex_globalB)
    FORMULA_I("int textureAnt(int nt,float x,float y)", script_tex_globalA)
    FORMULA_I("int texture3DR(int nt,float x,float y,float z)", script_tex3D_globalR)
    FORMULA_I("int texture3DG(int nt,float x,float y,float z)", script_tex3D_globalG)
    FORMULA_I("int texture3DB(int nt,float x,float y,float z)", script_tex3D_globalB)
    FORMULA_I("int texture3DA(int nt,float x,float y,float z)", script_tex3D_globalA)
    FORMULA_I("int rgb(int r,int g,int b)", script_rgb)
    FORMULA_I("int setAlpha(int a)", script_alpha)
    FORMULA_F("float clamp(float f,float a,float b)", script_clamp)
    FORMULA_F("float mod(float f,float m)", script_mod)
    FORMULA_F("float fact(float f)", script_fact)
    FORMULA_F("float exp(float f)", script_exp)
    FORMULA_F("float log(float f)", script_log)
    FORMULA_F("float abs(float f)", script_abs)
    FORMULA_F("float floor(float f)", script_floor)
    FORMULA_F("float fract(float f)", script_fract)
    FORMULA_F("float pow(float f,float e)", script_pow)
    FORMULA_F("float inv(float f)", script_inv)
    FORMULA_F("float sat(float f,float s)", script_sat)
    FORMULA_F("float square(float f)", script_square)
    FORMULA_F("float triangular(float f)", script_scie)
    FORMULA_F("float Added(float x,float y,float z,int n)", InteriorAdded)
    FORMULA_F("float Scene(float x,float y,float z)", InteriorScene)
    FORMULA_F("float World(float x,float y,float z,int n)", InteriorWorld)
    FORMULA_F("float dirac(float f,float offset,float len)", script_dirac)
    FORMULA_END
};

const TranslationClass ClassZ[1] = {{-1, 0, nullptr}};

bool FormulaPrepare(Program& program, const char* text) {
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  // Messages left by an earlier compile would fail this one.
  CleanDebug();
  VirtualTextFile file;
  file.Mem(text);
  const bool read = program.ReadProgramFromFile(&file);
  if (read) program.Prepare(TranslateZ, ClassZ);
  file.Free();
  if (read && !list_debug_strings.First && program.loop) return true;
  ActiveDebug(DEBUG_OFF);
  program.Release();
  CleanDebug();
  return false;
}
