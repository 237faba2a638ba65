// The bank and replicate overlays: the four object banks or the four replicate
// objects as thumbnails on a dark panel in the middle of the 3D view, with a
// "Clean" button that deletes them.
#pragma once

class CVertexBuffer;

extern CVertexBuffer* vbsshow[4];  // previews of the open overlay's objects, null when not built
extern int wait_draw_rep_bank;     // frames left during which the overlay ignores presses

// Each draws one frame of its overlay; true when it closes. The bank overlay
// goes first: while it is requested the replicate overlay waits (false).
bool ViewReplicatesAdded();
bool ViewBankObjects();
