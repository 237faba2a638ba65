// Joints read from link texts: lines of an added object's property text (or
// of a script's text) that fix its prop to the world or join it to another
// object's prop at a point, about an axis or by a spring; and the tag objects
// found by their text.
#pragma once

class QEL;
struct Variable;

extern int SKELET_LINK_DEFORM;  // 0: setLinksAdded flags the owner's chain as a skeleton

// Reads text line by line for owner add's joints in environment env: 0 when
// read to its end; 0 or -1 when a line stops it (the refusal under
// "ProcessLinksInScript"). kind 0 links, 1 hinges, 2 springs of stiffness K.
int process_links_in_script(int env, int add, const char* text, float friction, int kind, float K);

int script_process_links_activate_skelet(Variable* args);
int script_process_links_in_script(Variable* args);
int script_process_links_in_script_ball(Variable* args);
int script_process_links_in_script_spring(Variable* args);
int script_process_links_in_script_f(Variable* args);
int script_process_links_in_string(Variable* args);
int script_test_tag_number(Variable* args);
