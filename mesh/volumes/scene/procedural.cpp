// Procedural texture programs: the user's Color() and Bump() wrapped into a
// program of the formula table, run once a point.
#include "mesh/volumes/scene/procedural.h"

#include <stdint.h>  // Required for: uint32_t

#include <string>

#include "mesh/volumes/scene/formulas.h"
#include "script/scriptlog.h"

namespace {

const char kProceduralHead[] =
    "{\nint col;\nint alpha;\nint height;\nfloat x,y,z;\nfloat u,v;\n\nvoid OPEN()\n{\n}\n\nvoid CLOSE()\n{\n}\n\n"
    "void LOOP()\n{\nalpha=255;\ncol=Color();\nheight=Bump();\n}\n\n";

}  // namespace

bool Procedural::Init(const char* script) {
  if (ready_) Free();
  const std::string text = std::string(kProceduralHead) + (script ? script : "") + "}\n";
  if (!FormulaPrepare(program, text.c_str())) return false;
  Fonction* loop = program.loop;
  iu = loop->QuelleVariableGlobale("u");
  iv = loop->QuelleVariableGlobale("v");
  ix = loop->QuelleVariableGlobale("x");
  iy = loop->QuelleVariableGlobale("y");
  iz = loop->QuelleVariableGlobale("z");
  icol = loop->QuelleVariableGlobale("col");
  ialpha = loop->QuelleVariableGlobale("alpha");
  iheight = loop->QuelleVariableGlobale("height");
  if (iu < 0 || iv < 0 || ix < 0 || iy < 0 || iz < 0 || icol < 0 || ialpha < 0 || iheight < 0) {
    ActiveDebug(DEBUG_OFF);
    program.Release();
    return false;
  }
  alphavar = &loop->globals[ialpha].ival;
  ready_ = true;
  return true;
}

int Procedural::Eval(const CVector& p, const CVector2& uv) {
  if (!ready_) return 0;
  Variable* g = program.loop->globals;
  g[ix].fval = p.x;
  g[iy].fval = p.y;
  g[iz].fval = p.z;
  g[iu].fval = uv.x;
  g[iv].fval = uv.y;
  program.loop->Execute(nullptr, nullptr);
  return int((uint32_t(g[ialpha].ival) << 24) + uint32_t(g[icol].ival));
}

int Procedural::Bump() const {
  if (!ready_) return 0;
  return program.loop->globals[iheight].ival & 0xff;
}

void Procedural::SetTexture(char* pixels, int width, int height) {
  textureraw = reinterpret_cast<unsigned char*>(pixels);
  texturew = width;
  textureh = height;
}

void Procedural::SetBump(char* pixels, int width, int height) {
  bumpraw = reinterpret_cast<unsigned char*>(pixels);
  bumpw = width;
  bumph = height;
}

void Procedural::Free() {
  program.Release();
  ready_ = false;
  textureraw = nullptr;
  bumpraw = nullptr;
  alphavar = nullptr;
}
