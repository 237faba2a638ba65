// The swarms, their field, their step and their built-ins.
#include "scriptapi/world/ibliss.h"

#include <math.h>
#include <new>

#include "foundation/matrix.h"
#include "foundation/random.h"  // Required for: FILE_RAND, pos_RAND
#include "foundation/rsqrt.h"   // Required for: RsqrtEstimate()
#include "foundation/runtime.h"  // Required for: IblissResetHook
#include "scriptapi/builtin.h"
#include "scriptapi/world/sceneswitches.h"  // Required for: TruncToInt()

WhiteMoon* Ibliss[IBLISS_SLOTS] = {};

namespace {

// 1 / sqrt(s): the estimate refined by one Newton step; 0 for a square below the
// smallest normal float (or one that is not finite).
float Recip(float s) {
  if (!(s >= 1.1754944e-38f) || isinf(s)) return 0;
  const float r = RsqrtEstimate(s);
  return 0.5f * r * (3 - s * r * r);
}

float Coordinate(float S) { return float((WhiteMoon::alea() % 10000) - 5000) * S * 0.0002f; }

// An axis of the step: v turned by the next three random values and k.
CVector Axis(int k, const CVector& v) {
  const int r1 = WhiteMoon::alea(), r2 = WhiteMoon::alea(), r3 = WhiteMoon::alea();
  CMatrix m;
  m.Id();
  m.RotationDegre(k != 0 ? float(r1 % k) : 0.0f, float(r2) * k, float(r3) * k);
  return v * m;
}

float Wrap(float v, float S) {
  if (v > S) v -= 2 * S;
  if (v < -S) v += 2 * S;
  return v;
}

// Slot i's swarm, or null refused under name (a slot outside the table, an empty one).
WhiteMoon* Swarm(Variable* args, const char* name) {
  const int i = ArgInt(args, 0);
  if (i < 0 || i >= IBLISS_SLOTS) {
    ScriptRefuseOverbounds(name, i, IBLISS_SLOTS - 1);
    return nullptr;
  }
  if (!Ibliss[i]) ScriptRefuse(name, kScriptNotInitialized);
  return Ibliss[i];
}

bool KOk(int K, const char* name) {
  if (K >= 1 && K <= IBLISS_SIDE / 2) return true;
  ScriptRefuse(name, "Error K of the swarm.");
  return false;
}

// A spacing D the swarm can take: a number whose whole part fits an int.
bool DOk(float D, const char* name) {
  if (D > -2147483648.0f && D < 2147483648.0f) return true;
  ScriptRefuse(name, "Error D of the swarm.");
  return false;
}

// A new swarm in slot i (args 0), made by make; -1 for an occupied slot.
template <typename Make>
int Create(Variable* args, const char* name, Make make) {
  const int i = ArgInt(args, 0);
  if (i < 0 || i >= IBLISS_SLOTS) {
    ScriptRefuseOverbounds(name, i, IBLISS_SLOTS - 1);
    return -1;
  }
  if (Ibliss[i]) return -1;
  WhiteMoon* w = new (std::nothrow) WhiteMoon;
  if (!w || !w->grid) {
    delete w;
    ScriptRefuse(name, "Error not enough memory.");
    return -1;
  }
  make(w);
  Ibliss[i] = w;
  return 0;
}

// Grid point (x, y, z) of args 1 to 3, or null refused.
CVector* Point(Variable* args, WhiteMoon* w, const char* name) {
  const int side = 2 * w->K;
  for (int k = 1; k <= 3; ++k) {
    const int c = ArgInt(args, k);
    if (c < 0 || c >= side) {
      ScriptRefuseOverbounds(name, c, side - 1);
      return nullptr;
    }
  }
  return &w->At(ArgInt(args, 1), ArgInt(args, 2), ArgInt(args, 3));
}

}  // namespace

WhiteMoon::WhiteMoon() : grid(new (std::nothrow) CVector[IBLISS_POINTS]()) {
  for (int k = 0; k < IBLISS_CHARGES; ++k) weights[k] = 0, charges[k] = CVector{0, 0, 0};
}

WhiteMoon::~WhiteMoon() { delete[] grid; }

bool WhiteMoon::AddMeta(float x, float y, float z, float w) {
  if (count >= IBLISS_CHARGES) return false;
  charges[count] = CVector{x, y, z};
  weights[count++] = w;
  return true;
}

int WhiteMoon::alea() {
  const int v = FILE_RAND[pos_RAND];
  pos_RAND = (pos_RAND + 1) & (FILE_RAND_SIZE - 1);
  return v;
}

void WhiteMoon::Fill() {
  const int side = 2 * K;
  for (int x = 0; x < side; ++x)
    for (int y = 0; y < side; ++y)
      for (int z = 0; z < side; ++z) {
        CVector& p = At(x, y, z);
        p.x = Coordinate(S);
        p.y = Coordinate(S);
        p.z = Coordinate(S);
      }
}

void WhiteMoon::Stars(int k, float d) {
  K = k, D = d, Di = TruncToInt(d), S = 15 * d;
  Fill();
}

void WhiteMoon::CIAInit() {
  count = 0;
  AddMeta(S / 2, 0, 0, 500);
  Fill();
}

float WhiteMoon::potentiel(float x, float y, float z) const {
  const CVector p{x, y, z};
  float sum = 0;
  for (int k = 0; k < count; ++k) sum += weights[k] * Recip((p - charges[k]).Norme2());
  return sum;
}

CVector WhiteMoon::gradiant(float x, float y, float z) const {
  const CVector p{x, y, z};
  CVector g{0, 0, 0};
  for (int k = 0; k < count; ++k) {
    const CVector d = p - charges[k];
    const float r = Recip(d.Norme2());
    g = g + (2 * weights[k] * r * r * r * r) * d;
  }
  return g * Recip(g.Norme2());
}

void WhiteMoon::Calc(int k1, int k2, float dt) {
  const CVector A = Axis(k1, CVector{0, 0, 10});
  const CVector B = Axis(k2, CVector{0, 0, -10});
  const int side = 2 * K;
  for (int z = 0; z < side; ++z)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        CVector& p = At(x, y, z);
        const CVector& V = (x & 1) ? A : B;
        const float pot = potentiel(p.x, p.y, p.z);
        CVector c;
        c.cross(V, gradiant(p.x, p.y, p.z));
        const float L = 100 * Recip(p.Norme2());
        const float px = p.x + (c.x * 10 * pot - p.y * L) * dt;
        const float py = p.y + 10 + (c.y * 10 * pot + p.x * L) * dt;
        const float pz = p.z + (c.z * 10 * pot - p.z * L) * dt;
        p = CVector{Wrap(px, S), Wrap(py, S), Wrap(pz, S)};
      }
}

void IblissResetAll() {
  for (WhiteMoon*& w : Ibliss) {
    delete w;
    w = nullptr;
  }
}

void InstallIbliss() { IblissResetHook = IblissResetAll; }

void SaveIblissTab(IblissTab* t) {
  for (int i = 0; i < IBLISS_SLOTS; ++i) t->slots[i] = Ibliss[i];
}

void LoadIblissTab(const IblissTab& t) {
  for (int i = 0; i < IBLISS_SLOTS; ++i) Ibliss[i] = t.slots[i];
}

int script_ibliss_new(Variable* args) {
  return Create(args, "iblissNew", [](WhiteMoon*) {});
}

int script_ibliss_newwith(Variable* args) {
  const int K = ArgInt(args, 1);
  const float D = ArgFloat(args, 2);
  if (!KOk(K, "iblissNewWith") || !DOk(D, "iblissNewWith")) return -1;
  return Create(args, "iblissNewWith", [&](WhiteMoon* w) { w->Stars(K, D); });
}

int script_ibliss_newcia(Variable* args) {
  return Create(args, "iblissNewCia", [](WhiteMoon* w) { w->CIAInit(); });
}

int script_ibliss_setKD(Variable* args) {
  WhiteMoon* w = Swarm(args, "iblissSetKD");
  const float D = ArgFloat(args, 2);
  if (!w || !KOk(ArgInt(args, 1), "iblissSetKD") || !DOk(D, "iblissSetKD")) return -1;
  w->K = ArgInt(args, 1), w->D = D, w->Di = int(D), w->S = 15 * D;
  return 0;
}

int script_ibliss_getK(Variable* args) {
  WhiteMoon* w = Swarm(args, "iblissGetK");
  return w ? w->K : -1;
}

float script_ibliss_getD(Variable* args) {
  WhiteMoon* w = Swarm(args, "iblissGetD");
  return w ? w->D : -1.0f;
}

int script_ibliss_zero(Variable* args) {
  WhiteMoon* w = Swarm(args, "iblissZero");
  if (!w) return -1;
  w->InitMeta();
  return 0;
}

int script_ibliss_add(Variable* args) {
  WhiteMoon* w = Swarm(args, "iblissAdd");
  if (!w) return -1;
  if (!w->AddMeta(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4))) {
    ScriptRefuseOverbounds("iblissAdd", w->count, IBLISS_CHARGES - 1);
    return -1;
  }
  return 0;
}

int script_ibliss_calc(Variable* args) {
  WhiteMoon* w = Swarm(args, "iblissCalc");
  if (!w) return -1;
  w->Calc(ArgInt(args, 1), ArgInt(args, 2), ArgFloat(args, 3));
  return 0;
}

int script_ibliss_get(Variable* args) {
  WhiteMoon* w = Swarm(args, "iblissGet");
  if (!w) return -1;
  float* v = ArgVector(args, 4, "iblissGet");
  CVector* p = v ? Point(args, w, "iblissGet") : nullptr;
  if (!p) return -1;
  v[0] = p->x, v[1] = p->y, v[2] = p->z;
  return 0;
}

int script_ibliss_set(Variable* args) {
  WhiteMoon* w = Swarm(args, "iblissSet");
  if (!w) return -1;
  const float* v = ArgVector(args, 4, "iblissSet");
  CVector* p = v ? Point(args, w, "iblissSet") : nullptr;
  if (!p) return -1;
  *p = CVector{v[0], v[1], v[2]};
  return 0;
}

int script_ibliss_reset(Variable*) {
  IblissResetAll();
  return 0;
}
