// What the file, selection and view commands leave for the frame, the view
// and the dialogs: the export format and scene load options, the search text
// of the string dialog, the view's filters and detail overlay, the texture
// selection's table and the background's size.
#pragma once

enum { SEARCH_NAME_SIZE = 1024 };

extern int export_file_format;        // the chosen export format (17: a movie)
extern int add_objects_to_the_scene;  // a scene load merges into the edited scene
extern int dont_load_textures;        // a scene load skips the textures
extern char SELECTBYNAME_search_name[SEARCH_NAME_SIZE];  // the text the string dialog starts with

// Height filter of the view: 0 off; k + 1 hides what lies behind (above) the
// reference object k, ~k (that is -(k + 1)) what lies below it. The reference
// height and the reference object's table (0 world, 1 added) go with it.
extern int TAG_DONTDRAW;
extern float TAG_DONTDRAW_Y;
extern int TAG_DONTDRAW_TYP;

// 1: the super-render view draws its detail overlay.
extern int SHOW_DETAILS;

// 1: the texture selection dialog selects world objects, 0 added objects.
extern int seltex_world;

// Size of the background image last built; 0 asks for a rebuild.
extern int BACKsx, BACKsy;
