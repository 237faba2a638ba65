// The text console of scene scripts: one grid of characters with a foreground
// and a background colour per cell, written like a terminal (cursor, wrap,
// scrolls of the whole grid or of a window), read back, and drawn over the
// view. Cells are written only inside the grid; the cursor moves the same.
#pragma once

struct Variable;
class Program;
class Fonte;

enum { CONSOLE_MAX = 512 };

extern int console_w, console_h;
extern unsigned char console_chars[CONSOLE_MAX * CONSOLE_MAX];
extern unsigned int console_colors[CONSOLE_MAX * CONSOLE_MAX];
extern unsigned int console_backs[CONSOLE_MAX * CONSOLE_MAX];
extern float console_color[4], console_back[4];
extern int console_x, console_y;
extern int interval_x1, interval_x2, interval_y1, interval_y2;
extern float tempo_cursor_console;

// The font the console draws with; unset, the interface font. The editor
// installs the scripts' current font.
extern Fonte* (*ConsoleFontHook)();

// The console as at program start: 100 x 75, zeroed cells and colours.
void ResetConsole();

int script_init_console(Variable* args);
int script_clear_console(Variable* args);
int script_color_console(Variable* args);
int script_bgcolor_console(Variable* args);
int script_alpha_console(Variable* args);
int script_getcolor_console(Variable* args);
int script_locate_console(Variable* args);
int script_location_x_console(Variable* args);
int script_location_y_console(Variable* args);
int script_coord_x_console(Variable* args);
int script_coord_y_console(Variable* args);
int script_win_console(Variable* args);
int script_print_console(Variable* args);
int script_print_console_char(Variable* args);
int script_scroll_console(Variable* args);
int script_scroll_console2(Variable* args);
int script_scroll_consolex(Variable* args);
int script_scroll_consolex2(Variable* args);
int script_charfeed_console(Variable* args);
// The reading built-ins take a variable's name; a missing one: "Error in scan
// format variables." and -1. Texts stop at the variable's capacity.
int script_linefeed_console(Variable* args, Program* program);
int script_gettext_console(Variable* args, Program* program);
int script_gettextspace_console(Variable* args, Program* program);
int script_getspaceleft_console(Variable* args);
int script_getspaceright_console(Variable* args);
// Drawing is refused on a script thread.
int script_draw_console(Variable* args);
int script_draw_console_WH(Variable* args);
