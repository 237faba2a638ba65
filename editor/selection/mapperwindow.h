// The mapping edition's window over the 3D view: the texture under the edited
// mapping, its grid, the tagged vertices with their box and handles, the
// previews of a scale or turn drag, the status line and the 15-button toolbar;
// its title-bar drag and its close box.
#pragma once

// 1 once LoadGfxMapperMania made the toolbar icons.
extern int loadgfxmappermania_tag;

// Draws the window and handles its title bar, close box and toolbar; nothing
// without a current object.
void Window_MapperMania();
// True while the mode is open and the mouse lies strictly inside the mapping
// area (the view's Window_MapperMania_IN answers through its slot).
bool MapperManiaWindowIn();
// Installs MapperManiaWindowIn into the view's slot.
void InstallMapperWindowHooks();
// The toolbar icons into their texture slots from the built-in "Graphics"
// files, once for the life of the program.
void LoadGfxMapperMania();

// Toolbar button n of the row whose origin is (x, y): 25 x 22 pixels at a
// 1080-pixel screen height, 25 apart. TB_Button draws the icon of texture slot
// `slot`, TB_ButtonText the centred text; both draw the highlight while the
// mouse is strictly inside and are true when it is, the zone under the mouse
// is the view and the left button is down. TB_ButtonSelect is the hit test
// alone, without the zone.
bool TB_Button(float x, float y, int slot, int n);
bool TB_ButtonText(float x, float y, const char* text, int n);
bool TB_ButtonSelect(float x, float y, int n);

// A dashed line clipped to the viewport: dashes and gaps of about 12 pixels;
// nothing when the clipped part is shorter than 12 pixels.
void DrawLinePointilles(float x0, float y0, float x1, float y1, float r, float g, float b);
// A red octagon of the given radius around (x, y).
void drawredcircle(float x, float y, float radius);

// The status line for the mouse over texture slot `texture`:
// "(u,v) (tx,ty) [RRGGBBAA] suffix" into out (cut to size); false, out empty,
// when the mouse is outside the mapping area, the slot is not a scene slot or
// holds no pixels.
bool MapperWindowStatus(int texture, char* out, int size);
