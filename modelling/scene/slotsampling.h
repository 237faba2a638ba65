// The face samplers and texel writers on the scene's texture slots: a slot
// without an image samples white and takes no writes.
#pragma once

#include "foundation/vector.h"
#include "modelling/transfer/sampling.h"

class CObject3D;
class QEL;
struct CRGBA;

// The pixels of slot s of the scene's textures (empty when the slot has no image
// or s is outside 0..447).
TexturePixels SlotPixels(QEL* scene, int s);
// Views of the first nbOut texture slots of the scene into out (the others past
// 448 empty); the number filled.
int SceneTexturePixels(QEL* scene, TexturePixels* out, int nbOut);

// The colour samplers reading the face's slot nT of the global scene.
int FaceColorie(CObject3D* obj, int face, CVector p);
void FaceColorieStok(CObject3D* obj, int face, CVector p, int& r, int& g, int& b);

// Writes one texel of slot s of the global scene (nothing for an empty slot).
void SetTex(int s, CRGBA& colour, CVector2& mapping);
void SetTex(int s, CRGBA& colour, UCVector2& mapping);
