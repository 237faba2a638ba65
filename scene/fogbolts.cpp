// Fog layers as depth quads over the view, and the lightning-bolt banks: their
// bookkeeping, the midpoint displacement that reshapes a bolt from a fixed random
// table, and the strip each bolt is drawn as.
#include "scene/fogbolts.h"

#include <math.h>  // Required for: atanf(), isfinite()

#include "foundation/globals.h"     // Required for: Camera, Target, the fog globals
#include "foundation/matrix.h"      // Required for: CMatrix, Init_WorldUp
#include "foundation/random.h"      // Required for: initrandom(), staticrandom()
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/builtin_effects.h"  // Required for: effect_hll_diffuse
#include "render/vertexbuffer.h"
#include "scene/qel.h"               // Required for: ActualScene

ThunderBoltBank BanksOfThunderBolts[THUNDERBOLT_BANKS];
int ThunderBoltsBank = 0;
int Random_values[THUNDERBOLT_RANDOM];
int Position_random = 0;
CVector TB[THUNDERBOLT_POINTS];
CObject3D ThunderBolt;
CVertexBuffer vbThunderBolt;

namespace {

constexpr float kPi = 3.14159265f;
// 0x4000087: positions, colours, one texture coordinate set.
constexpr int kBoltFormat = VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_MAPPING | 0x4000000;

// The interface GenereThunderBolt built the strip for: the program's own. Bolts
// drawn with no scene interface go there.
C3DAPI* boltInterface = nullptr;

// The scene's interface, or null.
C3DAPI* SceneInterface() {
  return ActualScene && ActualScene->Renderer ? static_cast<C3DAPI*>(ActualScene->Renderer) : nullptr;
}

int Wrapped(int position) { return (int)((unsigned)position % THUNDERBOLT_RANDOM); }

bool StripBuilt() {
  return ThunderBolt.nVertices == THUNDERBOLT_VERTICES && ThunderBolt.Vertices &&
         vbThunderBolt.vertex_capacity == THUNDERBOLT_VERTICES && vbThunderBolt.positions && vbThunderBolt.colours &&
         vbThunderBolt.texcoords0;
}

// A bank's count as a loop bound, whatever was stored in it.
int InUse(const ThunderBoltBank& b) { return b.count < 0 ? 0 : b.count > THUNDERBOLTS ? THUNDERBOLTS : b.count; }

ThunderBoltBank* CurrentBank() {
  return ThunderBoltsBank >= 0 && ThunderBoltsBank < THUNDERBOLT_BANKS ? &BanksOfThunderBolts[ThunderBoltsBank]
                                                                       : nullptr;
}

// The shape of one bolt from the current Position_random, written around TB with
// the strip's width across the view direction v, and alpha into the vertex colours.
void Shape(const CVector& a, const CVector& b, float alpha, const CVector& v) {
  RecursTB(0, THUNDERBOLT_POINTS - 1, a, b);
  if (!StripBuilt()) return;
  const float w = (b - a).Norme() / 70.0f;
  CVector n = v;
  n.Normalise();
  CVector s;
  s.Base(n, 1);
  for (int i = 0; i < THUNDERBOLT_POINTS; ++i) {
    ThunderBolt.Vertices[2 * i].Stok = TB[i] - s * w;
    ThunderBolt.Vertices[2 * i + 1].Stok = TB[i] + s * w;
  }
  for (int k = 0; k < THUNDERBOLT_VERTICES; ++k) ThunderBolt.Vertices[k].Diffuse.a = alpha;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fog.

float angle_rotation(const CVector& from, const CVector& to) {
  CVector d = to - from;
  d.Normalise();
  if (isnan(d.z)) d.z = 1;
  if (isnan(d.x)) d.x = 0;
  float a;
  if (d.x > 0) a = atanf(d.z / d.x);
  else if (d.x < 0) a = atanf(d.z / d.x) + kPi;
  else a = d.z >= 0 ? kPi / 2 : -kPi / 2;
  while (a < -kPi) a += 2 * kPi;
  while (a > kPi) a -= 2 * kPi;
  return a;
}

void DrawBrouillard(float w, float h, float z, float) {
  C3DAPI* r = SceneInterface();
  if (!r) return;
  const float a = angle_rotation(::Camera, ::Target);
  // The screen depth of a point z ahead of the camera.
  CVector4 p;
  p.Init(0, 0, z, 1);
  p = p * r->proj;
  if (p.w == 0) return;
  p.Init(p.x / p.w, p.y / p.w, p.z / p.w, 1);
  p = p * r->screen;
  const float depth = p.w != 0 ? p.z / p.w : NAN;
  // The vertical texture span grows with the depth.
  const float v = z * h / (r->focal * 10);
  if (!isfinite(depth) || !isfinite(v)) return;
  // Two texture widths across the view; a full turn scrolls by one.
  const float u0 = -0.5f - a / (2 * kPi), u1 = 1.5f - a / (2 * kPi);
  const int translate = r->textureTranslate;
  r->SetTextureTranslate(0);
  r->SetTexture(FOG_nt);
  r->QuadZ(depth, 0, 0, 0, w, h, u0, -v, u1, v, (float)R_FOG * 0.01f, (float)G_FOG * 0.01f, (float)B_FOG * 0.01f,
           0.15f);
  r->SetTextureTranslate(translate);
}

// ---------------------------------------------------------------------------
// Bolt shapes.

int rand2() {
  const int p = Wrapped(Position_random);
  Position_random = Wrapped(p + 1);
  return Random_values[p];
}

void RecursTB(int i, int j, const CVector& p, const CVector& q) {
  if (i == j || i < 0 || j < 0 || i >= THUNDERBOLT_POINTS || j >= THUNDERBOLT_POINTS) return;
  const CVector pq = q - p;
  const float l2 = pq.Norme2();
  const float l = l2 < 1.17549435e-38f ? 0.0f : sqrtf(l2);
  const float c = 0.0025f * l;
  // Both values are taken even for a span too short to split.
  const int p0 = Wrapped(Position_random);
  const int r1 = Random_values[p0], r2 = Random_values[Wrapped(p0 + 1)];
  Position_random = Wrapped(p0 + 2);
  const float g1 = (float)(r1 % 100 - 50) * c, g2 = (float)(r2 % 100 - 50) * c;
  // A zero span has no direction: its offsets are 0 and its sides stay finite.
  const CVector d = l > 0 ? pq / l : CVector{0, 0, 0};
  CVector s1, s2;
  s1.Base(d, 0);
  s2.Base(d, 1);
  TB[i] = p;
  TB[j] = q;
  if (j - i < 2) return;
  const int m = (i + j) / 2;
  const CVector mid = (p + q) / 2 + s1 * g1 + s2 * g2;
  RecursTB(i, m, p, mid);
  RecursTB(m, j, mid, q);
}

void GenereThunderBolt() {
  initrandom();
  for (int& v : Random_values) v = staticrandom();

  ThunderBolt.Free();
  ThunderBolt.Init(THUNDERBOLT_VERTICES, THUNDERBOLT_TRIANGLES);
  if (!ThunderBolt.Vertices || !ThunderBolt.Faces) return;
  for (int i = 0; i < THUNDERBOLT_POINTS; ++i) {
    ThunderBolt.Vertices[2 * i].Map.Init(0, 1.0f / 3);
    ThunderBolt.Vertices[2 * i + 1].Map.Init(1, 1.0f / 3);
  }
  for (int k = 0; k < THUNDERBOLT_VERTICES; ++k) ThunderBolt.Vertices[k].Diffuse.Init(1, 1, 1, 1);
  // Each segment twice, wound both ways, so that the strip shows from either side.
  for (int i = 0; i < THUNDERBOLT_POINTS - 1; ++i) {
    const int c = 2 * i;
    ThunderBolt.Carre(4 * i, c, c + 1, c + 3, c + 2);
    ThunderBolt.Carre(4 * i + 2, c + 1, c, c + 2, c + 3);
  }
  ThunderBolt.SetFaces();

  boltInterface = &Render;
  vbThunderBolt.format = kBoltFormat;
  vbThunderBolt.Init(THUNDERBOLT_VERTICES, 3 * THUNDERBOLT_TRIANGLES);
  vbThunderBolt.SetAPI(boltInterface);
  if (!vbThunderBolt.indices || vbThunderBolt.index_capacity != 3 * THUNDERBOLT_TRIANGLES) return;
  for (int f = 0; f < THUNDERBOLT_TRIANGLES; ++f) {
    const CFace& face = ThunderBolt.Faces[f];
    vbThunderBolt.SetIndices(f, face.v0, face.v1, face.v2);
  }
  vbThunderBolt.UnlockIndices();
  for (int k = 0; k < THUNDERBOLT_VERTICES; ++k) {
    vbThunderBolt.SetTexCoo(k, ThunderBolt.Vertices[k].Map);
    vbThunderBolt.SetColor(k, 1, 1, 1, 1);
  }
  vbThunderBolt.UnlockVertices();
}

void ThunderBoltAnim(const CVector& a, const CVector& b, float alpha) { Shape(a, b, alpha, ::Camera - ::Target); }

// ---------------------------------------------------------------------------
// Banks.

int ThunderBoltBank::AddThunder(const CVector& a, const CVector& b, int nt) {
  if (count < 0 || count >= THUNDERBOLTS) return -1;
  const int n = count;
  if (SetThunder(n, a, b, nt) != 0) return -1;
  count = n + 1;
  return n;
}

int ThunderBoltBank::SetThunder(int n, const CVector& a, const CVector& b, int nt) {
  if (n < 0 || n >= THUNDERBOLTS) return -1;
  bolts[n] = CThunderBolt{a, b, 1.0f, Wrapped(Position_random), 0, nt};
  return 0;
}

int ThunderBoltBank::GetThunderA(int n, CVector* a) const {
  if (!a || n < 0 || n >= InUse(*this)) return -1;
  *a = bolts[n].A;
  return 0;
}

int ThunderBoltBank::GetThunderB(int n, CVector* b) const {
  if (!b || n < 0 || n >= InUse(*this)) return -1;
  *b = bolts[n].B;
  return 0;
}

int ThunderBoltBank::DelThunder(int n) {
  const int used = InUse(*this);
  if (n < 0 || n >= used) return -1;
  bolts[n] = bolts[used - 1];
  count = used - 1;
  return 0;
}

int ThunderBoltBank::GetNBThunder() const { return InUse(*this); }

int ThunderBoltBank::GetAlphaThunder(int n, float* alpha) const {
  if (!alpha || n < 0 || n >= InUse(*this)) return -1;
  *alpha = bolts[n].alpha;
  return 0;
}

int ThunderBoltBank::AlphaThunder(int n, float alpha) {
  if (n < 0 || n >= InUse(*this)) return -1;
  bolts[n].alpha = alpha;
  return 0;
}

int ThunderBoltBank::ResetThunder() {
  count = 0;
  return 0;
}

void ThunderBoltBank::AffThunderBolts() {
  C3DAPI* r = SceneInterface();
  if (!r) r = boltInterface;
  if (!r || !r->videoReady || !StripBuilt()) return;
  const CVector v = ::Camera - ::Target;
  r->SetParams(1, 1);
  r->SetParams(1, 17);
  Init_WorldUp(v.x, v.y, v.z);
  r->SetParams(6, 18);
  r->LoadWorldMatrixId();
  CVertexBuffer* const keptEffect = r->effect;
  // The matrices hold for every bolt; the texture is set again when it changes.
  effect_hll_diffuse.setMatrixViewProj("VIEWPROJ");
  effect_hll_diffuse.setMatrixWorld("WORLD");
  r->SetEffect(&effect_hll_diffuse);
  r->SetVertexBuffer(&vbThunderBolt);
  int texture = 0;
  for (int k = 0; k < InUse(*this); ++k) {
    CThunderBolt& bolt = bolts[k];
    Position_random = Wrapped(bolt.random_position);
    Shape(bolt.A, bolt.B, bolt.alpha, v);
    // 50 values on: the next drawing gives another shape.
    bolt.random_position = Position_random;
    vbThunderBolt.LockVertices();
    for (int i = 0; i < THUNDERBOLT_VERTICES; ++i) {
      const CVertex& x = ThunderBolt.Vertices[i];
      vbThunderBolt.SetVertex(i, x.Stok);
      vbThunderBolt.SetTexCoo(i, x.Map);
      vbThunderBolt.SetColor(i, 1, 1, 1, bolt.alpha);
    }
    vbThunderBolt.UnlockVertices();
    if (k == 0 || bolt.nt != texture) effect_hll_diffuse.setTexture("Tex", texture = bolt.nt);
    r->DrawVertexBuffer();
  }
  r->SetEffect(keptEffect);
  r->SetParams(6, 0);
  r->SetParams(1, 1);
  Init_WorldUp(0, -1, 0);
}

// ---------------------------------------------------------------------------
// The current bank.

int AddThunder(const CVector& a, const CVector& b, int nt) {
  ThunderBoltBank* bank = CurrentBank();
  return bank ? bank->AddThunder(a, b, nt) : -1;
}
int SetThunder(int n, const CVector& a, const CVector& b, int nt) {
  ThunderBoltBank* bank = CurrentBank();
  return bank ? bank->SetThunder(n, a, b, nt) : -1;
}
int GetThunderA(int n, CVector* a) {
  ThunderBoltBank* bank = CurrentBank();
  return bank ? bank->GetThunderA(n, a) : -1;
}
int GetThunderB(int n, CVector* b) {
  ThunderBoltBank* bank = CurrentBank();
  return bank ? bank->GetThunderB(n, b) : -1;
}
int DelThunder(int n) {
  ThunderBoltBank* bank = CurrentBank();
  return bank ? bank->DelThunder(n) : -1;
}
int GetNBThunder() {
  ThunderBoltBank* bank = CurrentBank();
  return bank ? bank->GetNBThunder() : -1;
}
int GetAlphaThunder(int n, float* alpha) {
  ThunderBoltBank* bank = CurrentBank();
  return bank ? bank->GetAlphaThunder(n, alpha) : -1;
}
int AlphaThunder(int n, float alpha) {
  ThunderBoltBank* bank = CurrentBank();
  return bank ? bank->AlphaThunder(n, alpha) : -1;
}
int ResetThunder() {
  ThunderBoltBank* bank = CurrentBank();
  return bank ? bank->ResetThunder() : -1;
}
void AffThunderBolts() {
  if (ThunderBoltBank* bank = CurrentBank()) bank->AffThunderBolts();
}
