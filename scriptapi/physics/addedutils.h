// Added-object utilities of physics scripts: copies of added objects and
// impostors drawing another object's mesh appended to the acting scene, an
// object's local bounds, its physics shape kind, and every environment number
// cleared.
#pragma once

struct Variable;
class QEL;

// The boxes and light data of added objects k onward, computed under q's own
// lights when q is not the editor's scene.
void ScriptAddedBoxes(QEL* q, int k);

int script_duplicate_added_to_scene(Variable* args);
int script_add_impostor_added(Variable* args);
int script_get_added_bounds(Variable* args);
int script_set_added_prop(Variable* args);
int script_reset_tags(Variable* args);
