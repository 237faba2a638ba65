// Clones and bump maps of secondary scenes.
#include "scriptapi/data/clones.h"

#include <stdlib.h>  // Required for: malloc, free
#include <string.h>  // Required for: memset, strcmp

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "script/program.h"
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_scenes.h"

namespace {

SecondaryScene* Slot(int scn, const char* name) {
  if (scn < 0 || scn >= SECONDARY_SCENES || !SCENES[scn] || !SCENES[scn]->scene) {
    ScriptRefuse(name, kScriptNotInitialized);
    return nullptr;
  }
  return SCENES[scn];
}

// The slot's clone in use after its saved set is loaded; null with the refusal.
Clone* InUse(Variable* args, const char* name, SecondaryScene** record) {
  SecondaryScene* s = Slot(ArgInt(args, 0), name);
  if (!s) return nullptr;
  popDataClones(s);
  QEL* q = s->scene;
  const int clone = ArgInt(args, 1);
  const int count = q->nbClones < 0 ? 0 : q->nbClones > SCENE_CLONES ? SCENE_CLONES : q->nbClones;
  if (clone < 0 || clone >= count) {
    ScriptRefuseOverbounds(name, clone, count);
    return nullptr;
  }
  *record = s;
  return &q->Clones[clone];
}

int SetVector(Variable* args, const char* name, CVector Clone::*field) {
  SecondaryScene* s = nullptr;
  Clone* c = InUse(args, name, &s);
  const float* v = c ? ArgVector(args, 2, name) : nullptr;
  if (!v) return -1;
  (c->*field).Init(v[0], v[1], v[2]);
  pushDataClones(s);
  return 0;
}

int SetValues(Variable* args, const char* name, CVector Clone::*field) {
  SecondaryScene* s = nullptr;
  Clone* c = InUse(args, name, &s);
  if (!c) return -1;
  (c->*field).Init(ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4));
  pushDataClones(s);
  return 0;
}

int GetVector(Variable* args, const char* name, CVector Clone::*field) {
  SecondaryScene* s = nullptr;
  Clone* c = InUse(args, name, &s);
  float* v = c ? ArgVector(args, 2, name) : nullptr;
  if (!v) return -1;
  const CVector& p = c->*field;
  v[0] = p.x, v[1] = p.y, v[2] = p.z;
  return 0;
}

enum Form { kWorld, kWorldMorph, kAdded, kAddedMorph };

int AssignObject(Variable* args, const char* name, Form form) {
  SecondaryScene* s = Slot(ArgInt(args, 0), name);
  if (!s) return -1;
  popDataClones(s);
  QEL* q = s->scene;
  const int clone = ArgInt(args, 1), n = ArgInt(args, 2);
  if (clone < 0 || clone >= SCENE_CLONES) {
    ScriptRefuseOverbounds(name, clone, SCENE_CLONES);
    return -1;
  }
  const bool world = form == kWorld || form == kWorldMorph;
  const int count = world ? q->nbWorld : q->nbAdded;
  CObject3D* o = n >= 0 && n < count && n < SCENE_OBJECTS ? (world ? q->World[n] : q->Added[n]) : nullptr;
  const bool keyed = o && o->nKeys > 0;
  const bool fits = o && (form == kWorld ? !keyed : form == kAdded ? true : keyed);
  if (fits) {
    Clone& c = q->Clones[clone];
    c.Source = short(n);
    c.CloneKind = (unsigned char)form;
    c.CastShadow = 1;
    c.Key1 = c.Key2 = c.SecondKey1 = c.SecondKey2 = 0;
    c.FirstInterpolation = c.SecondInterpolation = c.Interpolation = 0;
    c.TwoAnimations = 0;
    c.ShaderIndex = c.ShadowShaderIndex = -1;
    c.ShaderFunction = c.ShadowShaderFunction = nullptr;
    c.VSParam.Init(0, 0, 0, 0);
    c.PSParam.Init(0, 0, 0, 0);
    memset(c.Values, 0, sizeof c.Values);
    memset(c.FloatValues, 0, sizeof c.FloatValues);
    c.Param = 0;
    c.Height = o->Radius;
    if (clone >= q->nbClones) q->nbClones = clone + 1;
  }
  pushDataClones(s);
  return 0;
}

// The calling script's own function of that name (a built-in's name is none).
Fonction* CallerFunction(const char* name) {
  const Program* p = function_in_execution ? function_in_execution->program : nullptr;
  for (Fonction* f = p ? p->functions : nullptr; f && name; f = f->next)
    if (!f->builtin && f->name && strcmp(f->name, name) == 0) return f;
  return nullptr;
}

int AssignShader(Variable* args, const char* name, bool shadowed) {
  SecondaryScene* s = nullptr;
  Clone* c = InUse(args, name, &s);
  if (!c) return -1;
  const int ns = ArgInt(args, 2);
  if (ns < 0 || ns >= SCENE_SCRIPT_SHADERS) return -1;
  Fonction* f = s->scene->ScriptShaders[ns] ? CallerFunction(ArgText(args, 3)) : nullptr;
  if (f) {
    (shadowed ? c->ShadowShaderFunction : c->ShaderFunction) = f;
    (shadowed ? c->ShadowShaderIndex : c->ShaderIndex) = short(ns + 1024);
  }
  pushDataClones(s);
  return 0;
}

void FlattenBumpMaps(QEL* q) {
  if (!q) return;
  for (int k = 0; k < SCENE_SLOTS; ++k) {
    TextureSlot& b = q->BumpMaps[k];
    if (!b.Present) continue;
    unsigned char* flat = static_cast<unsigned char*>(malloc(1024));
    if (!flat) continue;
    memset(flat, 127, 1024);
    free(b.Pixels);
    b.Pixels = flat;
    b.Width = b.Height = 16;
    q->CreateBumpMap(k, reinterpret_cast<char*>(flat), 16, 16);
  }
}

}  // namespace

int script_set_snd_clone_position(Variable* args) {
  return SetVector(args, "setSecondaryClonePosition", &Clone::Position);
}
int script_set_snd_clone_scale(Variable* args) { return SetVector(args, "setSecondaryCloneScale", &Clone::Scale); }
int script_set_snd_clone_rotation(Variable* args) {
  return SetVector(args, "setSecondaryCloneRotation", &Clone::Rotation);
}
int script_set_snd_clone_position_xyz(Variable* args) {
  return SetValues(args, "setSecondaryClonePositionValues", &Clone::Position);
}
int script_set_snd_clone_scale_xyz(Variable* args) {
  return SetValues(args, "setSecondaryCloneScaleValues", &Clone::Scale);
}
int script_set_snd_clone_rotation_xyz(Variable* args) {
  return SetValues(args, "setSecondaryCloneRotationValues", &Clone::Rotation);
}

int script_set_snd_clone_anim(Variable* args) {
  SecondaryScene* s = nullptr;
  Clone* c = InUse(args, "setSecondaryCloneAnim", &s);
  if (!c) return -1;
  c->Key1 = short(ArgInt(args, 2) & 0xffff);
  c->Key2 = short(ArgInt(args, 3) & 0xffff);
  c->Interpolation = ArgFloat(args, 4);
  pushDataClones(s);
  return 0;
}

int script_set_snd_clone_shadow(Variable* args) {
  SecondaryScene* s = nullptr;
  Clone* c = InUse(args, "setSecondaryCloneShadow", &s);
  if (!c) return -1;
  c->CastShadow = (unsigned char)(ArgInt(args, 2) & 0xff);
  pushDataClones(s);
  return 0;
}

int script_set_snd_clone_enviro(Variable* args) {
  SecondaryScene* s = nullptr;
  Clone* c = InUse(args, "setSecondaryCloneDrawEnviro", &s);
  if (!c) return -1;
  c->DrawEnviro = ArgInt(args, 2) != 0 ? 1 : 0;
  pushDataClones(s);
  return 0;
}

int script_get_snd_clone_position(Variable* args) {
  return GetVector(args, "getSecondaryClonePosition", &Clone::Position);
}
int script_get_snd_clone_scale(Variable* args) { return GetVector(args, "getSecondaryCloneScale", &Clone::Scale); }
int script_get_snd_clone_rotation(Variable* args) {
  return GetVector(args, "getSecondaryCloneRotation", &Clone::Rotation);
}

int script_get_snd_clone_anim_get_key1(Variable* args) {
  SecondaryScene* s = nullptr;
  const Clone* c = InUse(args, "getSecondaryCloneKey1", &s);
  return c ? c->Key1 : -1;
}

int script_get_snd_clone_anim_get_key2(Variable* args) {
  SecondaryScene* s = nullptr;
  const Clone* c = InUse(args, "getSecondaryCloneKey2", &s);
  return c ? c->Key2 : -1;
}

float script_get_snd_clone_anim_get_t(Variable* args) {
  SecondaryScene* s = nullptr;
  const Clone* c = InUse(args, "getSecondaryCloneInterpolate", &s);
  return c ? c->Interpolation : -1.0f;
}

int script_snd_get_nb_clones(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "getSecondaryNumClones");
  return s ? s->scene->nbClones : -1;
}

int script_get_nb_clones(Variable*) { return ActualScene ? ActualScene->nbClones : 0; }

int script_snd_reset_clones(Variable* args) {
  SecondaryScene* s = Slot(ArgInt(args, 0), "resetSecondaryClones");
  if (!s) return -1;
  popDataClones(s);
  s->scene->resetClones();
  pushDataClones(s);
  return 0;
}

int script_reset_all_clones(Variable*) {
  if (ActualScene) ActualScene->resetClones();
  for (SecondaryScene* s : SCENES)
    if (s && s->scene) s->scene->resetClones();
  return 0;
}

int script_set_snd_wo_clone(Variable* args) { return AssignObject(args, "setSecondaryCloneWO", kWorld); }
int script_set_snd_wo_clone_as_morph(Variable* args) {
  return AssignObject(args, "setSecondaryCloneWOAsMorph", kWorldMorph);
}
int script_set_snd_wo_clone_as_added(Variable* args) {
  return AssignObject(args, "setSecondaryCloneWOAsAdditionnal", kAdded);
}
int script_set_snd_woadd_clone_as_morph(Variable* args) {
  return AssignObject(args, "setSecondaryCloneWOAddedAsMorph", kAddedMorph);
}

int script_set_snd_clone_shader(Variable* args) { return AssignShader(args, "setSecondaryCloneShader", false); }
int script_set_snd_clone_shader_shadowed(Variable* args) {
  return AssignShader(args, "setSecondaryCloneShaderShadowed", true);
}

int script_delete_bumpmaps(Variable* args) {
  if (ScriptRefuseOnScriptThread("deleteBumpMaps")) return 0;
  const int scn = ArgInt(args, 0);
  if (scn < 0)
    FlattenBumpMaps(ActualScene);
  else if (scn < SECONDARY_SCENES && SCENES[scn])
    FlattenBumpMaps(SCENES[scn]->scene);
  return 0;
}

int script_delete_all_bumpmaps(Variable*) {
  if (ScriptRefuseOnScriptThread("deleteAllBumpMaps")) return 0;
  FlattenBumpMaps(ActualScene);
  for (SecondaryScene* s : SCENES)
    if (s && s->scene) FlattenBumpMaps(s->scene);
  return 0;
}
