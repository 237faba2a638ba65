// Spray painting into the selected object's textures and bump maps.
#pragma once

// One frame of the spray tool.
void Spraymania();
