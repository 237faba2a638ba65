#include "scriptapi/world/lights.h"

#include "foundation/runtime.h"  // Required for: NUMBASICLIGHT_RENDER
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/lighting/lightbsp.h"  // Required for: CBSPLight
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/world/shaders.h"  // Required for: ScriptShaderSlotOk()

namespace {

CVector VectorOf(const float* v) { return CVector{v[0], v[1], v[2]}; }

void Write(float* out, float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// Light k (0 or 1) of added object n, or null refused under name.
CObjectLight* DynamicLight(int n, int k, const char* name) {
  CObject3D* o = ScriptAddedObject(n, name);
  return o ? &o->Lights[k] : nullptr;
}

int IsDynamic(Variable* args, int k, const char* name) {
  const CObjectLight* l = DynamicLight(ArgInt(args, 0), k, name);
  if (!l) return 0;
  return k == 0 ? (l->Att > 0 || l->Att < -2) : l->Att > 0;
}

int SetDynamic(Variable* args, int k, const char* name) {
  CObjectLight* l = DynamicLight(ArgInt(args, 0), k, name);
  const float* pos = l ? ArgVector(args, 1, name) : nullptr;
  const float* color = pos ? ArgVector(args, 2, name) : nullptr;
  if (!color) return 0;
  l->Pos = VectorOf(pos);
  l->Color.r = color[0];
  l->Color.g = color[1];
  l->Color.b = color[2];
  l->Att = ArgFloat(args, 3);
  return 0;
}

int DynamicPosition(Variable* args, int k, const char* name) {
  const CObjectLight* l = DynamicLight(ArgInt(args, 0), k, name);
  float* v = l ? ArgVector(args, 1, name) : nullptr;
  if (v) Write(v, l->Pos.x, l->Pos.y, l->Pos.z);
  return 0;
}

int DynamicColor(Variable* args, int k, const char* name) {
  const CObjectLight* l = DynamicLight(ArgInt(args, 0), k, name);
  float* v = l ? ArgVector(args, 1, name) : nullptr;
  if (v) Write(v, l->Color.r, l->Color.g, l->Color.b);
  return 0;
}

float DynamicAttenuation(Variable* args, int k, const char* name) {
  const CObjectLight* l = DynamicLight(ArgInt(args, 0), k, name);
  return l ? l->Att : 0.0f;
}

// The light's position through the object's matrix, rebuilt (and kept) from
// its rotation and position unless the object is placed by its matrix.
int DynamicWorldPosition(Variable* args, int k, const char* name) {
  const int n = ArgInt(args, 0);
  const CObjectLight* l = DynamicLight(n, k, name);
  float* v = l ? ArgVector(args, 1, name) : nullptr;
  if (!v) return 0;
  CObject3D* o = ActualScene->Added[n];
  if (o->Flags != 512) {
    o->M.Id();
    o->M.RotationDegre(o->Rot);
    o->M.Translation(o->Coo);
  }
  const float* m = o->M.m;
  const CVector p = l->Pos;
  Write(v, p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
        p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
  return 0;
}

int GetColour(Variable* args, const CRGBA& c, const char* name) {
  if (float* v = ArgVector(args, 0, name)) Write(v, c.r, c.g, c.b);
  return 0;
}

int SetColour(Variable* args, CRGBA* c, const char* name) {
  if (const float* v = ArgVector(args, 0, name)) {
    c->r = v[0];
    c->g = v[1];
    c->b = v[2];
  }
  return 0;
}

// Light nl of the table, negative numbers refused too.
CLight3D* Light(int nl, const char* name) { return ScriptLightOk(nl, name) ? &Render.lights[nl] : nullptr; }

// The temporary light of a single pass in the slot past the last light, drawn
// by draw, then the count put back. A full table has no such slot: nothing.
template <class Draw>
int SinglePass(Variable* args, float range, const char* name, bool spotMap, Draw draw) {
  QEL* q = ActualScene;
  const float* pos = ArgVector(args, 0, name);
  const float* color = pos ? ArgVector(args, 1, name) : nullptr;
  if (!color || !q) return 0;
  const int n = Render.lightCount;
  if (n < 0 || n >= RENDER_LIGHTS) return 0;
  Render.SetLightPoint(n, VectorOf(pos), color[0], color[1], color[2], ArgFloat(args, 2), range);
  q->SetupVarsShadowMapping(n);
  q->SetupBaseEffects();
  if (spotMap) UpdateShaderSpot(q, range);
  draw(q, n);
  Render.lightCount = n;
  return 0;
}

// The direction argument at k, or null refused.
const float* Direction(Variable* args, int k, const char* name) { return ArgVector(args, k, name); }

void LightToShader(CVertexBuffer* fx, const char* light, const float* pos, const char* colour, const float* color,
                   const char* attenuation, float att, const char* rangeName, float range) {
  fx->setVector(light, VectorOf(pos));
  fx->setRGB(colour, color[0], color[1], color[2]);
  fx->setFloat(attenuation, 1.0f / att);
  fx->setVector(rangeName, CVector{range, 0.7f * range, 3.3333333f / range});
}

}  // namespace

bool ScriptLightOk(int nl, const char* name) {
  if (nl < 0 || nl >= RENDER_LIGHTS) {
    ScriptRefuseOverbounds(name, nl, RENDER_LIGHTS - 1);
    return false;
  }
  return true;
}

int script_get_type_object(Variable* args) { return IsDynamic(args, 0, "isDynamicLight"); }
int script_set_dynamiclight(Variable* args) { return SetDynamic(args, 0, "setDynamicLight"); }
int script_get_dynamiclight_pos(Variable* args) { return DynamicPosition(args, 0, "getDynamicLightPosition"); }
int script_get_dynamiclight_worldpos(Variable* args) {
  return DynamicWorldPosition(args, 0, "getDynamicLightWorldPosition");
}
int script_get_dynamiclight_color(Variable* args) { return DynamicColor(args, 0, "getDynamicLightColor"); }
float script_get_dynamiclight_att(Variable* args) { return DynamicAttenuation(args, 0, "getDynamicLightAttenuation"); }
int script_get_type_object2(Variable* args) { return IsDynamic(args, 1, "isSecondDynamicLight"); }
int script_set_dynamiclight2(Variable* args) { return SetDynamic(args, 1, "setSecondDynamicLight"); }
int script_get_dynamiclight_pos2(Variable* args) { return DynamicPosition(args, 1, "getSecondDynamicLightPosition"); }
int script_get_dynamiclight_worldpos2(Variable* args) {
  return DynamicWorldPosition(args, 1, "getSecondDynamicLightWorldPosition");
}
int script_get_dynamiclight_color2(Variable* args) { return DynamicColor(args, 1, "getSecondDynamicLightColor"); }
float script_get_dynamiclight_att2(Variable* args) {
  return DynamicAttenuation(args, 1, "getSecondDynamicLightAttenuation");
}

int script_get_ambient(Variable* args) { return ActualScene ? GetColour(args, ActualScene->Ambient, "getAmbient") : 0; }
int script_set_ambient(Variable* args) {
  return ActualScene ? SetColour(args, &ActualScene->Ambient, "setAmbient") : 0;
}
int script_get_ambient_snd(Variable* args) {
  return ActualScene ? GetColour(args, ActualScene->AmbientSecond, "getAmbientSecond") : 0;
}
int script_set_ambient_snd(Variable* args) {
  return ActualScene ? SetColour(args, &ActualScene->AmbientSecond, "setAmbientSecond") : 0;
}
int script_set_prim_ambient(Variable* args) { return SetColour(args, &Scene.Ambient, "setPrimaryAmbient"); }
int script_set_prim_ambient_snd(Variable* args) {
  return SetColour(args, &Scene.AmbientSecond, "setPrimaryAmbientSecond");
}
int script_get_daylightcolor(Variable* args) {
  return ActualScene ? GetColour(args, ActualScene->DayLightColor, "getDayLightColor") : 0;
}
int script_set_daylightcolor(Variable* args) {
  return ActualScene ? SetColour(args, &ActualScene->DayLightColor, "setDayLightColor") : 0;
}
int script_get_underwatercolor(Variable* args) {
  return ActualScene ? GetColour(args, ActualScene->UnderwaterColor, "getUnderwaterColor") : 0;
}
int script_set_underwatercolor(Variable* args) {
  return ActualScene ? SetColour(args, &ActualScene->UnderwaterColor, "setUnderwaterColor") : 0;
}

int script_get_daylightposition(Variable* args) {
  float* v = ArgVector(args, 0, "getDayLightVector");
  if (v && ActualScene) Write(v, ActualScene->DayLightVector.x, ActualScene->DayLightVector.y,
                              ActualScene->DayLightVector.z);
  return 0;
}

int script_set_daylightposition(Variable* args) {
  const float* v = ArgVector(args, 0, "setDayLightVector");
  if (v && ActualScene) ActualScene->DayLightVector = VectorOf(v);
  return 0;
}

int script_get_lightcolor(Variable* args) {
  const int nl = ArgInt(args, 0);
  if (nl < 0) {
    if (ActualScene) GetColour(args + 1, ActualScene->DayLightColor, "getLightColor");
    return 0;
  }
  const CLight3D* l = Light(nl, "getLightColor");
  float* v = l ? ArgVector(args, 1, "getLightColor") : nullptr;
  if (v) Write(v, l->color[0], l->color[1], l->color[2]);
  return 0;
}

int script_get_lightposition(Variable* args) {
  const int nl = ArgInt(args, 0);
  float* v = nullptr;
  if (nl < 0) {
    if ((v = ArgVector(args, 1, "getLightPosition")) && ActualScene)
      Write(v, ActualScene->DayLightVector.x, ActualScene->DayLightVector.y, ActualScene->DayLightVector.z);
    return 0;
  }
  const CLight3D* l = Light(nl, "getLightPosition");
  if (l && (v = ArgVector(args, 1, "getLightPosition"))) Write(v, l->pos[0], l->pos[1], l->pos[2]);
  return 0;
}

float script_get_lightatt(Variable* args) {
  const CLight3D* l = Light(ArgInt(args, 0), "getLightAttenuation");
  return l ? l->attenuation : 0.0f;
}

float script_get_lightrange(Variable* args) {
  const CLight3D* l = Light(ArgInt(args, 0), "getLightRange");
  return l ? l->range : 0.0f;
}

int script_set_lightcolor(Variable* args) {
  CLight3D* l = Light(ArgInt(args, 0), "setLightColor");
  const float* v = l ? ArgVector(args, 1, "setLightColor") : nullptr;
  if (v) Write(l->color, v[0], v[1], v[2]);
  return 0;
}

int script_set_lightposition(Variable* args) {
  CLight3D* l = Light(ArgInt(args, 0), "setLightPosition");
  const float* v = l ? ArgVector(args, 1, "setLightPosition") : nullptr;
  if (v) Write(l->pos, v[0], v[1], v[2]);
  return 0;
}

int script_set_lightatt(Variable* args) {
  if (CLight3D* l = Light(ArgInt(args, 0), "setLightAttenuation")) l->attenuation = ArgFloat(args, 1);
  return 0;
}

int script_set_lightrange(Variable* args) {
  if (CLight3D* l = Light(ArgInt(args, 0), "setLightRange")) l->range = ArgFloat(args, 1);
  return 0;
}

int script_set_light(Variable* args) {
  const int nl = ArgInt(args, 0);
  if (!ScriptLightOk(nl, "setLight")) return 0;
  const float* pos = ArgVector(args, 1, "setLight");
  const float* color = pos ? ArgVector(args, 2, "setLight") : nullptr;
  if (color) Render.SetLightPoint(nl, VectorOf(pos), color[0], color[1], color[2], ArgFloat(args, 3), 100);
  return 0;
}

int script_get_numlights(Variable*) { return NUMBASICLIGHT_RENDER; }

int script_get_lightcloser(Variable* args) {
  const float* v = ArgVector(args, 0, "getLightCloser");
  return v ? GetCloserLight(&Render, VectorOf(v)) : -1;
}

int script_get_sndlightcloser(Variable* args) {
  const float* v = ArgVector(args, 0, "getSecondLightCloser");
  if (!v) return -1;
  return GetSecondCloserLight(&Render, GetCloserLight(&Render, VectorOf(v)), VectorOf(v));
}

int script_test_bspdaylight(Variable* args) {
  const float* v = ArgVector(args, 0, "getBSPDayLight");
  if (!v || !ActualScene || !ActualScene->BSPDayLight) return 0;
  return ActualScene->BSPDayLight->Lighted(VectorOf(v)) ? 1 : 0;
}

int script_test_bsplight(Variable* args) {
  const int nl = ArgInt(args, 0);
  if (nl < 0 || nl >= Render.lightCount) return -1;
  const float* v = ArgVector(args, 1, "getBSPLight");
  if (!v || !ActualScene || nl >= SCENE_LIGHTS || !ActualScene->BSPLights[nl]) return 0;
  return ActualScene->BSPLights[nl]->Lighted(VectorOf(v)) ? 1 : 0;
}

int script_get_wo_insider(Variable* args) {
  const float* v = ArgVector(args, 0, "getWOInsider");
  return v && ActualScene ? ActualScene->WO_w_added(VectorOf(v)) : -1;
}

int script_get_wo_status(Variable* args) {
  const int wo = ArgInt(args, 0);
  QEL* q = ActualScene;
  if (!q || wo < 0 || wo >= q->nbWorld || wo >= SCENE_OBJECTS || !q->World[wo]) return -1;
  return q->World[wo]->Status;
}

int script_draw_lighting(Variable* args) {
  const int shadows = ArgInt(args, 3);
  return SinglePass(args, 12, "drawLight", false, [&](QEL* q, int n) { q->DrawDynamicLight(n, shadows != 0); });
}

int script_draw_lighting_range(Variable* args) {
  const int shadows = ArgInt(args, 4);
  return SinglePass(args, ArgFloat(args, 3), "drawLightWithRange", false,
                    [&](QEL* q, int n) { q->DrawDynamicLight(n, shadows != 0); });
}

int script_draw_spot_lighting(Variable* args) {
  const float* dir = Direction(args, 3, "drawSpotLight");
  if (!dir) return 0;
  const int shd = ArgInt(args, 4);
  return SinglePass(args, 12, "drawSpotLight", false,
                    [&](QEL* q, int n) { q->DrawSpotLight(n, VectorOf(dir), shd != 0); });
}

int script_draw_spot_lighting_range(Variable* args) {
  const float* dir = Direction(args, 4, "drawSpotLightWithRange");
  if (!dir) return 0;
  const int shd = ArgInt(args, 5);
  return SinglePass(args, ArgFloat(args, 3), "drawSpotLightWithRange", false,
                    [&](QEL* q, int n) { q->DrawSpotLight(n, VectorOf(dir), shd != 0); });
}

int script_draw_spot_map(Variable* args) {
  const float* dir = Direction(args, 3, "drawSpotMap");
  if (!dir) return 0;
  const int nt = ArgInt(args, 4), shd = ArgInt(args, 5);
  return SinglePass(args, 12, "drawSpotMap", true,
                    [&](QEL* q, int n) { q->DrawSpotLightMap(n, VectorOf(dir), shd != 0, nt); });
}

int script_draw_spot_map_range(Variable* args) {
  const float* dir = Direction(args, 4, "drawSpotMapWithRange");
  if (!dir) return 0;
  const int nt = ArgInt(args, 5), shd = ArgInt(args, 6);
  return SinglePass(args, ArgFloat(args, 3), "drawSpotMapWithRange", true,
                    [&](QEL* q, int n) { q->DrawSpotLightMap(n, VectorOf(dir), shd != 0, nt); });
}

int script_light_discrim(Variable* args) {
  if (ActualScene) ActualScene->LightDrawThreshold = ArgFloat(args, 0);
  return 0;
}

int script_draw_light_falloff(Variable* args) {
  if (ActualScene) ActualScene->SetFallOff(ArgFloat(args, 0));
  return 0;
}

int script_draw_light_vars(Variable* args) {
  QEL* q = ActualScene;
  if (!q) return 0;
  if (ArgInt(args, 0) == 1) {
    q->lightVariables = 1;
    q->lightVariablesX = ArgFloat(args, 1);
    q->lightVariablesZ = ArgFloat(args, 2);
  } else {
    q->lightVariables = 0;
  }
  return 0;
}

int script_draw_lighting_envmap(Variable* args) {
  if (ActualScene) ActualScene->DrawEnvMappingInLight = ArgInt(args, 0) != 0;
  return 0;
}

int script_vislight_calc(Variable*) {
  if (!ActualScene) return 0;
  ActualScene->CalcVisibleLights();
  return ActualScene->nbVisibleLights;
}

int script_vislight_getnb(Variable*) { return ActualScene ? ActualScene->nbVisibleLights : 0; }

int script_vislight_getindex(Variable* args) {
  const int n = ArgInt(args, 0);
  QEL* q = ActualScene;
  const int count = q ? (q->nbVisibleLights < 1024 ? q->nbVisibleLights : 1024) : 0;
  if (n < 0 || n >= count) {
    ScriptRefuseOverbounds("visibleLightsGetIndex", n, count - 1);
    return -1;
  }
  return q->visibleLights[n];
}

int script_vislight_reset(Variable*) {
  if (ActualScene) ActualScene->nbVisibleLights = 0;
  return 0;
}

int script_shader_setdynamiclight(Variable* args) {
  const char* name = "setDynamicLightParams";
  const int ns = ArgInt(args, 0);
  if (!ScriptShaderSlotOk(ns, name)) return -1;
  const float* pos = ArgVector(args, 1, name);
  const float* color = pos ? ArgVector(args, 2, name) : nullptr;
  if (!color) return 0;
  LightToShader(ActualScene->ScriptShaders[ns], "Light", pos, "Color", color, "Attenuation", ArgFloat(args, 3),
                "Range", ArgFloat(args, 4));
  return 0;
}

int script_shader_setdynamiclight_s(Variable* args) {
  const char* name = "setDynamicLightParamsNames";
  const int ns = ArgInt(args, 0);
  if (!ScriptShaderSlotOk(ns, name)) return -1;
  const float* pos = ArgVector(args, 2, name);
  const float* color = pos ? ArgVector(args, 4, name) : nullptr;
  if (!color) return 0;
  LightToShader(ActualScene->ScriptShaders[ns], ArgText(args, 1), pos, ArgText(args, 3), color, ArgText(args, 5),
                ArgFloat(args, 6), ArgText(args, 7), ArgFloat(args, 8));
  return 0;
}
