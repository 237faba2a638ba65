// The scene's side of the navigation meshes: a finished mesh joins the global
// scene's added objects.
#pragma once

class CObject3D;

// Appends result to the added objects of the global scene, named "NAVADD<index>"
// when it stands for added object index (added non-zero), else "NAV<index>",
// with status 2, secondary status 10, the current scene tab as its layer and
// the modified flag set. False, with nothing changed, for a null result or a
// full table (the caller keeps the result).
bool AppendNavMesh(CObject3D* result, int index, int added);

// Installs the scene's hooks into the libraries below it; run at start-up.
void SceneInstallHooks();
