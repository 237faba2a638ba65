// The editor's 3D view drawing: the scene as the view shows it, the objects it
// hides, the background, the camera step and the mapping preview's buffers.
#pragma once

class CObject3D;
class QEL;

// Draws the edited scene with the current target, viewport, projection and
// view matrix: the grid, then every world and added object that the view
// shows, each with its vertex buffer under its placement and the buffer's own
// effect. The frame passes true; the glow pass its glow switch.
void UpdateFrame(bool main);

// Whether the world (added) object is hidden from the editor's drawing.
bool DontDraw(CObject3D* obj);
bool DontDrawAdd(CObject3D* obj);

// Whether the scene's current group mask shows objects of group `group`
// (groups 0 to 3; any other group, or a current tab out of range, is shown).
bool GroupShown(const QEL& scene, int group);

// The view's background image as a screen quad.
void DrawBack();

// One camera step: the view matrix MVIEW from Camera, Target and the up vector,
// loaded into the rendering interface.
void Process();

// Releases the vertex buffers of the oriented-box mapping preview.
void ClearMappingPOB();
