// The interface's own textures in their fixed slots: white (2010), the light
// panel grey (2011 and 2040) and the panel background (2012: "panels.png" of the
// data folder, else one plain colour), which follows the window frame's colour
// in dark mode.
#pragma once

enum { SLOT_UI_WHITE = 2010, SLOT_UI_LIGHT = 2011, SLOT_UI_PANELS = 2012, SLOT_UI_PANEL_FRAMES = 2040 };

// The frame colour last turned into slot 2012; -1 each at start, so the first
// dark-mode frame always rebuilds it.
extern float prev_windowframe_r, prev_windowframe_g, prev_windowframe_b;

// Slot 2040, freed first when it holds a texture.
void AddTexturePanels();
// Every interface texture, the strip's textures and the fonts; a non-zero flag
// also resets the icons of the right-hand panels.
void InitRenderUserOptions(int flag);
// Each frame: in dark mode, a frame colour that changed since the last call
// becomes slot 2012 (16 x 16).
void ReloadTextureColorRightMenus();
