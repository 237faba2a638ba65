// The particle systems of scene scripts: the step and its chaos direction, the
// x-z grid, a step started on a worker thread, and the engine start and stop.
#pragma once

#include "scene/particlebanks.h"

// Largest capacity a system may be given (about 180 MB of records).
enum { PARTICLES_MAX_CAPACITY = 1 << 20 };

// One step of dt: culling beyond zfar (when above 0) in x or z around camera,
// history, the kind's motion or the system's anim function, fade, ageing and
// removal. The caller holds the system's calculation flag.
void anim(particules* s, float dt, const CVector& camera, float zfar);
// The velocity of a chaos particle at (x, y, z): one of twelve directions from
// the system's generator, of length 0.15. life is not used.
void derivate(particules* s, float life, float x, float y, float z, float* vx, float* vy, float* vz);
// Builds the 160 x 160 grid of the live particles in x and z; deactivateOrtho
// turns it off and empties its lists.
void activateOrtho(particules* s);
void deactivateOrtho(particules* s);
// The cell index of coordinate c in [lo, hi] on one axis, within 0..159; 0
// when the axis has no width.
int ParticleCell(float c, float lo, float hi);

// The system emptied and its parameters back at their start values (active,
// radius 4, no anim function, no local point or force, not a cloud, not grass,
// least y -100, the generator reseeded); greatest y keeps its value.
void ResetParticules(particules* s);

// Starts one step of the system: takes its calculation flag (after a step
// still running), then steps it on a detached worker thread that gives the
// flag back as its last touch of the system. A system with an anim function
// steps here on the calling thread, since script functions keep their locals
// in the function record.
void StartParticulesCalculation(particules* s, float dt, const CVector& camera, float zfar);
// The worker's body: job is a ParticulesJob allocated with new, freed here.
struct ParticulesJob {
  particules* system;
  float zfar;
  CVector camera;
  float dt;
};
void* CalculateParticulesThread(void* job);

// The current bank's slots emptied, every draw switch on, the two particle
// effects built, the step and the drawing installed; killParticulesEngine
// frees the effects and takes the hooks away.
void setParticulesEngine();
void killParticulesEngine();
