// The physics settings each scene tab keeps: the level of detail of new
// environments, the fixed body mass, the impact thresholds, the deformables'
// link settings and the solver's iterations.
#pragma once

long PhysicsTabBytes();
void SavePhysicsTab(void* block);
// flag 0: the start values.
void LoadPhysicsTab(const void* block, int flag);
