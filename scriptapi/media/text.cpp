// Formatted texts and textured shapes drawn by scene scripts.
#include "scriptapi/media/text.h"

#include <math.h>
#include <stdio.h>  // Required for: snprintf()

#include "editor/toolkit/fonte.h"  // Required for: Rfont
#include "editor/toolkit/toolkit.h"  // Required for: CopyCut()
#include "mesh/object/object3d.h"  // Required for: CVertex
#include "render/api.h"
#include "scriptapi/builtin.h"

namespace {

struct TextParam {
  int i = 0;
  float f = 0;
  char s[TEXT_OUT] = {};
};
TextParam PARAMS[TEXT_PARAMS];
int nPARAMS = 0;

// The next entry, or null (refused) when all 32 are filled.
TextParam* Next(const char* name) {
  if (nPARAMS >= 0 && nPARAMS < TEXT_PARAMS) return &PARAMS[nPARAMS++];
  ScriptRefuseOverbounds(name, nPARAMS, TEXT_PARAMS);
  return nullptr;
}

// Draws the formatted text at (x, y) in target pixels: align 0 left, 1 right, 2 centred.
int Draw(Variable* args, int align, const char* name) {
  if (ScriptRefuseOnScriptThread(name)) return -1;
  char text[TEXT_OUT];
  aaaText(ArgText(args, 0), text);
  const float scale = ArgFloat(args, 6);
  float x = ArgFloat(args, 1) * (float)Render.GetWidth();
  const float y = ArgFloat(args, 2) * (float)Render.GetHeight();
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  if (align == 1) x -= truncf(Rfont.LenString(text) * scale);
  if (align == 2)
    Rfont.AffString_c2(x, y, text, ArgFloat(args, 3), ArgFloat(args, 4), ArgFloat(args, 5), scale);
  else
    Rfont.AffString2(x, y, text, ArgFloat(args, 3), ArgFloat(args, 4), ArgFloat(args, 5), scale);
  Render.Flush();
  Render.SetParams(1, 1);
  Render.SetParams(6, 0);
  return 0;
}

// p (x, y, z, 1) by m: false when the result's w is not positive, else p divided by it.
bool Through(const CMatrix& m, float* p) {
  const float* e = m.m;
  const float x = p[0], y = p[1], z = p[2];
  const float w = x * e[3] + y * e[7] + z * e[11] + e[15];
  if (!(w > 0)) return false;
  p[0] = (x * e[0] + y * e[4] + z * e[8] + e[12]) / w;
  p[1] = (x * e[1] + y * e[5] + z * e[9] + e[13]) / w;
  p[2] = (x * e[2] + y * e[6] + z * e[10] + e[14]) / w;
  return true;
}

int Quad(Variable* args, float u1, float v1, float u2, float v2, int colour, const char* name) {
  if (ScriptRefuseOnScriptThread(name)) return -1;
  CVertex v[4] = {};
  const float uv[4][2] = {{u1, v1}, {u2, v1}, {u2, v2}, {u1, v2}};
  for (int k = 0; k < 4; ++k) {
    const float* p = ArgVector(args, k, name);
    if (!p) return -1;
    v[k].Stok = CVector{p[0], p[1], p[2]};
    v[k].Map.x = uv[k][0];
    v[k].Map.y = uv[k][1];
  }
  Render.Quad_MappingStok(&v[0], &v[1], &v[2], &v[3], ArgFloat(args, colour), ArgFloat(args, colour + 1),
                          ArgFloat(args, colour + 2), ArgFloat(args, colour + 3));
  return 0;
}

}  // namespace

void aaaText(const char* format, char* out) {
  size_t n = 0;
  int param = 0;
  for (const char* p = format ? format : ""; *p && n < TEXT_OUT - 1; ++p) {
    const char c = p[1];
    if (*p != '%' || (c != 'c' && c != 'd' && c != 'f' && c != 's')) {
      out[n++] = *p;
      continue;
    }
    ++p;
    // A placeholder past the 32 entries takes nothing.
    if (param >= TEXT_PARAMS) continue;
    const TextParam& t = PARAMS[param++];
    char value[64] = "";
    const char* text = value;
    if (c == 'c') {
      out[n++] = (char)(t.i & 0xFF);  // a zero byte ends the text
      continue;
    }
    if (c == 'd') snprintf(value, sizeof value, "%d", t.i);
    if (c == 'f') snprintf(value, sizeof value, "%f", (double)t.f);
    if (c == 's') text = t.s;
    for (; *text && n < TEXT_OUT - 1; ++text) out[n++] = *text;
  }
  out[n] = 0;
}

int script_reset_text_param(Variable*) {
  nPARAMS = 0;
  return 0;
}

int script_set_i_text_param(Variable* args) {
  TextParam* t = Next("setiTextParam");
  if (!t) return -1;
  t->i = ArgInt(args, 0);
  t->s[0] = 0;
  return nPARAMS;
}

int script_set_f_text_param(Variable* args) {
  TextParam* t = Next("setfTextParam");
  if (!t) return -1;
  t->f = ArgFloat(args, 0);
  t->s[0] = 0;
  return nPARAMS;
}

int script_set_s_text_param(Variable* args) {
  TextParam* t = Next("setsTextParam");
  if (!t) return -1;
  CopyCut(t->s, sizeof t->s, ArgText(args, 0));
  return nPARAMS;
}

int script_draw_text_param(Variable* args) { return Draw(args, 0, "drawTextParam"); }
int script_draw_right_text_param(Variable* args) { return Draw(args, 1, "drawRightTextParam"); }
int script_draw_centered_text_param(Variable* args) { return Draw(args, 2, "drawCenteredTextParam"); }

int script_draw_text3d_param(Variable* args) {
  static const char name[] = "drawText3DParam";
  if (ScriptRefuseOnScriptThread(name)) return -1;
  float p[3] = {ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)};
  // A point behind the eye has no place on the screen.
  if (!Through(Render.view, p) || !Through(Render.proj, p) || !Through(Render.screen, p)) return 0;
  char text[TEXT_OUT];
  aaaText(ArgText(args, 0), text);
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  Rfont.AffString_c2(p[0], p[1], text, ArgFloat(args, 4), ArgFloat(args, 5), ArgFloat(args, 6), ArgFloat(args, 7));
  Render.Flush();
  Render.SetParams(1, 1);
  Render.SetParams(6, 0);
  return 0;
}

int script_draw_triangle_mapping(Variable* args) {
  if (ScriptRefuseOnScriptThread("drawTriangle")) return -1;
  float v[16];
  for (int k = 0; k < 16; ++k) v[k] = ArgFloat(args, k);
  Render.TriMC(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]);
  return 0;
}

int script_draw_quad3d_mapping(Variable* args) { return Quad(args, 0, 0, 1, 1, 4, "draw3DQuad"); }

int script_draw_quad3d_mapping_uv(Variable* args) {
  return Quad(args, ArgFloat(args, 4), ArgFloat(args, 5), ArgFloat(args, 6), ArgFloat(args, 7), 8, "draw3DQuadUV");
}
