// The placing tools the view's placing pass runs under the mouse: the segment
// of copies, the object on a face, the replicate, impostor and quad-impostor
// tools, and the posing of an added object.
#pragma once

// Each draws its tool's preview under the mouse and applies the tool on a
// click. None is built yet: they draw nothing and apply nothing.
void AddSegment();
void AddPetOnFace();
void DrawSillyReplicate();
void DrawImpostor();
void DrawImpostorQuad();
void PoseAddedDraw();
