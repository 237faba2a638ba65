// Per-pixel queries of the ray tracer: lit and unlit colour, normal, mapping.
#include "publish/raytrace/shading.h"

#include <math.h>

#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "world/vegetal.h"

namespace {

constexpr int kSun = -666;

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

CVector Turn(const CVector& p, const CMatrix& M) {
  const float* m = M.m;
  return CVector{p.x * m[0] + p.y * m[4] + p.z * m[8], p.x * m[1] + p.y * m[5] + p.z * m[9],
                 p.x * m[2] + p.y * m[6] + p.z * m[10]};
}

// The hit surface in world coordinates, whatever placed it.
struct Surface {
  const CObject3D* mesh = nullptr;  // the mesh whose face was hit
  const CObject3D* owner = nullptr; // the scene object (the referencing one for a shown mesh)
  int kind = 0, part = -1, object = -1, face = -1;
  CVector V[3], Nv[3], Nf, P;
  CVector2 map[3];
  int tex = -1, bump = -1;
  bool weights = false;
  float w[3] = {0, 0, 0};
  float u = 0, v = 0;
};

bool Corners(const CObject3D* o, int f) {
  if (!o || !o->Faces || !o->Vertices || f < 0 || f >= o->nFaces) return false;
  const CFace& c = o->Faces[f];
  return c.v0 >= 0 && c.v1 >= 0 && c.v2 >= 0 && c.v0 < o->nVertices && c.v1 < o->nVertices && c.v2 < o->nVertices;
}

bool Describe(const QEL* s, const RayHit& h, Surface* out) {
  Surface& S = *out;
  S.kind = h.kind, S.part = h.part, S.object = h.object, S.face = h.face, S.P = h.point;
  CMatrix M, R;
  M.Id();
  R.Id();
  bool local = false;
  CVector offset{0, 0, 0};
  if (h.part >= 0) {
    const CVegetal* g = s->Vegetals[h.object].Near;
    S.mesh = S.owner = g->objects[h.part];
    S.tex = g->tex[h.part];
    S.bump = g->bump[h.part];
    local = true;
    offset = g->position;
  } else {
    const CObject3D* o = h.kind == 1 ? s->Added[h.object] : s->World[h.object];
    S.owner = S.mesh = o;
    const bool boned = h.kind == 0 && (o->BoneFlag || o->Status != 0);
    if (!boned && o->RayReference >= 0 && o->RayReference < s->nbAdded && s->Added[o->RayReference] &&
        s->Added[o->RayReference] != o) {
      S.mesh = s->Added[o->RayReference];
      local = true;
      M.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
      R = M;
      M.Translation(o->Coo);
    }
  }
  if (!Corners(S.mesh, h.face)) return false;
  const CFace& f = S.mesh->Faces[h.face];
  const int idx[3] = {f.v0, f.v1, f.v2};
  for (int k = 0; k < 3; ++k) {
    const CVertex& vx = S.mesh->Vertices[idx[k]];
    S.V[k] = local ? (h.part >= 0 ? vx.Stok + offset : vx.Stok * M) : vx.Calc;
    S.Nv[k] = local ? (h.part >= 0 ? vx.Norm : Turn(vx.Norm, R)) : vx.NormCalc;
    S.map[k] = vx.Map;
  }
  S.Nf = local ? (h.part >= 0 ? f.Norm : Turn(f.Norm, R)) : f.NormCalc;
  if (h.part < 0) S.tex = S.bump = f.nT;
  // Barycentric weights from the corners as columns, y nudged off a plane y = 0.
  CVector a = S.V[0], b = S.V[1], c = S.V[2], p = S.P;
  if (fabsf(a.y) < SMALLF && fabsf(b.y) < SMALLF && fabsf(c.y) < SMALLF) a.y += SMALLF, b.y += SMALLF, c.y += SMALLF,
                                                                             p.y += SMALLF;
  CVector bc, ca, ab;
  bc.cross(b, c), ca.cross(c, a), ab.cross(a, b);
  const float det = a.dot(bc);
  if (fabsf(det) > SMALLF) {
    S.w[0] = p.dot(bc) / det, S.w[1] = p.dot(ca) / det, S.w[2] = p.dot(ab) / det;
    const float sum = S.w[0] + S.w[1] + S.w[2];
    if (sum != 0.0f) {
      S.weights = true;
      S.u = (S.w[0] * S.map[0].x + S.w[1] * S.map[1].x + S.w[2] * S.map[2].x) / sum;
      S.v = (S.w[0] * S.map[0].y + S.w[1] * S.map[1].y + S.w[2] * S.map[2].y) / sum;
    }
  }
  return true;
}

CVector Weighted(const Surface& S) {
  const float sum = S.w[0] + S.w[1] + S.w[2];
  return (S.w[0] * S.Nv[0] + S.w[1] * S.Nv[1] + S.w[2] * S.Nv[2]) * (1.0f / sum);
}

int Wrap(float x, int n) { return x > 0.0f ? (int)(x * n) % n : n - 1 - ((int)(-x * n) % n); }

const TextureSlot* Texture(const QEL* s, int nt) {
  if (nt < 0 || nt >= SCENE_SLOTS) return nullptr;
  return s->Textures[nt].Present ? &s->Textures[nt] : nullptr;
}

// Bilinear sample with wrap; the fraction follows the sign of u W and v H.
void Sample(const TextureSlot& t, float u, float v, int out[4]) {
  const int W = t.Width, H = t.Height;
  const int x0 = Wrap(u, W), y0 = Wrap(v, H), x1 = (x0 + 1) % W, y1 = (y0 + 1) % H;
  const float fx = u * W - truncf(u * W), fy = v * H - truncf(v * H);
  auto c = [&](int x, int y, int k) { return (float)t.Pixels[((size_t)y * W + x) * 4 + k]; };
  for (int k = 0; k < 4; ++k) {
    const float r0 = c(x0, y0, k) + (c(x1, y0, k) - c(x0, y0, k)) * fx;
    const float r1 = c(x0, y1, k) + (c(x1, y1, k) - c(x0, y1, k)) * fx;
    out[k] = (int)(truncf(r0) + (truncf(r1) - truncf(r0)) * fy);
  }
}

bool Sampled(const TextureSlot* t) { return t && t->Pixels && t->Width > 0 && t->Height > 0; }

const TextureSlot* Bump(const QEL* s, int nb) {
  if (nb < 0 || nb >= SCENE_SLOTS) return nullptr;
  const TextureSlot& b = s->BumpMaps[nb];
  return b.TextureKind == 1 && b.Pixels && b.Width > 0 && b.Height > 0 ? &b : nullptr;
}

CVector BumpFrame(const CVector& b, const CVector& N) {
  CMatrix M;
  M.Id();
  M.Orientation_z(CVector{0, 0, 0}, N);
  return Turn(b, M);
}

CVector EnvDirection(const CVector& A, const CVector& B) {
  CMatrix M;
  M.Id();
  M.RotationDegre(90, 0, 0);
  return Unit(Unit(B - A) * M);
}

// The light's share at P through the lighting normal, with its highlight; a
// light that does not reach P (behind it or beyond its range) adds neither.
void AddLight(const CLight3D& l, const CVector& P, const CVector& Nb, const CVector& D, float L[3], float* S) {
  const float f = LightReach(l, P, Nb);
  if (!(f > 0.0f)) return;
  L[0] += l.color[0] * f, L[1] += l.color[1] * f, L[2] += l.color[2] * f;
  const CVector Lp{l.pos[0], l.pos[1], l.pos[2]};
  const CVector Ld = Unit(P - Lp);
  const CVector r = Ld - 2.0f * Ld.dot(Nb) * Nb;
  float h = -Unit(r).dot(D);
  if (h < 0.0f) h = 0.0f;
  const float h2 = h * h, h4 = h2 * h2;
  *S += h4 * h4;
}

}  // namespace

void RayEnvironment(const IMAGE_DATAS* env, const CVector& dir, int* r, int* g, int* b) {
  *r = *g = *b = 0;
  if (!env || !env->data || env->width <= 0 || env->height <= 0) return;
  const int W = env->width, H = env->height;
  const CVector n = Unit(dir);
  const float xy = sqrtf(n.x * n.x + n.y * n.y);
  float p = xy > 0.0f ? acosf(fmaxf(-1.0f, fminf(1.0f, n.x / xy))) : 0.0f;
  if (n.y < 0.0f) p = 2.0f * 3.14159265f - p;
  const float q = acosf(fmaxf(-1.0f, fminf(1.0f, n.z)));
  int a = (int)((p * 0.31830987f + 0.31830987f) * W) % W;
  int c = (int)((q * 0.31830987f + 0.8183099f) * H) % H;
  if (a < 0) a += W;
  if (c < 0) c += H;
  const int row = a < H - 1 ? a : H - 1, col = c < W - 1 ? c : W - 1;
  const unsigned char* px = env->data + ((size_t)row * W + col) * 4;
  *r = px[0], *g = px[1], *b = px[2];
}

void RayShader::Color(const RayView& view, int depth, const CVector& A, const CVector& B, const CVector& D,
                      int rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  const QEL* s = view.scene;
  RayHit hit;
  if (!s || !ray.Nearest(s, A, B, &hit, depth)) {
    if (depth == 0 && view.drawEnv) RayEnvironment(view.env, EnvDirection(A, B), &rgb[0], &rgb[1], &rgb[2]);
    return;
  }
  Surface S;
  if (hit.face < 0 || !Describe(s, hit, &S)) return;
  // Texture and bump.
  int T[4] = {0, 0, 0, 0};
  CVector b{0, 0, 1};
  const TextureSlot* tex = Texture(s, S.tex);
  if (S.weights && tex) {
    if (Sampled(tex)) Sample(*tex, S.u, S.v, T);
    if (const TextureSlot* bm = Bump(s, S.bump)) {
      const int W = bm->Width, H = bm->Height, x = Wrap(S.u, W), y = Wrap(S.v, H);
      auto h = [&](int cx, int cy) { return (int)bm->Pixels[(size_t)cy * W + cx]; };
      const int dx = h((x + 1) % W, y) - h((W + x - 1) % W, y);
      const int dy = h(x, (y + 1) % H) - h(x, (H + y - 1) % H);
      b = Unit(CVector{(float)dx, (float)dy, 16.0f});
    }
  }
  // Normal.
  const CObject3D* o = S.mesh;
  bool flat;
  if (S.part >= 0)
    flat = !o->BoneFlag;
  else if (S.kind == 0)
    flat = !s->WorldAttribute[S.object] && !o->BoneFlag;
  else
    flat = false;
  CVector N = flat || !S.weights ? S.Nf : Weighted(S);
  N.Normalise();
  if (S.kind == 0 && S.owner->Status != 0) N = -N;
  // Zone and sphere-mapped reflection.
  int E[4] = {0, 0, 0, 0};
  const CObject3D* zone = nullptr;
  bool sunAllowed = true;
  float L[3];
  if (S.part < 0 && S.kind == 0) {
    zone = S.owner;
  } else if (S.kind == 1) {
    const int Z = const_cast<QEL*>(s)->WO_w(S.owner->Coo);
    zone = Z >= 0 && Z < s->nbWorld ? s->World[Z] : nullptr;
    if (S.owner->Env) {
      const CVector c = (S.V[0] + S.V[1] + S.V[2]) * (1.0f / 3.0f);
      const CVector V = Unit(c - A);
      CMatrix M;
      M.Id();
      M.View(CVector{0, 0, 0}, -V, 0.0f);
      const CVector Rm = Unit(V + 2.0f * N);
      const float su = 0.5f + 0.15f * (M.m[12] - Rm.dot(CVector{M.m[0], M.m[4], M.m[8]}));
      const float sv = 0.5f + 0.15f * (M.m[13] - Rm.dot(CVector{M.m[1], M.m[5], M.m[9]}));
      const TextureSlot* et = Texture(s, o->Faces[S.face].nT2);
      if (Sampled(et)) Sample(*et, su, sv, E);
    }
  }
  // Mirror.
  float alpha = 255.0f;
  int Rc[3] = {255, 0, 0};
  if (S.kind == 0 && S.part < 0 && depth == 0 && o->Faces[S.face].ref) {
    alpha = (float)T[3];
    if (S.owner->ReflectionNb[0] > 0) {
      const CVector U = Unit(S.P - A);
      const CVector r = U - 2.0f * U.dot(N) * N;
      Color(view, 1, S.P, S.P + 10.0f * Unit(r), D, Rc);
    }
  }
  // Lighting.
  const CRGBA& amb = S.kind == 1 && (S.owner->Shading & 3) == 0 ? s->AmbientSecond : s->Ambient;
  if (S.kind == 1 && (S.owner->Shading & 3) == 0) sunAllowed = false;
  L[0] = amb.r, L[1] = amb.g, L[2] = amb.b;
  float Sh = 0.0f;
  const CVector Nb = BumpFrame(b, N);
  const CVector sun = s->DayLightVector;
  auto addSun = [&]() {
    const float d = Nb.dot(sun) > 0.0f ? 0.0f : -Nb.dot(sun);
    L[0] += d * s->DayLightColor.r, L[1] += d * s->DayLightColor.g, L[2] += d * s->DayLightColor.b;
  };
  const int lights = view.api ? (view.api->lightCount < 0 ? 0
                                 : view.api->lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : view.api->lightCount)
                              : 0;
  if (!zone) {
    if (sunAllowed) addSun();
  } else {
    for (int k = 0; k < 6; ++k) {
      const int e = zone->Properties[k];
      if (e == kSun) {
        if (!sunAllowed) continue;
        const CVector sd = Unit(sun);
        const CVector Q = S.P - SMALLF * sd, F = Q - 50.0f * sd;
        if (!ray.Blocked(s, F, Q, S.kind, S.object, S.part)) addSun();
      } else if (e >= 0 && e < lights) {
        const CLight3D& l = view.api->lights[e];
        const CVector Lp{l.pos[0], l.pos[1], l.pos[2]};
        const CVector Q = S.P + SMALLF * Unit(Lp - S.P);
        if (!ray.Blocked(s, Lp, Q, S.kind, S.object, S.part)) AddLight(l, S.P, Nb, D, L, &Sh);
      }
    }
  }
  // Emitting added objects, each through a light record of this worker's own.
  for (int k = 0; k < s->nbAdded && k < SCENE_OBJECTS; ++k) {
    const CObject3D* e = s->Added[k];
    if (!e || !(e->Lights[0].Att > 0.0f)) continue;
    CLight3D l{};
    const CVector at = e->Coo + e->Lights[0].Pos;
    l.pos[0] = at.x, l.pos[1] = at.y, l.pos[2] = at.z;
    l.color[0] = e->Lights[0].Color.r, l.color[1] = e->Lights[0].Color.g, l.color[2] = e->Lights[0].Color.b;
    l.attenuation = e->Lights[0].Att;
    l.range = e->Lights[0].Range;
    l.enabled = 1;
    const CVector Q = S.P + SMALLF * Unit(at - S.P);
    if (!ray.Blocked(s, at, Q, S.kind, S.object, S.part)) AddLight(l, S.P, Nb, D, L, &Sh);
  }
  // Surface colour, highlight towards white, mirror blend.
  const float kh = Sh * 0.1f;
  for (int c = 0; c < 3; ++c) {
    int C = T[c] + E[c];
    C = C < 0 ? 0 : C > 255 ? 255 : C;
    const float l = L[c] < 1.0f ? L[c] : 1.0f;
    const int col = (int)(truncf((float)C * l) + (float)(C + 255) * kh);
    rgb[c] = depth == 0 ? (int)((float)Rc[c] * (1.0f - alpha / 255.0f) + (float)col * (alpha / 255.0f)) : col;
  }
}

void RayShader::ColorSingle(const RayView& view, const CVector& A, const CVector& B, int rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  const QEL* s = view.scene;
  RayHit hit;
  if (!s || !ray.Nearest(s, A, B, &hit, 0)) {
    if (view.drawEnv) RayEnvironment(view.env, EnvDirection(A, B), &rgb[0], &rgb[1], &rgb[2]);
    return;
  }
  Surface S;
  if (hit.face < 0 || !Describe(s, hit, &S) || !S.weights) return;
  const TextureSlot* t = Texture(s, S.tex);
  if (!t) return;
  if (!Sampled(t)) {
    rgb[0] = rgb[1] = rgb[2] = 255;
    return;
  }
  int T[4];
  Sample(*t, S.u, S.v, T);
  rgb[0] = T[0], rgb[1] = T[1], rgb[2] = T[2];
}

CVector RayShader::Normal(const RayView& view, const CVector& A, const CVector& B) {
  const QEL* s = view.scene;
  RayHit hit;
  Surface S;
  if (!s || !ray.Nearest(s, A, B, &hit, 0) || hit.face < 0 || !Describe(s, hit, &S)) return CVector{0, 0, 1};
  const CObject3D* o = S.mesh;
  const bool weighted = S.kind == 1 && S.part < 0 ? true : o->BoneFlag != 0;
  CVector N = weighted && S.weights ? Weighted(S) : S.Nf;
  N.Normalise();
  if (S.kind == 0 && S.owner->Status != 0) N = -N;
  CVector b{0, 0, 1};
  const TextureSlot* bm = Bump(s, S.bump);
  if (S.weights && Texture(s, S.tex) && bm) {
    const int W = bm->Width, H = bm->Height;
    const int x = (int)(S.u * W + 100.0f * W) % W, y = (int)(S.v * H + 100.0f * H) % H;
    auto h = [&](int cx, int cy) {
      cx %= W, cy %= H;
      if (cx < 0) cx += W;
      if (cy < 0) cy += H;
      return (int)bm->Pixels[(size_t)cy * W + cx];
    };
    const int dx = (h(x + 1, y) + h(x + 2, y) + h(x + 1, y + 1) + h(x + 2, y + 1) - h(x - 1, y) - h(x, y) -
                    h(x - 1, y + 1) - h(x, y + 1)) / 4;
    const int dy = (h(x, y + 1) + h(x + 1, y + 1) + h(x, y + 2) + h(x + 1, y + 2) - h(x, y - 1) - h(x + 1, y - 1) -
                    h(x, y) - h(x + 1, y)) / 4;
    b = Unit(CVector{(float)dx, (float)dy, 45.0f});
  }
  return BumpFrame(b, N);
}

void RayShader::Mapping(const RayView& view, const CVector& A, const CVector& B, float* u, float* w, int* nt) {
  *u = *w = 0.0f;
  *nt = 255;
  const QEL* s = view.scene;
  RayHit hit;
  Surface S;
  if (!s || !ray.Nearest(s, A, B, &hit, 0) || hit.face < 0 || !Describe(s, hit, &S) || !S.weights) return;
  *u = S.u, *w = S.v;
  *nt = S.mesh->Faces[S.face].nT;
}
