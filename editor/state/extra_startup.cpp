// The start-up's and the frame step's shared state at program load.
#include "editor/state/extra_startup.h"

int TempNodesCount[TEMP_NODE_OBJECTS];

int TEXMODIFIER_NT = 0;

int TOGGLE_ARTIST_MESH = 0;

float SAVE_ANIM_DIRECTX_RENDERING_INCDT = 0;
float temp_str_tooltip_message_drawed = 0;
int TOGGLE_SHOWTEXTURES_DRAW = 0;

CObject3D* objArrow = nullptr;
CVertexBuffer* vbArrow = nullptr;

char qel_file_directory[VELMORA_PATH_SIZE];
char path_at_launch[VELMORA_PATH_SIZE];
char RepertoireBACKUP[VELMORA_PATH_SIZE];
char RepertoireQELTemporaire[VELMORA_PATH_SIZE];
