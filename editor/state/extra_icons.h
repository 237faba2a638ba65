// Slots through which the view's placing pass reaches the placing tools, which
// live above the view. The program's entry installs the tools; an unset slot
// draws and applies nothing.
#pragma once

// Draws the tool's preview under the mouse and applies the tool on a click.
typedef void (*PlacingToolFunction)();
extern PlacingToolFunction AddSegmentHook;          // copies of the current added object along a segment
extern PlacingToolFunction AddPetOnFaceHook;        // an object on the face under the mouse
extern PlacingToolFunction DrawSillyReplicateHook;  // the replicate tool
extern PlacingToolFunction DrawImpostorHook;        // the impostor tool
extern PlacingToolFunction DrawImpostorQuadHook;    // the quad-impostor tool
extern PlacingToolFunction DrawInflateHook;         // the inflate tool
extern PlacingToolFunction PoseAddedDrawHook;       // an added object posed on a surface
