// The draw path of the interface: the current buffer and effect, the built-in effect
// chosen for a buffer without its own, group by group binding and drawing in every
// pass and blending class, and the nearest-light searches used by the effects.
#include <stdio.h>  // Required for: snprintf()

#include "render/api.h"
#include "render/backend.h"
#include "render/builtin_effects.h"
#include "render/intrange.h"
#include "render/shaderhooks.h"
#include "render/texture.h"

namespace {

// Format bit of an environment-mapped buffer (the same bit as VB_COLOURS_TEX1).
const int kEnvironmentMapped = 0x800;
// The nearest-light searches look at this many records; a lit draw collects as
// many candidates and feeds the nearest eight to the effect.
const int kNearestRecords = 64;
const int kLitLights = 8;
// Light-map pages.
const int kLightmapPages = 4096;
// Values of SetParams kind 6 for the blending modes 0 to 5.
const int kBlendValues[6] = {0, 1, 18, 71, 62, 104};

bool Compiled(const CVertexBuffer* fx) { return fx && fx->effect && (fx->format & VB_EFFECT); }

int Passes(CVertexBuffer* fx) {
  auto f = Shader()->PassCount;
  int n = f ? f(fx->effect) : 1;
  return n < 1 ? 1 : n;
}

bool IsSlot(int slot) { return slot >= 0 && slot < TEXTURE_SLOTS; }
// A group's slot moved by an offset that scripts set (any int): an offset past
// the table gives a slot outside it, never an overflow.
int Shifted(int slot, int offset) { return HeldInt((long long)slot + offset); }
bool IsSurface(int slot) { return slot < 0 && slot >= -RENDER_SURFACES; }
bool IsPage(int page) { return page >= 0 && page < kLightmapPages; }

CVector Position(const CLight3D& l) { return CVector{l.pos[0], l.pos[1], l.pos[2]}; }
CVector WorldTranslation(const C3DAPIBASE* api) { return api->world.Translation(); }
CVector Camera(const C3DAPIBASE* api) { return api->view.Inverse4x4().Translation(); }

// The built-in effects that stand in for a buffer drawn without one apply no
// reflection of their own: their world carries it (OpenGL's world has it already).
void ReflectedWorld(const C3DAPIBASE* api, CVertexBuffer* fx) {
  if (RenderOpenGL()) fx->setMatrixWorld("WORLD");
  else fx->setMatrix("WORLD", api->world * api->reflection);
}

// Those taking one model matrix: the world, its reflection, then the view and
// projection.
void ReflectedModel(C3DAPIBASE* api, CVertexBuffer* fx) {
  if (RenderOpenGL()) {
    fx->setMatrixWorldViewProj("MODEL");
    return;
  }
  CMatrix viewProj;
  api->CalcViewProj(&viewProj);
  fx->setMatrix("MODEL", api->world * api->reflection * viewProj);
}

// The unit vector from a point towards another; (0, 0, 0) when they coincide.
CVector Toward(const CVector& from, const CVector& to) {
  CVector v = to - from;
  v.Normalise();
  return v;
}

CTextureAPIContainer* Textures(const C3DAPIBASE* api) {
  return api->drawTextures[0] ? api->drawTextures[0] : api->textureContainer;
}
CTextureAPIContainer* Lightmaps(const C3DAPIBASE* api) {
  return api->drawLightmaps[0] ? api->drawLightmaps[0] : api->lightmapContainer;
}

bool TextureHeld(const C3DAPIBASE* api, int slot) {
  CTextureAPIContainer* c = Textures(api);
  return c && IsSlot(slot) && c->is(slot);
}

// Specular exponent of a slot's material; 20 without texture or material.
float MaterialPower(const C3DAPIBASE* api, int slot) {
  CTextureAPIContainer* c = Textures(api);
  CTextureAPI* t = c && IsSlot(slot) ? c->get(slot) : nullptr;
  return t && t->material ? static_cast<float>(t->material->power) : 20.0f;
}

// Named texture parameters. A group's slot is bound only inside 0..4095; stage
// slots and the results of the context functions may also name a surface.
void BindSlot(CVertexBuffer* fx, const char* name, int slot) {
  if (IsSlot(slot)) fx->setTexture(name, slot);
}
void BindStage(CVertexBuffer* fx, const char* name, int slot) {
  if (IsSlot(slot) || IsSurface(slot)) fx->setTexture(name, slot);
}
void BindLightmap(CVertexBuffer* fx, const char* name, int page) {
  if (IsPage(page)) fx->setLightmap(name, page);
}

// Texture roles: the record the effect declared for the role gets the back-end id
// of a texture slot (a surface passes unchanged) or of a light-map page.
void BindRole(CVertexBuffer* fx, int role, int id) {
  Env* e = fx->role_parameters[role];
  if (!e) return;
  e->texture = id;
  e->changed = true;
  fx->textures_changed = 1;
}
void RoleTexture(const C3DAPIBASE* api, CVertexBuffer* fx, int role, int slot) {
  if (!fx->role_parameters[role]) return;
  if (IsSurface(slot)) return BindRole(fx, role, slot);
  CTextureAPIContainer* c = Textures(api);
  CTextureAPI* t = c && IsSlot(slot) ? c->get(slot) : nullptr;
  if (t) BindRole(fx, role, t->getApiID());
}
void RoleLightmap(const C3DAPIBASE* api, CVertexBuffer* fx, int role, int page) {
  if (!fx->role_parameters[role]) return;
  CTextureAPIContainer* c = Lightmaps(api);
  CTextureAPI* t = c && IsPage(page) ? c->get(page) : nullptr;
  if (t) BindRole(fx, role, t->getApiID());
}
void RoleStages(const C3DAPIBASE* api, CVertexBuffer* fx) {
  for (int n = 0; n < 8; ++n) RoleTexture(api, fx, CVertexBuffer::TEXTURE_0 + n, api->textures[n]);
}

// Per-group context functions, types -1 to 5.
RenderContextFunction ContextFunction(const C3DAPIBASE* api, int type) { return api->contextFunctions[type + 1]; }
int Call(RenderContextFunction f, const CIndicesSE& g) { return f(g.nT, g.nT2, g.nL, g.nLV, g.tag); }

void BindGroupTexture(const C3DAPIBASE* api, CVertexBuffer* fx, const char* name, int type, const CIndicesSE& g,
                      int fallback) {
  if (RenderContextFunction f = ContextFunction(api, type)) BindStage(fx, name, Call(f, g));
  else BindSlot(fx, name, fallback);
}
void BindGroupLightmap(const C3DAPIBASE* api, CVertexBuffer* fx, const char* name, int type, const CIndicesSE& g,
                       int fallback) {
  RenderContextFunction f = ContextFunction(api, type);
  BindLightmap(fx, name, f ? Call(f, g) : fallback);
}

// The three lights of a bump buffer: an index outside the lights in use gives no
// position and a zero factor.
void SetBumpLights(const C3DAPIBASE* api, CVertexBuffer* fx, const CVertexBuffer* vb) {
  int used = api->lightCount < 0 ? 0 : (api->lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : api->lightCount);
  for (int k = 0; k < 3; ++k) {
    char light[16], factor[16];
    snprintf(light, sizeof light, "vecLight%d", k + 1);
    snprintf(factor, sizeof factor, "vecVar%d", k + 1);
    int n = vb->bump_lights[k];
    if (n >= 0 && n < used) {
      float f = api->lights[n].bumpFactor;
      fx->setVector(light, Position(api->lights[n]));
      fx->setVector(factor, CVector{f, f, f});
    } else {
      fx->setVector(factor, CVector{0, 0, 0});
    }
  }
}

// The eight lights of the lit effects: the enabled records in index order, at most
// 64, sorted by distance to the world translation (a directional light counts the
// length of its direction), lower index first on ties.
void SetLitLights(const C3DAPIBASE* api, CVertexBuffer* fx, const CVector& t) {
  struct Candidate {
    float distance;
    int index;
  } c[kNearestRecords];
  int count = 0;
  for (int i = 0; i < RENDER_LIGHTS && count < kNearestRecords; ++i) {
    const CLight3D& l = api->lights[i];
    if (!l.enabled) continue;
    CVector p = Position(l);
    float d = l.directional ? p.Norme2() : (p - t).Norme2();
    // Insertion keeps the order of equal distances, which is the index order.
    int k = count++;
    while (k > 0 && d < c[k - 1].distance) {
      c[k] = c[k - 1];
      --k;
    }
    c[k] = Candidate{d, i};
  }
  for (int k = 0; k < kLitLights; ++k) {
    char light[16], colour[16];
    snprintf(light, sizeof light, "LIGHT%d", k + 1);
    snprintf(colour, sizeof colour, "COUL%d", k + 1);
    if (k < count) {
      const CLight3D& l = api->lights[c[k].index];
      CVector p = Position(l);
      fx->setVector(light, l.directional ? t - p * 100.0f : p);
      // The fourth component carries the light's specular weight.
      fx->setVector4(colour, CVector4{l.color[0], l.color[1], l.color[2], l.specular[3]});
    } else {
      fx->setVector(light, t);
      fx->setVector4(colour, CVector4{0, 0, 0, 0});
    }
  }
}

bool IsBuiltinDiffuse(const CVertexBuffer* fx) {
  return fx == &effect_hll_diffuse || fx == &effect_hll_diffuse_alphatest || fx == &effect_hll_diffuse_model ||
         fx == &effect_hll_diffuse_alphatest_model;
}

}  // namespace

void C3DAPIBASE::SetVertexBuffer(CVertexBuffer* vb) {
  if (!drawingLines) UpdateLines();
  if (lod && vb && vb->lod_buffer) vb = vb->lod_buffer;
  vertexBuffer = vb;
}

void C3DAPIBASE::SetEffect(CVertexBuffer* fx) { effect = fx; }

void C3DAPIBASE::SetOverClassQuadEffect(CVertexBuffer* fx) { quadEffect = fx; }

void C3DAPIBASE::ForgetEffect(const CVertexBuffer* fx) {
  if (!fx) return;
  if (quadEffect == fx) {
    Flush();
    quadEffect = nullptr;
  }
  if (effect == fx) effect = nullptr;
}

void C3DAPIBASE::SetEffectContext(CContextEffectParameters* context) { effectContext = context; }

void C3DAPIBASE::SetFixedContextParameters(int type, RenderContextFunction function) {
  if (type >= -1 && type <= 5) contextFunctions[type + 1] = function;
}

void C3DAPIBASE::SetTextureTranslate(int offset) { textureTranslate = offset; }

void C3DAPIBASE::SetLOD(bool on) { lod = on ? 1 : 0; }

void C3DAPIBASE::SetBUILTINVertexBuffer(CVertexBuffer* fx) {
  if (!fx || Compiled(fx)) return;
  for (int i = 0; BUILTIN[i].effect; ++i) {
    if (BUILTIN[i].effect != fx) continue;
    const char* source = BUILTIN[i].source;
    if (source) FreeShaderMessage(fx->SetVertexProgram(const_cast<char*>(source)));
    return;
  }
}

void C3DAPIBASE::DrawVertexBuffer() {
  CVertexBuffer* vb = vertexBuffer;
  if (!drawOn || !vb) return;

  // Grouped buffers: a negative texture slot stops the whole buffer, and so does a
  // group list without the current flag.
  if (vb->groups_used) {
    bool flagged = false;
    for (CElement<CIndicesSE>* e = vb->groups.First; e; e = e->next) {
      if (e->data.nT < 0) return;
      if (e->data.id == flag) flagged = true;
    }
    if (!flagged) return;
  }

  statVertices += vb->vertex_count;
  statTriangles += vb->index_count / 3;
  statIndexTriangles += vb->primitive_count / 3;
  statDraws += 1;

  const int type = vb->vertex_layout;
  const bool grouped = vb->groups_used != 0;
  const bool morph = (vb->format & VB_MORPH) != 0;
  const bool environment = (vb->format & kEnvironmentMapped) != 0;
  CVertexBuffer* chosen = nullptr;
  bool lit = false;

  if (!(vb->format & VB_EFFECT) && !effect && !drawingLines) {
    const CVector t = WorldTranslation(this);

    if (type == 7) {
      if (getState(104) == 19) {
        chosen = &effect_hll_bump_mapping_s;
        SetBUILTINVertexBuffer(chosen);
      } else if (getState(98) != 0) {
        chosen = &effect_hll_bump_mapping_anim;
        SetBUILTINVertexBuffer(chosen);
        SetBumpLights(this, chosen, vb);
      } else {
        chosen = &effect_hll_bump_mapping;
        SetBUILTINVertexBuffer(chosen);
      }
      ReflectedWorld(this, chosen);
      chosen->setMatrixViewProj("VIEWPROJ");
    } else if (type == 9) {
      if (getState(104) == 19) {
        chosen = &effect_hll_bump_mapping_displacement_s;
        SetBUILTINVertexBuffer(chosen);
      } else {
        chosen = &effect_hll_bump_mapping_displacement;
        SetBUILTINVertexBuffer(chosen);
        SetBumpLights(this, chosen, vb);
      }
      ReflectedWorld(this, chosen);
      chosen->setMatrixViewProj("VIEWPROJ");
      chosen->setVector("Eye", Camera(this));
    } else if (environment) {
      const bool second = getState(75) == 1;
      if (second) chosen = morph ? &effect_hll_envmap2_morph : &effect_hll_envmap2;
      else chosen = morph ? &effect_hll_envmap1_morph : &effect_hll_envmap1;
      SetBUILTINVertexBuffer(chosen);

      CVector light = Toward(vb->centre, t);
      CVector light2 = {0, 0, 0};
      if (second) {
        int n = GetCloserLight(this, t);
        light = n >= 0 ? Toward(Position(lights[n]), t) : CVector{0, 0, 0};
        int n2 = n >= 0 ? GetSecondCloserLight(this, n, t) : -1;
        if (n2 >= 0) light2 = Toward(Position(lights[n2]), t);
      }
      vb->light_vector = -light;
      CMatrix matlight;
      matlight.View(CVector{0, 0, 0}, -light, 0);
      if (morph) chosen->setFloat("Interpolant", vb->interpolant);
      chosen->setMatrix("MATLIGHT", matlight);
      ReflectedWorld(this, chosen);
      chosen->setMatrixViewProj("VIEWPROJ");
      chosen->setVector("VECLIGHT", light);
      chosen->setVector("CAMERA", Camera(this));
      if (second) {
        chosen->setVector("AMBIENT", CVector{ambient[0], ambient[1], ambient[2]});
        chosen->setVector("VECLIGHT2", light2);
      }
      const int source = getState(101);
      const bool stageZero = source == RENDER_UNSET || source == 1;
      if (!grouped) {
        BindStage(chosen, "Tex", textures[stageZero ? 1 : 0]);
        BindStage(chosen, "Env", textures[stageZero ? 0 : 1]);
      } else if (stageZero) {
        BindStage(chosen, "Env", textures[0]);
      }
      // OpenGL surfaces hold their rows bottom-up: an environment read from one
      // (SetTexture's, or SetTexture2's while entry 101 holds 0) is turned over.
      const int environmentId = source == 0 ? textures[1] : textures[0];
      const float turn = RenderOpenGL() && IsSurface(environmentId) ? -1.0f : 1.0f;
      chosen->setVector("FactorMap", CVector{1, turn, 0});
    }

    if (vb->format & VB_SHADOW_VOLUME) {
      // A shadow volume needs its light; without one there is nothing to extrude.
      if (vb->light_index < 0 || vb->light_index >= RENDER_LIGHTS) return;
      const bool alternative = getState(70) == 0;
      if (alternative) chosen = morph ? &effect_hll_stencil_alternative_morph : &effect_hll_stencil_alternative;
      else chosen = morph ? &effect_hll_stencil_simple_morph : &effect_hll_stencil_simple;
      SetBUILTINVertexBuffer(chosen);
      // The volume is extruded where the reflected object lies: from the reflected light.
      const CVector light = Position(lights[vb->light_index]) * reflection;
      const float n = zNear + 0.1f;
      chosen->setVector("VAR", CVector{vb->extrusion, 0, n});
      chosen->setPoint("Light", light);
      chosen->setMatrixViewProj("VIEWPROJ");
      if (alternative) {
        // The near plane, facing the camera's forward axis, n ahead of the camera and
        // turned towards the light.
        const CMatrix inverse = view.Inverse4x4();
        const CVector forward = inverse.row(2);
        const CVector point = inverse.row(3) + forward * n;
        CPlane plane = {forward.x, forward.y, forward.z, -forward.dot(point)};
        if (plane.Distance(light) < 0) plane = CPlane{-plane.a, -plane.b, -plane.c, -plane.d};
        CVector4 l4;
        l4.Init(light);
        CMatrix nearPlane;
        nearPlane.ShadowProjection(l4, plane);
        chosen->setMatrix("PROJNEARPLANE", nearPlane);
        chosen->setMatrix("VIEW", view);
      }
      ReflectedWorld(this, chosen);
      if (morph) chosen->setFloat("Interpolant", vb->interpolant);
      SetParams(9, 19);
      MTLSetZBufferStencil(12, getState(70) == 1 ? 108 : 107);
      SetParams(1, 1);
      SetParams(1, 17);
      SetParams(4, 0);
    } else if (type == 2) {
      chosen = &effect_hll_diffuse_nomap;
      SetBUILTINVertexBuffer(chosen);
      ReflectedModel(this, chosen);
    } else if (type == 0 || type == 1 || type == 3) {
      chosen = alphaTest ? &effect_hll_diffuse_alphatest : &effect_hll_diffuse;
      SetBUILTINVertexBuffer(chosen);
      if (!grouped) BindStage(chosen, "Tex", textures[0]);
      ReflectedWorld(this, chosen);
      chosen->setMatrixViewProj("VIEWPROJ");
    } else if (type == 5 && !environment) {
      if (!lighting) return;
      if (specularOn) {
        if (morph) chosen = alphaTest ? &effect_hll_TNL_specular_morph_alphatest : &effect_hll_TNL_specular_morph;
        else chosen = alphaTest ? &effect_hll_TNL_specular_alphatest : &effect_hll_TNL_specular;
      } else {
        if (morph) chosen = alphaTest ? &effect_hll_TNL_morph_alphatest : &effect_hll_TNL_morph;
        else chosen = alphaTest ? &effect_hll_TNL_alphatest : &effect_hll_TNL;
      }
      SetBUILTINVertexBuffer(chosen);
      lit = true;
      if (specularOn) chosen->setVector("CAMERA", Camera(this));
      if (morph) chosen->setFloat("Interpolant", vb->interpolant);
      ReflectedWorld(this, chosen);
      chosen->setMatrixViewProj("VIEWPROJ");
      if (!grouped) BindStage(chosen, "Tex", textures[0]);
      SetLitLights(this, chosen, t);
      chosen->setVector("AMBIENT", CVector{ambient[0], ambient[1], ambient[2]});
      if (alphaTest) chosen->setFloat("ALPHA", alphaRef);
      if (!grouped && specularOn) chosen->setFloat("POWER", MaterialPower(this, textures[0]));
    } else if (type == 4 || type == 6) {
      static CVertexBuffer* const plain[2][2] = {{&effect_hll_multi00, &effect_hll_multi01},
                                                  {&effect_hll_multi10, &effect_hll_multi11}};
      static CVertexBuffer* const tested[2][2] = {{&effect_hll_multi00_at, &effect_hll_multi01_at},
                                                   {&effect_hll_multi10_at, &effect_hll_multi11_at}};
      const int a = multiMode ? 1 : 0, b = multiMode2 ? 1 : 0;
      chosen = alphaTest ? tested[a][b] : plain[a][b];
      SetBUILTINVertexBuffer(chosen);
      if (!grouped) {
        if (quadLightmap >= 0) BindLightmap(chosen, "Tex1", quadLightmap);
        else BindStage(chosen, "Tex1", textures[0]);
        if (quadLightmap < 0) BindStage(chosen, "Tex2", textures[1]);
        else BindLightmap(chosen, "Tex2", quadLightmap2);
      }
      ReflectedModel(this, chosen);
      if (alphaTest) chosen->setFloat("ALPHA", alphaRef);
    }
  }

  CVertexBuffer* fx = chosen ? chosen : (effect ? effect : vb);
  if (!Compiled(fx) || vb->index_count <= 0) return;
  const int blending = getState(78);
  const int cull = getState(80);
  const int passes = Passes(fx);

  if (grouped) {
    const int mode = getState(100);
    int first = 0, last = 0;
    if (mode == 1) last = vb->blended_groups ? 2 : 0;
    else if (mode == 2) first = 1, last = 2;
    const bool bump = type == 7 || type == 9;
    const bool multi = type == 4 || type == 6 || environment;

    for (int pass = 0; pass < passes; ++pass) {
      for (int k = first; k <= last; ++k) {
        if (blending <= 2) {
          if (k == 0) MTLSetAlphaBlending(false, 0, 0);
          else if (k == 1) MTLSetAlphaBlending(true, 3, 4);
          else MTLSetAlphaBlending(true, 2, 2);
        }
        for (CElement<CIndicesSE>* e = vb->groups.First; e; e = e->next) {
          CIndicesSE& g = e->data;
          if (g.ref != k || g.id != flag) continue;
          bool drawn = true;
          if (bump) {
            RenderContextFunction decide = ContextFunction(this, -1);
            drawn = !decide || Call(decide, g) != 0;
            if (drawn && getState(104) != 19) {
              BindGroupLightmap(this, fx, "lightmap", 0, g, g.nL);
              BindGroupTexture(this, fx, "tex", 1, g, Shifted(g.nT, textureTranslate));
              BindGroupLightmap(this, fx, "vectors", 2, g, g.nLV);
              BindGroupTexture(this, fx, "bump", 3, g, Shifted(g.nT, bumpBase));
              if (type == 9) {
                BindGroupTexture(this, fx, "displace", 4, g, Shifted(g.nT, displaceBase));
                BindGroupTexture(this, fx, "horizon", 5, g, Shifted(g.nT, horizonBase));
              }
            }
          } else if (lit) {
            BindSlot(fx, "Tex", Shifted(g.nT, textureTranslate));
            if (specularOn) fx->setFloat("POWER", MaterialPower(this, g.nT));
          } else if (multi) {
            if (effectContext) {
              drawn = effectContext->update(fx, g.nT, g.nT2, g.tag);
              RoleLightmap(this, fx, CVertexBuffer::TEXTURE_NL, g.nL);
              RoleLightmap(this, fx, CVertexBuffer::TEXTURE_NLV, g.nLV);
              RoleStages(this, fx);
            } else {
              MultiTextureShaders(&g, fx);
              // Roles the effect asked for, beside the stage names.
              RoleTexture(this, fx, CVertexBuffer::TEXTURE_NT, Shifted(g.nT, textureTranslate));
              RoleTexture(this, fx, CVertexBuffer::TEXTURE_NT2, g.nT2);
            }
          } else if (effectContext) {
            drawn = effectContext->update(fx, g.nT, g.nT2, g.tag);
            RoleLightmap(this, fx, CVertexBuffer::TEXTURE_NL, g.nL);
            RoleLightmap(this, fx, CVertexBuffer::TEXTURE_NLV, g.nLV);
            RoleStages(this, fx);
          } else if (!IsBuiltinDiffuse(fx) || type > 3 || type == 2) {
            const int slot = Shifted(g.nT, textureTranslate), bump = Shifted(g.nT, bumpBase);
            RoleTexture(this, fx, CVertexBuffer::TEXTURE_NT, slot);
            RoleTexture(this, fx, CVertexBuffer::TEXTURE_NTPLUSONE, Shifted(slot, 1));
            RoleTexture(this, fx, CVertexBuffer::TEXTURE_NT2, g.nT2);
            RoleTexture(this, fx, CVertexBuffer::TEXTURE_BUMP, bump);
            RoleTexture(this, fx, CVertexBuffer::TEXTURE_BUMPPLUSONE, Shifted(bump, 1));
            RoleLightmap(this, fx, CVertexBuffer::TEXTURE_NL, g.nL);
            RoleLightmap(this, fx, CVertexBuffer::TEXTURE_NLV, g.nLV);
            RoleStages(this, fx);
          } else if (RenderContextFunction f = ContextFunction(this, 0)) {
            BindStage(fx, "Tex", Call(f, g));
          } else if (TextureHeld(this, Shifted(g.nT, textureTranslate))) {
            fx->setTexture("Tex", Shifted(g.nT, textureTranslate));
          }

          if (!drawn || g.IndexStart >= g.IndexEnd) continue;
          if (g.strip)
            MTLDrawPrimitivesRangePassStrip(pass, vb, g.VertexMin, g.VertexMax, g.IndexStart, g.IndexEnd, fx);
          else
            MTLDrawPrimitivesRangePass(pass, vb, g.VertexMin, g.VertexMax, g.IndexStart, g.IndexEnd, fx);
        }
      }
      fx->parameters_changed = 0;
    }
  } else {
    for (int pass = 0; pass < passes; ++pass) {
      MTLSelectPass(pass);
      if (drawingLines) MTLDrawPrimitivesLines(vb, fx);
      // The editor's whole-buffer draw runs the first pass only: later passes go
      // as a range over the whole index array.
      else if (pass > 0 && !RenderOpenGL()) {
        if (vb->index_count > 0) MTLDrawPrimitivesRangePass(pass, vb, 0, vb->vertex_count, 0, vb->index_count, fx);
      } else MTLDrawPrimitives(vb, fx);
      fx->parameters_changed = 0;
    }
  }

  if (!keepStates) {
    SetParams(4, 1);
    SetParams(4, cull == 1 ? 5 : 4);
    add(78);
    set(78, -1);
    if (blending >= 0 && blending <= 5) SetParams(6, kBlendValues[blending]);
  }
}

void C3DAPIBASE::MultiTextureShaders(CIndicesSE* group, CVertexBuffer* fx) {
  if (!group || !fx) return;
  const CIndicesSE& g = *group;
  const int type = vertexBuffer ? vertexBuffer->vertex_layout : -1;
  const bool environment = vertexBuffer && (vertexBuffer->format & kEnvironmentMapped);
  const int texture = Shifted(g.nT, textureTranslate);

  // A context function's slot is bound as given; otherwise the slot must hold a
  // texture, and a missing one ends the binding.
  auto bind = [&](const char* name, int function, int slot) {
    if (RenderContextFunction f = ContextFunction(this, function)) {
      BindStage(fx, name, Call(f, g));
      return true;
    }
    if (!TextureHeld(this, slot)) return false;
    fx->setTexture(name, slot);
    return true;
  };

  if (environment) {
    if (!bind("Tex", 1, texture)) return;
    if (getState(101) == 0) bind("Env", 0, Shifted(g.nT2, envTranslate));
  } else if (type == 4) {
    if (!bind("Tex1", 0, texture)) return;
    bind("Tex2", 1, g.nT2);
  } else if (type == 6) {
    BindGroupLightmap(this, fx, "Tex1", 0, g, g.nL);
    bind("Tex2", 1, texture);
  } else {
    bind("Tex1", 0, texture);
  }
}

int GetSecondCloserLight(C3DAPIBASE* api, int excluded, const CVector& p) {
  if (!api) return -1;
  int best = -1;
  float nearest = 0;
  for (int i = 0; i < kNearestRecords; ++i) {
    const CLight3D& l = api->lights[i];
    if (i == excluded || !l.enabled) continue;
    float d = (Position(l) - p).Norme2();
    if (best < 0 || d < nearest) {
      best = i;
      nearest = d;
    }
  }
  return best;
}

int GetCloserLight(C3DAPIBASE* api, const CVector& p) { return GetSecondCloserLight(api, -1, p); }
