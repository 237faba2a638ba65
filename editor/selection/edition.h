// The mouse handlers of the 3D view outside the element selection modes: the
// edit-mode camera drag and texture drop, the play-mode drag, the bone mode and
// the lights.
#pragma once

// Edit mode, each frame: a left drag turns the camera; a texture dragged from
// the strip and released over the view is given to the world-object face under
// the mouse and the faces coplanar with it and connected to it.
void Edition();
// Play mode, each frame: the right button turns the camera.
void Animation();
// Bone mode of a world object with a bone tree: pivot picks and object switch.
void Trees();
// Box selection of lights; true when it took the click.
bool SelectLights();
