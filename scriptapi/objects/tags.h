// Tags, names and visibility queries for scripts: integer tags on world and
// added objects (by index, name, proximity or view), look-ups by name that go
// on from the last match, the shown and animated flags, and the clipping value
// of the scene's view tests.
#pragma once

struct CVector;
struct Variable;

// The last matches of the name look-ups (-1 at start), kept with each scene tab.
extern int TAGWOBYNAME, TAGADDBYNAME;
// The formatted refusal texts (at most 1023 characters).
extern char grr[1024];

// The distance of the scripts' object queries: s x r, with s the squared
// distance and r the processor's estimate of 1 / sqrt(s) refined by one Newton
// step; 0 below the smallest normal float.
float ScriptDistance(const CVector& a, const CVector& b);

long TagsTabBytes();
void SaveTagsTab(void* block);
void LoadTagsTab(const void* block, int flag);

int script_world_set(Variable* args);
int script_added_set(Variable* args);
int script_gettag_world(Variable* args);
int script_gettag_added(Variable* args);
int script_tag_world_closer(Variable* args);
int script_tag_added_closer(Variable* args);
int script_tag_world_visible(Variable* args);
int script_tag_added_visible(Variable* args);
int script_tag_world_nonvisible(Variable* args);
int script_tag_added_nonvisible(Variable* args);
int script_tag_world_name(Variable* args);
int script_tag_added_name(Variable* args);
int script_is_visible_world(Variable* args);
int script_is_visible_added(Variable* args);
int script_is_animated_world(Variable* args);
int script_is_animated_added(Variable* args);
int script_set_clipping(Variable* args);
int script_snd_scene_clipping(Variable* args);
int script_getwo_by_name(Variable* args);
int script_getwoadded_by_name(Variable* args);
int script_getwo_by_name_next(Variable* args);
int script_getwoadded_by_name_next(Variable* args);
int script_check_wo_name(Variable* args);
int script_check_woadded_name(Variable* args);
int script_check_match_wo_name(Variable* args);
int script_check_match_woadded_name(Variable* args);
int script_get_wo_name(Variable* args);
int script_get_woadded_name(Variable* args);
