// The script API's world, rendering and effects: morph frames of added
// objects, the particle engine and the quick recompilation of an effect file.
#pragma once

// Sets added object `added` to the blend at t between its morph frames a and
// b. Morph frames are not played in this build: nothing changes.
void DoMorphAdded(int added, int a, int b, float t);

// Sets up the particle engine's effects / frees its vertex buffers. There is no
// particle engine in this build: both do nothing.
void setParticulesEngine();
void killParticulesEngine();

// Compiles an effect file into the scene's effect slot: 1 when the slot holds
// the new effect. Not in this build: 0, so the caller keeps the old effect.
int ShaderQuickCompile(int slot, const char* path);
