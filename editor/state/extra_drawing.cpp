// Editor state of the drawn frame, at program load.
#include "editor/state/extra_drawing.h"

int PRIMARY_RENDER = 13;
float cligno = 0;
CVector mousevector = {0, 0, 0};
CList<CVector> SHAPING;

float GLOW_FACTOR = 0;
int CARTOONTAG = 1;

int PREV_FORCE_DRAW_RIGHT_WINDOW = 0;
float pos_right_window = 20.0f;

int PREV_BRUSH_MANIA = -1;
float* LengthBrushMania = nullptr;

int execute_module_tag = 0;
float present = 0;
float color_window[3] = {0.2f, 0.2f, 0.2f};
char module_name[256] = "";

float counter_scale_translation_rotation = -1;
int SELECTCONTINUOUSFACES = 0;
int TAG_RESIZE_TARGET = 0;

float angle_light = 0;

int BANK_OBJ_NUMBER = -1;
int selectedwo = -1;
char ObjectBaseName[128] = "OBJ";
CVector LOCAL_CREATE_OBJECT = {0, 0, 0};

int AddedDriver[ADDED_DRIVERS];
// No added object is driven at program load.
static const bool driversCleared = [] {
  for (int& d : AddedDriver) d = -666;
  return true;
}();
int ScenePlayMarker = 0;
CVector SceneScreenRatio = {1, 1, 0};

CVertexBuffer* vertexbuffer_edges_mapping_select = nullptr;
