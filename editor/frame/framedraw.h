// One drawn editor frame.
#pragma once

// Draws one frame of the editor: upkeep, the 3D view and the interface layers,
// presentation, captures and pacing. Never re-entered.
void Rendu();
