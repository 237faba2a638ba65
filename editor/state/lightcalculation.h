// The scene calculation that the calculation window's Proceed runs: light
// shadow trees, light maps of the world objects and their vertex buffers. The
// light-map baker is not part of the editor yet: without a calculation
// installed, InitThreadProcessing shows the nothing-to-do message.
#pragma once

// 1 asks the running calculation to stop at its next check.
extern int EXITTH;

// A calculation run by InitThreadProcessing in place of the baker's (tests),
// reporting through the calculation window's bars and polling EXITTH; null:
// none.
typedef void (*SceneCalculationFunction)();
extern SceneCalculationFunction SceneCalculationHook;

// Runs the calculation on the calling thread: EXITTH 0 and
// processing_world_illumination 1 while it runs, -1 once it ended; without
// one installed, the nothing-to-do message and processing_world_illumination
// -1.
void InitThreadProcessing();
