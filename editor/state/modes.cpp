// The editor's modes, all off at program load; the start-up and the new-scene
// reset set them again.
#include "editor/state/modes.h"

int SPRAY_MANIA = 0;
int SCULPT_MANIA = 0;
int BRUSH_MANIA = 0;
int MAPPEREDIT_MANIA = 0;
int UNDO_MANIA = 0;

int GEOMETRY_BLENDING = 0;
int GEOMETRY_TAPING = 0;
int BENDTAP = 0;

int TOGGLE_SELECTSHAPE = 0;
int TOGGLE_SELECTPATHS = 0;
int TOGGLE_GREEN = 0;
int TOGGLE_TREEEDIT = 0;
int TOGGLE_AMPOULES = 0;
int TOGGLE_POZADDED = 0;
int TOGGLE_POZGREEN = 0;
int TOGGLE_TEMPNOADDED = 0;

int BIDULE_SELECTED = 0;
int VEGETAL_SELECTED = -1;
int SELECTED_PIVOT = -1;
int SelectedLight = -1;
int SELECT_VERTICES_COUNT_UNLOAD = 0;
int SELECTSHAPE = -1;
int SELECTION = 0;
int SELECTION_QUADSELECT = 0;
int SELECTION_ALPHA_QUADSELECT = -1;
int SELECTVERTEX = 0;
int SELECT_FACES_MAPPING_COO = 0;
CVector NORMALEXTRUDE = {0, 0, 0};
int ACTIVATE_TRANSFORM = 0;
int PROCESS_QUICK_EDIT = 0;
int MOVING_SUBWINDOWS = 0;

float MAPPEREDIT_XY1[2] = {0, 0};
float MAPPEREDIT_XY2[2] = {1, 1};
