// Editor globals of the script, scene-wide and export commands.
#include "editor/state/extra_scripts.h"

char* Text_script = nullptr;
int FULLBOOL_MANIA = 0;
char** array_mesh_scripts = nullptr;
int n_array_mesh_scripts = 0;
