// Editor state of the painting panel's adjusters and of the sculpting brush,
// set by the "Mapper/Painting" panel and read by the painting tool and the brush.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CVertexBuffer;

// How long a painting adjuster has been held, in frame time; the painting tool
// sets it negative when the button is released (-1 at start).
extern float SPRAY_acc;

// The brush: force (-0.2 to 0.2), size as a fraction of the object's radius
// (0.05 to 1), slide angle in degrees and slide force (0 to 0.2).
extern float FORCE_BRUSH;
extern float SCALE_BRUSH;
extern float angle_brush_slide;
extern float FORCE_SLIDE_BRUSH;
// Mirror axis: 0 none, 1 x, 2 y, 3 z.
extern int BRUSH_SYMETRY;
// Fade curves: 0 none, 1 linear, 2 square, 3 square root (slide: 3 inverse).
extern int BRUSH_DEGRADE;
extern int SLIDE_BRUSH_DEGRADE;
// Fade lengths and twist scale, 0 to 1000 (100 at start).
extern int DEGRADE_BRUSH_COUNT;
extern int SLIDE_DEGRADE_BRUSH_COUNT;
extern int TWIST_DEGRADE_BRUSH_COUNT;
// Options, each 0 or 1; at most one of slide, twist and thickness is on.
extern int BRUSH_DONT_CREATE_MORE_FACES;
extern int BRUSH_WITH_JOINED;
extern int BRUSH_WITHOUT_EDGES;
extern int BRUSH_WITH_COLLAPSE;
extern int BRUSH_WITH_AVGNORMALS;
extern int BRUSH_WITH_BOUNDS;
extern int BRUSH_WITH_FORMS;
extern int BRUSH_WITH_REPLICATE;
extern int BRUSH_WITH_SLIDE;
extern int BRUSH_WITH_TWIST;
extern int BRUSH_WITH_THICK;
// 1: an option changed and the brush measures its object again (1 at start).
extern int BRUSH_UPDATE_OBJ;
// Radius of the brushed object (-1 until measured), the rotation (degrees)
// and scaling of the stamped replicate ((0, 0, 0) at start), frames of the
// current stroke, and the preview's buffer (null between frames).
extern float RadiusBrushMania;
extern CVector ROTATION_BRUSH, SCALING_BRUSH;
extern int count_degrade_brushmania;
extern CVertexBuffer* vb_brush;
