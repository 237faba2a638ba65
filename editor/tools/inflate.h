// The inflate tool: posing sub-mode 5 pushes the surface out or in around the
// mouse.
#pragma once

// Draws the brush sphere under the mouse and inflates while the button is held.
void DrawInflate();
