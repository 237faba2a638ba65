// 3D text for scripts: a text extruded with a font of the user data folder's
// Fonts into a buffer that the draw callbacks draw, or into a new added object.
#pragma once

struct Variable;
class CVertexBuffer;

// 1 once a font loaded; the full path of the last font asked for.
extern unsigned char gen3dloaded;
extern char namefontactual[1024];
// The last text gen3DText built (owned), and the font manager's edge buffer of
// that moment (not owned: cleared whenever the manager releases it).
extern CVertexBuffer* VB_3DTEXT;
extern CVertexBuffer* VB_3DTEXTEDGES;

int script_draw_3dtext_setfont(Variable* args);
int script_draw_3dtext(Variable* args);
int script_draw_3dtext_added(Variable* args);
