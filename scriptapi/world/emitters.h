// The particle emitters: one particle of a kind added to a system (a record
// recycled when the array is full), fields of particles over a texture's
// texels, and the built-ins that call them on a slot of the current bank.
#pragma once

#include "scene/particlebanks.h"

struct TextureSlot;
struct Variable;

void addfire(particules* s, float x, float y, float z, float r, float g, float b, int nt);
void addfiredt(particules* s, float x, float y, float z, float r, float g, float b, float dt, int nt);
void addfiredt2(particules* s, float x, float y, float z, float r, float g, float b, float dt, int nt);
void addfiredtblend(particules* s, float x, float y, float z, float r, float g, float b, float dt, int nt);
void addfixed(particules* s, float x, float y, float z, float r, float g, float b, float R, int nt);
void addfixed2(particules* s, float x, float y, float z, float r, float g, float b, float R, int nt);
void addgroovy(particules* s, float x, float y, float z, float r, float g, float b, float R, int nt);
void addgroovylapse(particules* s, float x, float y, float z, float r, float g, float b, float R, int nt);
void addgroovy2(particules* s, float x, float y, float z, float r, float g, float b, float R, int nt);
void addgroovyG(particules* s, float x, float y, float z, float vx, float vy, float vz, float r, float g, float b,
                float R, int nt, int gravityscale);
void addpart(particules* s, float x, float y, float z, float r, float g, float b, float vx, float vy, float vz,
             float R, int nt);
void addpartrand(particules* s, float x, float y, float z, float r, float g, float b, float vx, float vy, float vz,
                 float jitter, float R, int nt);
void addpart2(particules* s, float x, float y, float z, float r, float g, float b, float vx, float vy, float vz,
              float R, int nt);
void addClouds(particules* s, float x, float y, float z, float r, float g, float b, float RR, int nt);
void addGrass(particules* s, float x, float y, float z, float r, float g, float b, int nt);

// The next value of the reproducible table (FILE_RAND at pos_RAND), the
// cursor advanced.
int TableValue();

// Largest number of particles one texture field may add.
enum { PARTICLES_MAX_FIELD = 1 << 24 };
// Adds density x alpha particles a texel of the slot's texture (fixed ones, or
// groove ones), three values of the reproducible table each; false, nothing
// added, when the field would add more than PARTICLES_MAX_FIELD particles or
// its density is not a number.
bool AddParticlesFromTexture(particules* s, const TextureSlot& slot, float R, float R2, float density, float high,
                             int tex, bool groove);

// The system in slot n of the current bank, after its running step; null with
// the Overbounds refusal for a slot outside 0 to 127, or with "Parameters not
// initialized." under name for an empty slot.
particules* ParticlesSlot(int n, const char* name);

int script_add_fire(Variable* args);
int script_add_fire2(Variable* args);
int script_add_fire3(Variable* args);
int script_add_fire4(Variable* args);
int script_add_fixed(Variable* args);
int script_add_fixed_blend(Variable* args);
int script_add_groovy(Variable* args);
int script_add_groovy111(Variable* args);
int script_add_groovy2(Variable* args);
int script_add_groovy3(Variable* args);
int script_add_groovy4(Variable* args);
int script_add_particule(Variable* args);
int script_add_particule_rand(Variable* args);
int script_add_particule2(Variable* args);
int script_add_clouds(Variable* args);
int script_add_impostors(Variable* args);
int script_add_particule_from_texture(Variable* args);
int script_add_particule_from_texture_groove(Variable* args);
