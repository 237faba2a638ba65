// Editor state of the drawn frame that other editor code reads or sets: the
// render target of the view and of the glow passes, the clip planes, the glow
// settings, the camera attachments, the scene module's title strip, the
// right-hand column's slide, the play state kept beside the scene and the
// creation point of new objects.
#pragma once

#include "foundation/list.h"         // Required for: CList
#include "foundation/vector.h"       // Required for: CVector
#include "scriptapi/view.h"          // Required for: the camera attachments
#include "scriptapi/world/camera.h"  // Required for: FRONT, BACK
#include "scriptapi/world/glow.h"    // Required for: the glow settings
#include "scriptapi/world/passes.h"  // Required for: the render target values, RenderingClosed

class CVertexBuffer;

// Render target of the 3D view: 13 the screen, 50044 the mapper's surface.
extern int PRIMARY_RENDER;
// secondary_rendertarget and scale_rendertarget (50039 and 1 while a glow pass
// draws into its surface), RenderingClosed: scriptapi/world/passes.h.
// Running blink clock of the overlays, in [0, 100].
extern float cligno;
// The mouse ray of the frame: the picked point less Camera.
extern CVector mousevector;

// Glow: the factor the upkeep computes (the settings: scriptapi/world/glow.h)
// and the switch of the second scene draw.
extern float GLOW_FACTOR;
extern int CARTOONTAG;

// The right-hand column: its previous forced state and the scroll of its panels.
extern int PREV_FORCE_DRAW_RIGHT_WINDOW;
extern float pos_right_window;

// The brush as the last frame saw it, and its length table (malloc, null none).
extern int PREV_BRUSH_MANIA;
extern float* LengthBrushMania;

// Scene module frame: 1 while a module's work is under way, the title strip's
// rise (0 to 1), its colour and the module's name.
extern int execute_module_tag;
extern float present;
extern float color_window[3];
extern char module_name[256];

// Countdown of the transform hint; runs down while 0 or more.
extern float counter_scale_translation_rotation;
// 1 while face selection keeps to continuous faces.
extern int SELECTCONTINUOUSFACES;
// Cleared every frame.
extern int TAG_RESIZE_TARGET;

// The animated light angle.
extern float angle_light;

// The bank slot the last create-from-bank key used, -1 none.
extern int BANK_OBJ_NUMBER;
// The first object a paste placed, -1 until then.
extern int selectedwo;
// Name of new primitives and bank copies.
extern char ObjectBaseName[128];
// The creation point of new objects.
extern CVector LOCAL_CREATE_OBJECT;
// The shaping path: its points in order; segment i joins points i and i + 1.
extern CList<CVector> SHAPING;

// Per added object: the object driving it during play (-666: none, the key
// frames move it).
enum { ADDED_DRIVERS = 8192 };
extern int AddedDriver[ADDED_DRIVERS];
// Set to 15 by the frame after play moved the objects, 0 at the stop.
extern int ScenePlayMarker;
// (view width / render width, view height / render height, TIME_WATER) for the effects.
extern CVector SceneScreenRatio;

// Edges of the faces the mapping selection shows; null when none.
extern CVertexBuffer* vertexbuffer_edges_mapping_select;
