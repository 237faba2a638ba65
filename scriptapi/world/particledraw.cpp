// The particle effects, the static buffer and the drawing of one system.
#include "scriptapi/world/particledraw.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/matrix.h"
#include "foundation/runtime.h"  // Required for: VALUE_PARTICULES_SCALE
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "script/program.h"          // Required for: Fonction::intExecute
#include "scriptapi/world/passes.h"  // Required for: SCALING_PARTICLES_OFFSCREEN

CVertexBuffer* vb_effect_particules = nullptr;
CVertexBuffer* vb_effect_particules2 = nullptr;

// The effect text around its colour line.
#define PARTICLES_FX_HEAD \
    "[VERTEXFORMAT]\n" \
    "\tXYZ DIFFUSE TEX0 TEX1\n" \
    "[DEFINES]\n" \
    "\tMATRIX WORLD;\n" \
    "\tMATRIX VIEWPROJ;\n" \
    "\tCONST med=0.5,0.5;\n" \
    "\tCONST med2=0.48,0.48;\n" \
    "\tVECTOR tangent;\n" \
    "\tVECTOR binormal;\n" \
    "\tVECTOR scale;\n" \
    "\tTEXTURE tex;\n" \
    "\t\n" \
    "[TECHNIQUE]\n" \
    "\tAll cards\n" \
    "[PASS0]\n" \
    "\t[POSITION]\n" \
    "\t\ttPos = iPos *4 WORLD;\n" \
    "\t\tcc.xy = iTexture0.xy;\n" \
    "\t\tcc.xy = cc.xy * iTexture1.xy;\n" \
    "\t\tv1 = cc.x * tangent;\n" \
    "\t\tv2 = cc.y * binormal;\n" \
    "\t\ttPos = tPos + scale * (v1 + v2);\n" \
    "\t\toPos = tPos *4 VIEWPROJ;\n" \
    "\t[DIFFUSE]\n"
#define PARTICLES_FX_TAIL \
    "\t[MAPPING0]\n" \
    "\t\tcc.xy = med2.xy * iTexture0.xy;\n" \
    "\t\toTexture0.xy = med.xy + cc.xy;\n" \
    "\t[RENDER_STATE]\n" \
    "\t\tShadeMode\t\t\t\tSmooth\n" \
    "\t\tTexture[0]\t\t\t\ttex\n" \
    "\t\tColorOp[0]\t\t\t\tModulate\n" \
    "\t\tColorArg1[0]\t\t\tDiffuse\n" \
    "\t\tColorArg2[0]\t\t\tTexture\n" \
    "\t\tAlphaOp[0]\t\t\t\tModulate\n" \
    "\t\tAlphaArg1[0]\t\t\tDiffuse\n" \
    "\t\tAlphaArg2[0]\t\t\tTexture\n" \
    "\t\tColorOp[1]\t\t\t\tDisable\n" \
    "\t\tAlphaOp[1]\t\t\t\tDisable\n" \
    "\t\tColorOp[2]\t\t\t\tDisable\n" \
    "\t\tAlphaOp[2]\t\t\t\tDisable\n" \
    "\t\tColorOp[3]\t\t\t\tDisable\n" \
    "\t\tAlphaOp[3]\t\t\t\tDisable\n" \
    "\t\tCull\t\t\t\t\tCcw\n" \
    "\t\tTextureCoordinate[0]\tTexCoo0\n" \
    "\t\tTextureCoordinate[1]\tTexCoo1\n" \
    "[END]\n" \
    "\n"

const char kParticlesEffectText[] = PARTICLES_FX_HEAD "\t\toDiffuse.xyzw = iDiffuse.xyzw;\n" PARTICLES_FX_TAIL;
const char kParticlesEffectText2[] = PARTICLES_FX_HEAD "\t\toDiffuse.xyzw = med.x * iDiffuse.xyzw;\n" PARTICLES_FX_TAIL;

namespace {

constexpr float kSmall = 1e-5f;  // SMALLF
enum { kFormat = VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_TEX1 };  // 71

CVertexBuffer* Compiled(const char* text) {
  CVertexBuffer* fx = new CVertexBuffer;
  fx->BasicEffect();
  const size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(n));
  if (copy) {
    memcpy(copy, text, n);
    FreeShaderMessage(fx->SetVertexProgram(copy));
    free(copy);
  }
  return fx;
}

// 0 the others, 1 grass, 2 clouds.
int Mode(const particule& p) { return p.kind == 4 ? 1 : p.kind == 5 ? 2 : 0; }
long long SortKey(const particule& p) { return p.kind == 4 ? p.nt : (long long)p.nt + 65536; }

void AddRange(CVertexBuffer* vb, int first, int end, int nt) {
  CIndicesSE* r = vb->groups.InsertLast();
  r->IndexStart = 6 * first;
  r->IndexEnd = 6 * end;
  r->VertexMin = 4 * first;
  r->VertexMax = 4 * end;
  r->reserved1 = r->reserved2 = -1;
  r->nT = static_cast<short>(nt);
  r->id = -1;
}

void StaticDraw(particules* s, C3DAPI* r) {
  r->SetParams(18, 65);
  const int translate = r->textureTranslate;
  r->SetTextureTranslate(0);
  r->SetParams(1, 1);
  if (s->grass) {
    r->SetParams(21, 264);
    r->SetParams(21, 128);
    r->SetParams(21, 257);
  } else {
    r->SetParams(1, 17);
  }
  const CMatrix inverse = r->view.Inverse4x4();
  CVector axis{-inverse.m[8], -inverse.m[9], -inverse.m[10]};
  axis.Normalise();
  const CVector tangent = CVector{0, 0, 0}.Base(axis, 1), binormal = CVector{0, 0, 0}.Base(axis, 0);
  if (CVertexBuffer* fx = s->effect ? s->effect : vb_effect_particules) {
    fx->setVector("tangent", tangent);
    fx->setVector("binormal", binormal);
    fx->setMatrixWorld("WORLD");
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setFloat("scale", 0.625f);
    r->SetEffect(fx);
    r->SetVertexBuffer(s->vb);
    r->DrawVertexBuffer();
    r->SetEffect(nullptr);
  }
  r->SetParams(21, 265);
  r->SetParams(1, 17);
  r->SetTextureTranslate(translate);
}

// The view-space point and, through the projection and the screen, the pixel
// point with its depth.
struct Projector {
  CMatrix worldview, proj, screen;
  CVector View(const CVector& p) const { return p * worldview; }
  CVector4 Screen(const CVector& v) const {
    CVector4 q;
    q.Init(v);
    q = q * proj;
    if (q.w != 0) q.Init(q.x / q.w, q.y / q.w, q.z / q.w, 1);
    q = q * screen;
    if (q.w != 0) q.Init(q.x / q.w, q.y / q.w, q.z / q.w, 1);
    return q;
  }
};

struct Frame {
  C3DAPI* r;
  Projector t;
  float size, aspect, cw, ch, scaling, near, zfar, alpha;
  bool xyz;
  CVector camera;
};

// One particle's quad; false when it is not drawn (beyond zfar when tested,
// before the near plane or past zfar in depth).
void Visit(particules* s, Frame& f, const particule& p, bool offset, bool test, int path) {
  if (test && (fabsf(p.pos.x - f.camera.x) >= f.zfar || fabsf(p.pos.z - f.camera.z) >= f.zfar)) return;
  const CVector at = offset ? p.pos + p.offset : p.pos;
  s->drawnmin.x = fminf(s->drawnmin.x, at.x), s->drawnmin.y = fminf(s->drawnmin.y, at.y);
  s->drawnmin.z = fminf(s->drawnmin.z, at.z);
  s->drawnmax.x = fmaxf(s->drawnmax.x, at.x), s->drawnmax.y = fmaxf(s->drawnmax.y, at.y);
  s->drawnmax.z = fmaxf(s->drawnmax.z, at.z);
  const CVector v = f.t.View(at);
  const float d = v.z;
  if (!(d > f.near && d < f.zfar)) return;
  const CVector4 q = f.t.Screen(v);
  const float cx = (q.x - f.cw) * f.scaling + f.cw, cy = (q.y - f.ch) * f.scaling + f.ch;
  const float hh = p.radius * f.size / d, hw = hh * f.aspect;
  const CVector nearer{v.x, v.y, d - 0.25f};
  const float z = f.t.Screen(nearer).z;
  if (path == 'A') f.r->SetTexture(p.nt);
  float x0 = cx - hw, y0 = cy - hh, w = 2 * hw, h = 2 * hh;
  float s0 = (float)(1 - p.mirroru), t0 = (float)(1 - p.mirrorv), s1 = (float)p.mirroru, t1 = (float)p.mirrorv;
  float a = f.alpha * p.alpha;
  if (path == 'A' && p.kind == 4) {
    x0 = cx - 0.5f * hw, y0 = cy - 2 * hh, w = hw, h = 2 * hh;
    s0 = t0 = 0, s1 = t1 = 1;
    a = 1;
  }
  if (f.xyz)
    f.r->QuadXYZ(at, p.radius, z, 0, x0, y0, w, h, s0, t0, s1, t1, p.r, p.g, p.b, a);
  else
    f.r->QuadZ(z, 0, x0, y0, w, h, s0, t0, s1, t1, p.r, p.g, p.b, a);
}

}  // namespace

void SetEffectForParticules() {
  if (!vb_effect_particules) vb_effect_particules = Compiled(kParticlesEffectText);
  if (!vb_effect_particules2) vb_effect_particules2 = Compiled(kParticlesEffectText2);
}

void FreeEffectForParticules() {
  ReleaseVertexBuffer(vb_effect_particules);
  ReleaseVertexBuffer(vb_effect_particules2);
}

CVertexBuffer* getNPEffect(int n) { return n == 1 ? vb_effect_particules2 : vb_effect_particules; }

void setVBoptim(particules* s) {
  if (s->count <= 0 || !s->particles) return;
  ReleaseVertexBuffer(s->vb);
  const int n = s->count;
  // Descending keys: every other kind by decreasing slot, then grass. Records
  // already in that order (one texture and mode) stay as they are.
  bool ordered = true;
  for (int i = 0; i + 1 < n && ordered; ++i) ordered = SortKey(s->particles[i]) >= SortKey(s->particles[i + 1]);
  for (int i = 0; i < n && !ordered; ++i)
    for (int j = i + 1; j < n; ++j)
      if (SortKey(s->particles[i]) < SortKey(s->particles[j])) {
        s->scratch = s->particles[i];
        s->particles[i] = s->particles[j];
        s->particles[j] = s->scratch;
      }
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(s->renderer);
  vb->format = kFormat;
  vb->Init(4 * n, 6 * n);
  if (!vb->indices || !vb->positions) {
    ReleaseVertexBuffer(vb);
    return;
  }
  vb->groups_used = 1;
  int first = 0;
  for (int k = 0; k < n; ++k) {
    const particule& p = s->particles[k];
    const int mode = Mode(p);
    if (mode == 1) s->grass = 1;
    if (k > 0 && (p.nt != s->particles[k - 1].nt || mode != Mode(s->particles[k - 1]))) {
      AddRange(vb, first, k, s->particles[first].nt);
      first = k;
    }
    const int u = 4 * k;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int c = 0; c < 4; ++c) {
      vb->SetVertex(u + c, p.pos);
      vb->SetTexCoo(u + c, corners[c][0], corners[c][1]);
    }
    const float R = p.radius;
    if (mode != 0) {
      const float side = (mode == 1 ? 0.5f : 0.6666667f) * R;
      vb->SetTexCoo2(u, side, -2 * R);
      vb->SetTexCoo2(u + 1, side, -2 * R);
      vb->SetTexCoo2(u + 2, side, 0);
      vb->SetTexCoo2(u + 3, side, 0);
      for (int c = 0; c < 4; ++c) vb->SetColor(u + c, p.r, p.g, p.b, 1);
      vb->SetIndices(2 * k, u, u + 2, u + 1);
      vb->SetIndices(2 * k + 1, u, u + 3, u + 2);
    } else {
      for (int c = 0; c < 4; ++c) {
        vb->SetTexCoo2(u + c, R, R);
        vb->SetColor(u + c, p.r, p.g, p.b, 0.3f);
      }
      vb->SetIndices(2 * k, u, u + 1, u + 2);
      vb->SetIndices(2 * k + 1, u, u + 2, u + 3);
    }
  }
  AddRange(vb, first, n, s->particles[first].nt);
  vb->UnlockIndices();
  vb->UnlockVertices();
  s->vb = vb;
}

void SetStaticParticles(particules* s) {
  setVBoptim(s);
  s->effect = vb_effect_particules;
  s->effect2 = vb_effect_particules2;
  for (CVertexBuffer* fx : {s->effect, s->effect2})
    if (fx) {
      fx->resetAssignation();
      fx->setTextureAssociation("tex", 1);
    }
}

float ParticlesSize(C3DAPI* r, float height, float* aspect) {
  const bool primary = r->IsPrimarySurface();
  const float tw = (float)r->GetWidth(), th = (float)r->GetHeight();
  float size = 1.5f * height * r->focal * SCALING_PARTICLES_OFFSCREEN / (primary ? 1080.0f : th);
  if (primary) size /= tw * 0.00052083336f;
  *aspect = primary || th == 0 ? 1.0f : tw / th;
  return size * VALUE_PARTICULES_SCALE;
}

void draw(particules* s, float width, float height, const CVector& camera, float zfar) {
  if (!s || s->count <= 0 || !s->particles || !s->renderer) return;
  C3DAPI* r = static_cast<C3DAPI*>(s->renderer);
  CMatrix m;
  m.Id();
  m.RotationDegre(s->rotation);
  m.Translation(s->translation);
  r->LoadWorldMatrix(m);
  if (s->vb) {
    StaticDraw(s, r);
    return;
  }
  r->SetParams(6, 0);
  Frame f;
  f.r = r;
  f.scaling = SCALING_PARTICLES_OFFSCREEN;
  f.size = ParticlesSize(r, height, &f.aspect);
  s->drawnmin = CVector{10000, 10000, 10000};
  s->drawnmax = CVector{-10000, -10000, -10000};
  f.t.worldview = m * r->view;
  f.t.proj = r->proj;
  f.t.screen = r->screen;
  const particule& first = s->particles[0];
  if (first.kind != 4 && s->alpha < kSmall) {
    r->LoadWorldMatrixId();
    return;
  }
  f.xyz = false;
  if (s->quadeffect) {
    r->SetOverClassQuadEffect(s->quadeffect);
    if (s->quadfunction) f.xyz = s->quadfunction->intExecute(nullptr, nullptr) != 0;
  }
  f.cw = width * 0.5f;
  f.ch = height * 0.5f;
  f.near = r->zNear;
  f.zfar = zfar;
  f.alpha = s->alpha;
  f.camera = camera;
  const int k0 = first.kind;
  if (k0 == 0 || k0 == 4 || k0 == 12) {
    r->SetParams(6, 1);
    for (int i = 0; i < s->count; ++i) Visit(s, f, s->particles[i], false, true, 'A');
  } else if (k0 == 6 || k0 == 7 || k0 == 8 || k0 == 9) {
    int blend = k0 == 8 ? 1 : 18;
    r->SetParams(6, blend);
    int previous = k0;
    for (int i = 0; i < s->count; ++i) {
      const particule& p = s->particles[i];
      r->SetTexture(p.nt);
      if (p.kind != previous) {
        blend = p.kind == 8 ? 1 : 18;
        r->SetParams(6, blend);
        previous = p.kind;
      }
      Visit(s, f, p, false, true, 'C');
    }
  } else {
    r->SetParams(6, 18);
    r->SetTexture(first.nt);
    if (s->ortho && s->grid && s->centres) {
      const float reach = zfar + s->diagonal;
      for (int c = 0; c < PARTICLE_GRID * PARTICLE_GRID; ++c) {
        const CVector& centre = s->centres[c];
        if (fabsf(centre.x - camera.x) >= reach || fabsf(centre.z - camera.z) >= reach) continue;
        for (CElement<int>* e = s->grid[c].First; e; e = e->next)
          if (e->data >= 0 && e->data < s->count) Visit(s, f, s->particles[e->data], true, false, 'B');
      }
    } else {
      for (int i = 0; i < s->count; ++i) Visit(s, f, s->particles[i], true, true, 'B');
    }
  }
  r->Flush();
  r->SetOverClassQuadEffect(nullptr);
  r->LoadWorldMatrixId();
}

void ParticlesSceneDraw(int n, int group, float w, float h, const CVector& eye, float zfar) {
  if (!pParticules || n < 0 || n >= PARTICLE_SLOTS) return;
  particules* s = pParticules[n];
  if (!s || !s->active || (s->cloud != 0) != (group != 0)) return;
  s->waitCalculation();
  draw(s, w, h, eye, zfar);
}
