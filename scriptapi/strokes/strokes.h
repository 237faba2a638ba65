// The stroke built-ins of the scene scripts: thick lines with half-disc caps (one
// radius or a radius per end), textured thick lines and circles, drawn in 2D.
#pragma once

struct Variable;

int script_recg_drawline(Variable* args);
int script_recg_drawline2(Variable* args);
int script_recg_drawlinetex(Variable* args);
int script_recg_drawlinetex2(Variable* args);
int script_recg_drawlinetexR(Variable* args);
int script_recg_drawlinetex2R(Variable* args);
int script_drawcircle(Variable* args);
int script_drawcirclesolid(Variable* args);
