// The mode and tool globals of the toolbar's middle and right ends at program load.
#include "editor/state/extra_modes.h"

int TOGGLE_SELECTPATHS_OBJECT = -1;
int FILTER_CULLING = 0;
int TMP_SELECTED_VERTICES_TO_CREATE_FACE = 0;
int SELECT_OBJECT = 0;

int NT_NUM_BUMPMAP = -1;
CList<int> ListUpdateTextures;
float SPRAY_POS[2] = {0, 0};
float SPRAY_POSGRADIANTX = 0;

int POZADDED_SINGLE_START = -666;
float ANGLE_IMPOSTORS_PATCH = 0, ANGLE_IMPOSTORS_PATCH2 = 0, RADIUS_IMPOSTORS_PATCH = 1.0f;
CObject3D* SPOUZE_OBJECT_REWORKED = nullptr;
CVertexBuffer* vb_poseadded = nullptr;
CObject3D* replicate_used = nullptr;
int NFACESREP = -1, NTREP = -1;

float RADIUS_IMPOSTORS_PATCHSILLY = 1.0f, INC_RADIUS_IMPOSTORS_PATCHSILLY = 0.01f;
int COUNT_RADIUS_IMPOSTORS_PATCHSILLY = 0;
float DECALAGE_IMPOSTORS_PATCHSILLY_X = 0, DECALAGE_IMPOSTORS_PATCHSILLY_Z = 0;
int LOCK_POINTER_PATCHSILLY = 0;
int SPOUZE_SELECTED = -1, SPOUZE_OBJECT_REWORKED_nv = 0, SPOUZE_OBJECT_REWORKED_nf = 0;

int ROTATION_POZADDED = 0;

int count_undo_brushmania = 1;
CObject3D* SCULPT_OBJECT = nullptr;
int SCULPT_OBJECT_WO = -1;
