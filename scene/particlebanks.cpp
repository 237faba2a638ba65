// Particle systems as scripts keep them: release against the calculation
// threads, the banks and the drawing of one slot of the current bank.
#include "scene/particlebanks.h"

#include "foundation/random.h"  // Required for: VMYIELD
#include "foundation/vector.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"

namespace {

constexpr int kCells = PARTICLE_GRID * PARTICLE_GRID;

void EmptyGrid(CList<int>* grid) {
  if (!grid) return;
  for (int k = 0; k < kCells; ++k) grid[k].Free();
}

}  // namespace

ParticlesAnimFunction ParticlesAnimHook = nullptr;
ParticlesDrawFunction ParticlesDrawHook = nullptr;

particules::particules(int n) : grid(new CList<int>[kCells]), centres(new CVector[kCells]) {
  if (n > 0) {
    particles = new particule[n];
    capacity = n;
  }
}

particules::~particules() {
  waitCalculation();
  quadfunction = nullptr;
  quadeffect = nullptr;
  delete[] particles;
  particles = nullptr;
  ortho = 0;
  delete[] grid;  // each list frees its nodes
  grid = nullptr;
  delete[] centres;
  centres = nullptr;
  DELETEVERTEXBUFFER(vb);
  vb = nullptr;
}

void particules::waitCalculation() const {
  while (calculating.load(std::memory_order_acquire)) VMYIELD();
}

void particules::release() {
  waitCalculation();
  count = 0;
  ortho = 0;
  EmptyGrid(grid);
}

void particules::beginCalculation() {
  for (;;) {
    unsigned char idle = 0;
    if (calculating.compare_exchange_weak(idle, 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
    VMYIELD();
  }
}

void particules::endCalculation() { calculating.store(0, std::memory_order_release); }

void particules::anim(float dt, const CVector& camera, float zfar) {
  if (ParticlesAnimHook) ParticlesAnimHook(this, dt, camera, zfar);
}

void particules::draw(float w, float h, const CVector& eye, float zfar) {
  if (ParticlesDrawHook) ParticlesDrawHook(this, w, h, eye, zfar);
}

void BaseParticles::kill(int n) {
  if (n < 0 || n >= PARTICLE_SLOTS || !systems[n]) return;
  systems[n]->release();
  delete systems[n];
  systems[n] = nullptr;
}

void BaseParticles::free() {
  for (int n = 0; n < PARTICLE_SLOTS; ++n) kill(n);
}

BaseParticles ParticlesBanks[PARTICLE_BANKS];
particules** pParticules = ParticlesBanks[0].systems;
BaseParticles* pParticulesBase = ParticlesBanks;
int particles_bank = 0;

void freeParticlesBank(int bank) {
  if (bank >= 0 && bank < PARTICLE_BANKS) ParticlesBanks[bank].free();
}

void drawParticles(int n) {
  QEL* q = ActualScene;
  C3DAPIBASE* r = q ? q->Renderer : nullptr;
  if (!r) return;
  r->LoadWorldMatrixId();
  r->SetParams(6, 1);   // blending on
  r->SetParams(1, 1);   // depth test
  r->SetParams(1, 17);  // no depth writes
  r->SetParams(4, 5);
  particules* p = pParticules && n >= 0 && n < PARTICLE_SLOTS ? pParticules[n] : nullptr;
  if (!p) return;
  if (p->active) {
    if (p->cloud) {
      r->SetParams(1, 1);
      r->SetParams(6, 18);  // the clouds' blending
    }
    p->draw((float)r->GetWidth(), (float)r->GetHeight(), q->Camera, q->ZFarParticles);
  }
  r->Flush();
}
