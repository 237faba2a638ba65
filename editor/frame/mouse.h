// Mouse work in the 3D view.
#pragma once

// Left button at the end of the previous call, and 1 in the call that finds it released.
extern int oldMegaBoutonGauche;
extern int actMegaBoutonGauche;

// Once a frame: picking, the orbit camera, dragging and the mouse tools. Its
// result is left in `activated` (this call consumed the mouse).
void onInteractions();
