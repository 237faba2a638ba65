// Objects copied between the acting scene and the editor's scene: uploads of
// added objects into the editor's tables, downloads of the editor's objects
// into the acting scene, replacements of the editor's objects, and the texture
// window's slot.
#pragma once

struct Variable;

int script_uploadadded(Variable* args);
int script_uploadadded2(Variable* args);
int script_replaceadded(Variable* args);
int script_replaceadded2(Variable* args);
int script_downloadadded(Variable* args);
int script_downloadadded2(Variable* args);
int script_downloadworld(Variable* args);
int script_downloadworld2(Variable* args);
int script_gettextureindex(Variable* args);
