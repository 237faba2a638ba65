// Animated MD2 and MD3 objects: their frames.
#pragma once

class CObject3D;

// Sets an MD2 or MD3 object to frame `frame` of its animation. No such
// animation is imported in this build: nothing changes.
void MD2_GetPos(CObject3D* obj, int frame);
