// Fire steps, ribbons and the thunder-bolt built-ins.
#include "scriptapi/world/ribbons.h"

#include <math.h>

#include "foundation/matrix.h"
#include "foundation/runtime.h"  // Required for: QUADS_R, QUADS_G, QUADS_B, QUADS_A
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/fogbolts.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_anim.h"         // Required for: qFASTTRIGO_B, qFASTTRIGO_C
#include "scriptapi/world/effecttexts.h"
#include "scriptapi/world/shaderparams.h"  // Required for: ScriptTextureNumber()

CVertexBuffer *vb_ribbon = nullptr, *vb_eff_ribbon = nullptr;

namespace {

const char kRibbon[] =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX WORLD;\nMATRIX VIEWPROJ;\n[TECHNIQUE]\n"
    "[PASS0]\n[POSITION]\npos = iPos *4 WORLD;\noPos = pos *4 VIEWPROJ;\n[DIFFUSE]\noDiffuse = iDiffuse;\n"
    "[MAPPING0]\noTexture0.xy = iTexture0.xy;\n[SHADER]\nOut = sample(0,Tex0);\nOut = Out * Diffuse;\n"
    "[RENDER_STATE]\nTexture[0] Tex\nTextureCoordinate[0] TexCoo0\nAlphaTest True\nAlphaRef 0x0F\n"
    "AlphaFunc Greater\n[END]\n";

enum { FORMAT = 67108999, VERTICES = 2 * RIBBON_POINTS, INDICES = 12 * RIBBON_POINTS };

CVector Vec(const float* v) { return CVector{v[0], v[1], v[2]}; }

// Steps 1 to 3 of a fire step: p moved by v and the flicker of a particle of radius R at time t.
void Fire(float* p, const float* v, float R, float t, float DT) {
  const double q = 0.25 * R;
  p[0] = float(p[0] + double(v[0]) * DT + double(FastSinPi(4 * t)) * q * FastSinPi(4 * p[1]));
  p[1] = p[1] + (0.01f * fabsf(FastSinPi(p[1])) + v[1]) * DT;
  p[2] = float(p[2] + double(v[2]) * DT + q * FastSinPi(4 * p[1] + 0.5f));
}

float FireStep(Variable* args, bool basic, const char* name) {
  float* p = ArgVector(args, 0, name);
  float* v = ArgVector(args, 1, name);
  if (!p || !v) return 0;
  const float R = ArgFloat(args, 2), t = ArgFloat(args, 3), DT = ArgFloat(args, 4);
  if (basic) v[1] = v[1] - 0.005f * DT;
  Fire(p, v, R, t, DT);
  return R - (basic ? 0.005f : 0.0025f) * DT * fabsf(FastSinPi(t));
}

bool Ready() {
  if (vb_ribbon) return vb_eff_ribbon != nullptr;
  vb_ribbon = new CVertexBuffer;
  vb_ribbon->SetAPI(&Render);
  vb_ribbon->format = FORMAT;
  vb_ribbon->Init(VERTICES, INDICES);
  vb_ribbon->LockIndices();
  for (int k = 0; k < RIBBON_POINTS; ++k) {
    const int a = 2 * k;
    vb_ribbon->SetIndices(4 * k, a, a + 2, a + 3);
    vb_ribbon->SetIndices(4 * k + 1, a, a + 3, a + 1);
    vb_ribbon->SetIndices(4 * k + 2, a, a + 3, a + 2);
    vb_ribbon->SetIndices(4 * k + 3, a, a + 1, a + 3);
  }
  vb_ribbon->UnlockIndices();
  CVertexBuffer* fx = NewEffectFromText(shader_ribbon_diffuse, "the ribbon effect");
  if (!fx) return false;
  vb_eff_ribbon = fx;
  return true;
}

// The named float array of the calling function holding at least count floats;
// null when it is not there (missing is set) or is too short or of another type.
const float* Named(Variable* args, int k, int count, bool* missing, const char* name) {
  Fonction* f = ScriptCallingFunction();
  const char* text = ArgText(args, k);
  Variable* v = f ? f->QuelleVar(text) : nullptr;
  if (!v) {
    *missing = true;
    return nullptr;
  }
  v = ScriptVariableByName(f, text, VAR_FLOAT_ARRAY);
  if (!v || !v->fdata || ScriptVariableElements(v) < count) {
    ScriptRefuse(name, kScriptPointerInvalid);
    return nullptr;
  }
  return v->fdata;
}

// ribbonDraw (scaled false) and ribbonScaleDraw: the arguments after the named
// arrays start at first.
int Ribbon(Variable* args, bool scaled, const char* name) {
  const int first = scaled ? 3 : 2;
  const int nb = ArgInt(args, first);
  bool missing = false;
  if (nb > RIBBON_POINTS) {
    ScriptRefuseOverbounds(name, nb, RIBBON_POINTS);
    return -1;
  }
  const int points = nb > 0 ? nb : 0;
  const float* pos = Named(args, 0, 3 * points, &missing, name);
  const float* norms = pos ? Named(args, 1, 3 * points, &missing, name) : nullptr;
  const float* scales = norms && scaled ? Named(args, 2, points, &missing, name) : nullptr;
  if (!pos || !norms || (scaled && !scales)) return -1;
  const float* coo = ArgVector(args, first + 1, name);
  const float* scl = ArgVector(args, first + 2, name);
  const float* rot = ArgVector(args, first + 3, name);
  if (!coo || !scl || !rot) return -1;
  if (nb < 2 || !Ready()) return 0;
  const float size = ArgFloat(args, first + 4);
  CVertexBuffer* vb = vb_ribbon;
  vb->LockVertices();
  CVector side{1, 0, 0};
  for (int i = 0; i < nb; ++i) {
    if (i < nb - 1) {
      CVector t = Vec(pos + 3 * (i + 1)) - Vec(pos + 3 * i);
      t.Normalise();
      side.cross(Vec(norms + 3 * i), t);
    }
    const float w = scaled ? size * scales[i] : size;
    const CVector p = Vec(pos + 3 * i);
    vb->SetVertex(2 * i, p - w * side);
    vb->SetVertex(2 * i + 1, p + w * side);
    vb->SetTexCoo(2 * i, 0, float(i) / nb);
    vb->SetTexCoo(2 * i + 1, 1, float(i) / nb);
    vb->SetColor(2 * i, QUADS_R, QUADS_G, QUADS_B, QUADS_A);
    vb->SetColor(2 * i + 1, QUADS_R, QUADS_G, QUADS_B, QUADS_A);
  }
  vb->UnlockVertices();
  vb->vertex_count = 2 * nb;
  vb->index_count = 12 * nb - 12;
  CVertexBuffer* fx = vb_eff_ribbon;
  fx->setTexture("Tex", ScriptTextureNumber(ArgInt(args, first + 5)));
  CMatrix world;
  world.Id();
  world.RotationDegre(Vec(rot));
  world.Scaling(Vec(scl));
  world.Translation(Vec(coo));
  fx->setMatrix("WORLD", world);
  fx->setMatrixViewProj("VIEWPROJ");
  Render.SetEffect(fx);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.SetEffect(nullptr);
  return 0;
}

// A bank operation's -1 as a refusal of bolt n of the selected bank.
bool Bolt(int result, int n, const char* name) {
  if (result != -1) return true;
  ScriptRefuseOverbounds(name, n, GetNBThunder() - 1);
  return false;
}

int GetEnd(Variable* args, int (*get)(int, CVector*), const char* name) {
  float* v = ArgVector(args, 1, name);
  if (!v) return 0;
  const int n = ArgInt(args, 0);
  CVector p;
  if (!Bolt(get(n, &p), n, name)) return 0;
  v[0] = p.x, v[1] = p.y, v[2] = p.z;
  return 0;
}

}  // namespace

const char* shader_ribbon_diffuse = kRibbon;

float FastSinPi(float a) {
  // From 2^23 on every float is whole; past the int range k could not hold it.
  if (!(fabsf(a) < 8388608.0f)) return a - a;
  const int k = int(a);
  const float x = (a - float(k)) * 3.1415927f;
  const float s = (qFASTTRIGO_C * fabsf(x) + qFASTTRIGO_B) * x;
  return (k & 1) ? -s : s;
}

float script_calc_fire(Variable* args) { return FireStep(args, false, "fireCalculate"); }
float script_calc_fire_basic(Variable* args) { return FireStep(args, true, "fireCalculateBasic"); }
int script_draw_ribbons(Variable* args) { return Ribbon(args, false, "ribbonDraw"); }
int script_draw_ribbons2(Variable* args) { return Ribbon(args, true, "ribbonScaleDraw"); }

int script_switch_bank_thunder(Variable* args) {
  const int bank = ArgInt(args, 0);
  if (bank < 0 || bank >= THUNDERBOLT_BANKS) {
    ScriptRefuseOverbounds("thunderSwitchBank", bank, THUNDERBOLT_BANKS - 1);
    return 0;
  }
  ThunderBoltsBank = bank;
  return 0;
}

int script_get_bank_thunder(Variable*) { return ThunderBoltsBank; }

int script_kill_thunder(Variable*) {
  ResetThunder();
  return 0;
}

int script_del_thunder(Variable* args) {
  const int n = ArgInt(args, 0);
  // DelThunder takes any n of a bank with bolts: only those in use are deleted.
  if (n < 0 || n >= GetNBThunder()) {
    ScriptRefuseOverbounds("thunderDelete", n, GetNBThunder() - 1);
    return 0;
  }
  Bolt(DelThunder(n), n, "thunderDelete");
  return 0;
}

int script_nb_thunder(Variable*) {
  const int n = GetNBThunder();
  return n < 0 ? 0 : n;
}

int script_alpha_thunder(Variable* args) {
  const int n = ArgInt(args, 0);
  Bolt(AlphaThunder(n, ArgFloat(args, 1)), n, "thunderSetAlpha");
  return 0;
}

float script_getalpha_thunder(Variable* args) {
  const int n = ArgInt(args, 0);
  float alpha = 0;
  return Bolt(GetAlphaThunder(n, &alpha), n, "thunderGetAlpha") ? alpha : 0.0f;
}

int script_set_thunder(Variable* args) {
  const float* a = ArgVector(args, 1, "thunderSet");
  const float* b = ArgVector(args, 2, "thunderSet");
  if (!a || !b) return 0;
  const int n = ArgInt(args, 0);
  Bolt(SetThunder(n, Vec(a), Vec(b), ArgInt(args, 3)), n, "thunderSet");
  return 0;
}

int script_add_thunder(Variable* args) {
  const float* a = ArgVector(args, 0, "thunderNew");
  const float* b = ArgVector(args, 1, "thunderNew");
  if (!a || !b) return -1;
  return AddThunder(Vec(a), Vec(b), ArgInt(args, 2));
}

int script_get_thunder_A(Variable* args) { return GetEnd(args, GetThunderA, "thunderGetA"); }
int script_get_thunder_B(Variable* args) { return GetEnd(args, GetThunderB, "thunderGetB"); }
