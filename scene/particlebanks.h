// Particle systems as scripts keep them: the system record and its release, the
// 16 banks of 128 slots, the current bank, and the drawing of one slot.
#pragma once

#include <atomic>  // Required for: the calculation flag shared with worker threads

#include "foundation/list.h"
#include "foundation/vector.h"

class C3DAPIBASE;
class CVertexBuffer;
class Fonction;

enum { PARTICLE_BANKS = 16, PARTICLE_SLOTS = 128, PARTICLE_GRID = 160 };

// One particle, plain data: records are moved by byte copy.
struct particule {
  float r = 0, g = 0, b = 0;
  float alpha = 0.3f;
  float dalpha = 0;         // added to alpha at each step
  float r2 = 0, g2 = 0, b2 = 0;  // end colour
  float r1 = 0, g1 = 0, b1 = 0;  // start colour
  CVector pos{0, 0, 0};
  CVector v{0, 0, 0};
  CVector origin{0, 0, 0};  // chaos and blend kinds: the system's local point
  CVector offset{0, 0, 0};  // added when drawn by one texture
  CVector v0{0, 0, 0};      // looping ballistic kind: velocity of a new cycle
  CVector prev{0, 0, 0};
  CVector prev2{0, 0, 0};
  float radius = 0;
  float R = 0;              // base radius
  float life = 0;
  int mirroru = 0, mirrorv = 0;
  int nt = 0;               // texture slot
  int kind = 0;
  float lapse = 0;
  float phase = 0;          // pulsing kinds: the phase; others: the last fade factor
  int gravityscale = 0;
  float jitter = 0;
  float speed = 1;          // length of v0
};

// One particle system. Allocate it with new: a bank slot owns it and deletes it.
class particules {
 public:
  int cloud = 0;               // 1: drawn as a cloud (blending 18)
  int capacity = 0;
  int count = 0;               // live particles
  particule* particles = nullptr;  // new[]
  C3DAPIBASE* renderer = nullptr;
  float ymin = -100, ymax = 100;  // a stepped particle leaving them is removed
  CVector drawnmin{0, 0, 0}, drawnmax{0, 0, 0};  // met by the last dynamic draw
  CVector local{0, 0, 0};
  CVector force{0, 0, 0};
  particule scratch;
  CVertexBuffer* effect = nullptr;   // borrowed: the static particle effect
  CVertexBuffer* effect2 = nullptr;  // borrowed: the second one, never drawn
  int grass = 0;               // the static buffer holds grass
  float R = 4;                 // base radius of several emitters
  unsigned char active = 1;    // drawn only while set
  Fonction* animfunction = nullptr;  // replaces the built-in motion; borrowed
  float alpha = 1;
  float newalpha = 0.3f, newdalpha = 0;
  CVector translation{0, 0, 0}, rotation{0, 0, 0};  // the system matrix, degrees
  // The grid's cell centres (heap, beside the lists), box and cell diagonal.
  CVector* centres = nullptr;
  CVector gridmin{0, 0, 0}, gridmax{0, 0, 0};
  float diagonal = 0;
  Fonction* quadfunction = nullptr;  // asked per draw whether quads carry 3D data; borrowed
  CVertexBuffer* quadeffect = nullptr;  // borrowed scene shader of the quads
  // The system's own generator (the classic rule), so that steps running at
  // once on several threads neither share nor disturb one.
  unsigned int randstate = 1;
  // Set for the length of one calculation, which may run on a worker thread; read
  // with acquire, cleared with release, so that a releaser sees the finished work.
  std::atomic<unsigned char> calculating{0};
  unsigned char ortho = 0;     // the grid is active
  // PARTICLE_GRID x PARTICLE_GRID lists of particle indices, row by row; on the
  // heap so that the record itself stays small.
  CList<int>* grid = nullptr;
  CVertexBuffer* vb = nullptr;  // owned; null when the system has none

  // capacity particles at the record's defaults (none at 0 or below), an
  // empty grid.
  explicit particules(int capacity = 0);
  // Waits for a running calculation, then frees the particles, the grid's nodes
  // and the vertex buffer.
  ~particules();
  particules(const particules&) = delete;
  particules& operator=(const particules&) = delete;

  // Spins, yielding the processor, while a calculation runs.
  void waitCalculation() const;
  // Takes the calculation flag (compare and swap, acquire), first waiting for a
  // calculation that holds it; endCalculation gives it back (release).
  void beginCalculation();
  void endCalculation();
  // The system's generator: 0 to 32767.
  int rand() {
    randstate = randstate * 214013u + 2531011u;
    return int((randstate >> 16) & 32767u);
  }
  // Waits for a running calculation, then empties the system: no particles, no
  // bounding box, every grid cell empty. The caller deletes it afterwards.
  void release();
  // One calculation through ParticlesAnimHook, run by the holder of the
  // calculation flag; nothing while no hook is installed.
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
