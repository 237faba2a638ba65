// Dynamic texture detail: slots marked dynamic (Status bit 0) sit on the GPU
// at low detail and switch to their full image while objects using them are
// near; a slot without pixels is decoded from its packed copies on the media
// pool first, and the switch is made by the per-frame poll on the main thread.
#pragma once

class CObject3D;
class QEL;
struct Variable;

enum { DETAIL_IDLE = 0, DETAIL_DECODING = -1, DETAIL_DECODED = 1 };

// The loading state of a slot index of q (texture or bump): DETAIL_IDLE for a
// scene or slot without one.
int DetailLoadingState(const QEL* q, int slot, bool bump);
// Every loading state forgotten (play start and stop, tests).
void DetailResetLoading();

// The slot switch of slot to full (state 1) or low (0) detail; 1 when it did something.
int TextureDynamicallyTexturesDetails(QEL* q, int slot, int state);
// The switch of every dynamic slot the object's faces use; 1 when any changed.
int ObjectDynamicallyTexturesDetails(QEL* q, CObject3D* o, int state);

int script_poll_added_textures_low(Variable* args);
int script_set_added_textures_low(Variable* args);
int script_set_texture_added_textures_low(Variable* args);
int script_get_texture_added_textures_low(Variable* args);
int script_process_added_textures_low(Variable* args);
int script_process_clones_textures_low(Variable* args);
