// The active scene rendered whole into the current target: sky, the scene's
// frame with its shadows, an exterior reflection, dynamic lights, flat objects,
// light flares, fog, particles and thunderbolts.
#pragma once

class CVertexBuffer;

// full: the complete render; false: the reduced glow render (half ambient, the
// glow far distance, no shadows).
void RenderScene(bool full);

// Depth of fog layer k (BROUILLARD_NB down to 1) between FOG_zfar1 and FOG_zfar2.
float FogLayerDistance(int k);

// The sky buffer drawn behind the scene while playing; null draws no sky.
extern CVertexBuffer* vbEnv;
