// Brush sculpting of one added object of the acting scene: each application
// pushes the vertices near a point outward along their normals, strongest at
// the centre, and splits the faces the push stretched. The brush object is
// checked against the table at every use.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

struct Variable;

extern int BRUSH_OBJECT_IN_PROCESS;
extern float ForceBrushMania, ScaleBrushMania, RadiusBrushMania_sc;
extern int SHOW_POINTER_BRUSH;
extern CVector PointerBrushApply2D;
extern int FACEBrushApply2D;

// The brush's start values (the play loop's reset).
void InitBrushManiaScripts();
// One application on added object add at p on face: false when refused.
bool ApplyBrushMania(int add, int face, CVector p);

int script_brush_set(Variable* args);
int script_brush_setforce(Variable* args);
int script_brush_setscale(Variable* args);
float script_brush_force(Variable* args);
float script_brush_scale(Variable* args);
int script_brush_enable_pointer(Variable* args);
int script_brush_mania(Variable* args);
int script_brush_mania_FACE(Variable* args);
int script_brush_mania_2d(Variable* args);
int script_brush_mania_calc_2d(Variable* args);
int script_brush_mania_pi(Variable* args);
int script_brush_mania_get_FACE(Variable* args);

// The scene tabs' part of the brush and of the environment sphere: their
// values saved with a tab and put back (flag 1), or the start values for a
// fresh tab (flag 0).
long BrushTabBytes();
void SaveBrushTab(void* block);
void LoadBrushTab(const void* block, int flag);
