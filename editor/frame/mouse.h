// Mouse work in the 3D view.
#pragma once

// Once a frame: picking, the orbit camera, dragging and the mouse tools.
void onInteractions();
