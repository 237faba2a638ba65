// Particle systems as scripts keep them: the system record and its release, the
// 16 banks of 128 slots, the current bank, and the drawing of one slot.
#pragma once

#include <atomic>  // Required for: the calculation flag shared with worker threads

#include "foundation/list.h"

struct CVector;
class CVertexBuffer;

enum { PARTICLE_BANKS = 16, PARTICLE_SLOTS = 128, PARTICLE_GRID = 160 };

// One particle; the simulation gives it its fields.
struct particule {};

// One particle system. Allocate it with new: a bank slot owns it and deletes it.
class particules {
 public:
  int cloud = 0;               // 1: drawn as a cloud (blending 18)
  int count = 0;               // live particles
  particule* particles = nullptr;  // new[]
  unsigned char active = 1;    // drawn only while set
  // Set for the length of one calculation, which may run on a worker thread; read
  // with acquire, cleared with release, so that a releaser sees the finished work.
  std::atomic<unsigned char> calculating{0};
  unsigned char ortho = 0;     // an orthogonal bounding box is kept
  void* work[2] = {};          // borrowed, never freed here
  // PARTICLE_GRID x PARTICLE_GRID lists of particle indices, row by row; on the
  // heap so that the record itself stays small.
  CList<int>* grid = nullptr;
  CVertexBuffer* vb = nullptr;  // owned; null when the system has none

  // capacity particles (none at 0 or below), an empty grid.
  explicit particules(int capacity = 0);
  // Waits for a running calculation, then frees the particles, the grid's nodes
  // and the vertex buffer.
  ~particules();
  particules(const particules&) = delete;
  particules& operator=(const particules&) = delete;

  // Spins, yielding the processor, while a calculation runs.
  void waitCalculation() const;
  // Waits for a running calculation, then empties the system: no particles, no
  // bounding box, every grid cell empty. The caller deletes it afterwards.
  void release();
  // One calculation through ParticlesAnimHook, the calculation flag set around it;
  // nothing (the flag untouched) while no hook is installed.
  void anim(float dt, const CVector& camera, float zfar);
  // Draws the system through ParticlesDrawHook over a w x h window; nothing while
  // no hook is installed.
  void draw(float w, float h, const CVector& eye, float zfar);
};

// The calculation and the drawing of one system, installed by the particle code.
typedef void (*ParticlesAnimFunction)(particules* system, float dt, const CVector& camera, float zfar);
typedef void (*ParticlesDrawFunction)(particules* system, float w, float h, const CVector& eye, float zfar);
extern ParticlesAnimFunction ParticlesAnimHook;
extern ParticlesDrawFunction ParticlesDrawHook;

// One bank: 128 slots, each null or a system the bank owns. Banks are copied
// slot table only (the systems are shared, not duplicated).
class BaseParticles {
 public:
  particules* systems[PARTICLE_SLOTS];

  constexpr BaseParticles() : systems{} {}
  // Releases and deletes the system in slot n and empties the slot; nothing for an
  // empty slot or n outside 0 to 127.
  void kill(int n);
  // kill for slots 0 to 127 in order.
  void free();
};

extern BaseParticles ParticlesBanks[PARTICLE_BANKS];
// The current bank's slots; bank 0 at start.
extern particules** pParticules;
extern BaseParticles* pParticulesBase;  // ParticlesBanks
extern int particles_bank;              // the current bank's number

// Frees every system of one bank; nothing for a bank outside 0 to 15.
void freeParticlesBank(int bank);

// Draws slot n of the current bank with the scene's renderer: identity world
// matrix, blending on, depth test on without writes, culling 5; an empty slot
// (or n outside 0 to 127) stops there. An active system is drawn (a cloud with
// blending 18), and the batch is flushed either way.
void drawParticles(int n);
