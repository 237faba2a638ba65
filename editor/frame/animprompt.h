// The animation update prompt and replay.
#pragma once

// Runs the scene script's CLOSE then OPEN and restarts the time step.
void Replay();
