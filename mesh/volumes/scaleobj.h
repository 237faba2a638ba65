// Uniform scaling of a metaball object, which grows or shrinks its ball.
#pragma once

class CObject3D;

// Scales the object's vertices (and its key frames) about its own origin by
// factor, so that its radius scales by it too; the object is marked changed.
// A null object or a factor that is not a finite number changes nothing.
void ScaleObj(CObject3D* obj, float factor);
