// Guides around the object under edit: corner brackets of a box, the frustum
// of interest, the oriented-box previews of the mapping and axis tools, and
// the two soft circle buffers.
#pragma once

class CObject3D;
class CVegetal;
class CVertexBuffer;
struct CPOB;

enum { POB_PREVIEW_SLOTS = 8 };

// The oriented-box previews; null when a slot is empty.
extern CVertexBuffer* vb_mapping_oriented[POB_PREVIEW_SLOTS];
// A unit disc fading from a white centre and a ring fading outwards from
// radius 1 to 2; null until built. Nothing draws them.
extern CVertexBuffer* Cercle1;
extern CVertexBuffer* Cercle2;

// Yellow corner brackets around the vegetal's parts, scaled 105 % about its
// position, as 3D lines.
void CubeEng(CVegetal* v);
// The same around the object's rotated vertices, scaled 105 % about its
// position, as outlined 2D lines under the identity world matrix. The box is
// worked out apart: the object's own bounds stay as they were.
void CubeEng(CObject3D* o);

// The apex-to-base pyramid of the object's frustum of interest, when it has one.
void ShowFrustumOfInterest(CObject3D* o);

// Builds the translucent preview of box, placed by the object, in slot 0 (red)
// or 1 to 7 (cyan), replacing what the slot held. Nothing for a slot outside
// 0 to 7, a null box or a null object.
void UploadVertexBufferPOB(int slot, CObject3D* o, CPOB* box);
// Draws every filled slot, depth-tested without depth writes, blended.
void DrawVertexBuffersPOB();
// Releases every slot.
void ClearMappingPOB();

// Builds Cercle1 and Cercle2 (again, if they were); the scene's GenereCercles
// runs it once the program has installed it.
void GenereCerclesBuild();
// Writes Cercle2's 32 inner vertices at radius r1 in the first colour and its
// 32 outer ones at radius r2 in the second, at angles i x pi / 16.
void PatchVB_cercle2(float r1, float r2, float ir, float ig, float ib, float ia, float orr, float og, float ob,
                     float oa);
