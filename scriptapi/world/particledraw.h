// Drawing particle systems: the two particle effects, the static buffer of
// camera-facing quads, and the per-frame screen quads of moving particles.
#pragma once

#include "scene/particlebanks.h"

class C3DAPI;
class CVertexBuffer;

extern CVertexBuffer* vb_effect_particules;
extern CVertexBuffer* vb_effect_particules2;

// The two effect texts (the second draws its colour at half intensity).
extern const char kParticlesEffectText[];
extern const char kParticlesEffectText2[];

// Creates and compiles each effect that is still null; FreeEffectForParticules
// releases both. getNPEffect: the second for 1, the first for any other n.
void SetEffectForParticules();
void FreeEffectForParticules();
CVertexBuffer* getNPEffect(int n);

// Builds the system's static buffer (nothing when it has no particles): the
// records sorted by texture, grass after the others, four vertices and two
// triangles each, one range per run of texture and mode. A buffer it had
// before is released first.
void setVBoptim(particules* s);
// setVBoptim, then the two effects linked to the system with the texture
// association "tex".
void SetStaticParticles(particules* s);

// The size factor of the moving particles' quads (a quad's half-height is
// radius x factor / view depth) for a target height pixels high, and the
// quads' aspect: 1 on the primary surface, else the target's width / height.
float ParticlesSize(C3DAPI* r, float height, float* aspect);
// Draws the system on its renderer for a width x height target seen from
// camera up to zfar.
void draw(particules* s, float width, float height, const CVector& camera, float zfar);

// The scene's particle pass: slot n of the current bank when it exists, is
// active and in group (0 the main layer, 1 the clouds), after its step.
void ParticlesSceneDraw(int n, int group, float w, float h, const CVector& eye, float zfar);
