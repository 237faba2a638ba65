// The placing tools the view's placing pass runs under the mouse: the segment
// of copies, the object on a face, the replicate, impostor and quad-impostor
// tools, and the posing of an added object.
#pragma once

// Each is one frame of its tool: the keys, the preview under the mouse, and on
// a click (or, for the patch decal, while the button is held) the tool's work
// with its undo record.
void AddSegment();
void AddPetOnFace();
void DrawSillyReplicate();
void DrawImpostor();
void DrawImpostorQuad();
void PoseAddedDraw();
