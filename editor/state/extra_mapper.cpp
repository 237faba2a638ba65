// The painting adjusters' and the sculpting brush's settings.
#include "editor/state/extra_mapper.h"

float SPRAY_acc = -1.0f;

float FORCE_BRUSH = 0.02f;
float SCALE_BRUSH = 0.4f;
float angle_brush_slide = 0;
float FORCE_SLIDE_BRUSH = 0.05f;
int BRUSH_SYMETRY = 0;
int BRUSH_DEGRADE = 0;
int SLIDE_BRUSH_DEGRADE = 0;
int DEGRADE_BRUSH_COUNT = 100;
int SLIDE_DEGRADE_BRUSH_COUNT = 100;
int TWIST_DEGRADE_BRUSH_COUNT = 100;
int BRUSH_DONT_CREATE_MORE_FACES = 0;
int BRUSH_WITH_JOINED = 0;
int BRUSH_WITHOUT_EDGES = 0;
int BRUSH_WITH_COLLAPSE = 0;
int BRUSH_WITH_AVGNORMALS = 0;
int BRUSH_WITH_BOUNDS = 0;
int BRUSH_WITH_FORMS = 0;
int BRUSH_WITH_REPLICATE = 0;
int BRUSH_WITH_SLIDE = 0;
int BRUSH_WITH_TWIST = 0;
int BRUSH_WITH_THICK = 0;
int BRUSH_UPDATE_OBJ = 1;
float RadiusBrushMania = -1.0f;
CVector ROTATION_BRUSH = {0, 0, 0}, SCALING_BRUSH = {0, 0, 0};
int count_degrade_brushmania = 0;
CVertexBuffer* vb_brush = nullptr;
