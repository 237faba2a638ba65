// The mapping edition's window over the 3D view.
#pragma once

// Draws the window and handles its title bar, close box and toolbar.
void Window_MapperMania();
// The toolbar icons into their texture slots, once.
void LoadGfxMapperMania();
