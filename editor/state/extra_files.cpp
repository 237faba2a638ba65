// The export and load options, search text, view filters, detail overlay,
// texture selection table and background size at program load.
#include "editor/state/extra_files.h"

int export_file_format = 0;
int add_objects_to_the_scene = 0;
int dont_load_textures = 0;
char SELECTBYNAME_search_name[SEARCH_NAME_SIZE];

int TAG_DONTDRAW = 0;
float TAG_DONTDRAW_Y = 0.0f;
int TAG_DONTDRAW_TYP = 0;
int SHOW_DETAILS = 0;
int seltex_world = 1;
int BACKsx = 0, BACKsy = 0;
