// The scene-group tabs along the left edge of the 3D view.
#pragma once

void Onglets();
