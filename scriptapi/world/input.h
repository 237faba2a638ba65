// The mouse, the keyboard and the game pads for scene scripts: the shell's
// input snapshot read (never waited for), silent while a background tab runs
// (the renderer's output flag clear) or the in-view editor is open, and the key
// presses some readers consume.
#pragma once

struct Variable;

// Mouse editing in the 3D view (1 at start; scripts may switch it off).
extern int TOGGLE_ONINTERAC;
// The accented characters of a text field (ISO-8859-1) and the codes that
// stand for them.
extern const unsigned char accentout[18];
extern const unsigned char accentin[18];

int script_bouton(Variable* args);
int script_bouton_double(Variable* args);
int script_wheel(Variable* args);
int script_bouton_void(Variable* args);
int script_mouse_cursor(Variable* args);
int script_key_number(Variable* args);
int script_key_alpha(Variable* args);
int script_keydown(Variable* args);
int script_keyboardok(Variable* args);
int script_iskeyboardedit(Variable* args);
int script_key_get(Variable* args);
int script_key_set(Variable* args);
int script_direct_key(Variable* args);
int script_keyboardreset(Variable* args);
int script_key_dir(Variable* args);
int script_unkey_dir(Variable* args);
int script_key_game_hard(Variable* args);
int script_gamepad_button(Variable* args);
int script_toggle_interaction(Variable* args);
