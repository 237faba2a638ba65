// The editor camera placed from the scene's orbit.
#pragma once

// Camera = the eye's offset from the target, from the view angles and the orbit
// distance (SetFocus then adds the target).
void SetCamera();
