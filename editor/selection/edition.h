// The mouse handlers of the 3D view outside the element selection modes: the
// edit-mode camera drag and texture drop, the play-mode drag, the bone mode and
// the lights.
#pragma once

class CObject3D;

// Edit mode, each frame: a left drag turns the camera; a texture dragged from
// the strip and released over the view is given to the world-object face under
// the mouse and the faces coplanar with it and connected to it.
void Edition();
// Play mode, each frame: the right button turns the camera.
void Animation();
// Bone mode of a world object with a bone tree: a released click picks a bone
// pivot (never in the multiple selection); without a pivot it makes the object
// under the mouse current, or toggles it in the multiple selection, and hands
// the bone key number over between the two objects.
void Trees();
// Light mode: the first light whose unit box lies under the mouse becomes
// SelectedLight ("SELECTLIGHT" logged when it changes; a double click opens its
// dialog); true when one was hit, else SelectedLight is -1.
bool SelectLights();
// Light posing: a light placed on the current object's face under the mouse.
void PoseLights();
// The largest local y of the object's vertices, from -10000 (also the answer
// for a missing object or one without vertices).
float MaxYObj(const CObject3D* obj);
