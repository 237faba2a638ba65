// The stroke built-ins: each reads its floats and draws once; refused on a script thread.
#include "scriptapi/strokes/strokes.h"

#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_interface.h"

namespace {

using LineDraw = void (*)(float, float, float, float, float, float, float, float, float, float);

float F(const Variable* args, int i) { return ArgFloat(args, i); }

// x1, y1, x2, y2, R, then the colour from `colour`; R2 is R unless `two`.
int Line(Variable* args, const char* name, LineDraw draw, bool two) {
  if (ScriptRefuseOnScriptThread(name)) return -1;
  const int c = two ? 6 : 5;
  const float r2 = two ? F(args, 5) : F(args, 4);
  draw(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), r2, F(args, c), F(args, c + 1), F(args, c + 2),
       F(args, c + 3));
  return 0;
}

}  // namespace

int script_recg_drawline(Variable* args) { return Line(args, "drawLineStrength", Drawlinestuff, false); }
int script_recg_drawline2(Variable* args) { return Line(args, "drawLineStrengthTwo", Drawlinestuff, true); }
int script_recg_drawlinetex(Variable* args) {
  return Line(args, "drawLineStrengthTexture", Drawlinestufftex, false);
}
int script_recg_drawlinetex2(Variable* args) {
  return Line(args, "drawLineStrengthTextureCW", Drawlinestufftex2, false);
}
int script_recg_drawlinetexR(Variable* args) {
  return Line(args, "drawLineStrengthTextureR", DrawlinestufftexR, false);
}
int script_recg_drawlinetex2R(Variable* args) {
  return Line(args, "drawLineStrengthTextureRCW", Drawlinestufftex2R, false);
}

int script_drawcircle(Variable* args) {
  if (ScriptRefuseOnScriptThread("drawCircle")) return -1;
  DrawCircleOutline(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5));
  return 0;
}

int script_drawcirclesolid(Variable* args) {
  if (ScriptRefuseOnScriptThread("drawCircleSolid")) return -1;
  DrawCircleFilled(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6));
  return 0;
}
