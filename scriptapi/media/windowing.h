// The script windowing built-ins: the toolkit's set-up, colours and skins, the
// frame that draws and runs the scripts' interface, the event bindings of
// dialogs, menu bars, context menus and the toolbar, the dialogs' slots and
// geometry, and the screen queries that size an interface.
#pragma once

#include <stdint.h>  // Required for: int32_t

struct Variable;
class bwDialog;

// Positions and sizes of dialogs and their items are held within +-MEDIA_COORD,
// so that the toolkit's sums of them stay within an int.
enum { MEDIA_COORD = 1 << 20 };
int MediaCoord(long long v);
// Geometry argument i, held within +-MEDIA_COORD.
int ArgCoord(const Variable* args, int i);
// Values of a dialog's creation geometry scaled by s, each truncated and held
// within +-MEDIA_COORD.
int32_t ScaledDesign(int32_t value, float s);
// Scales the dialog's items and size from their creation values by max(scale,
// 0.1) (NaN taken as 0.1); the position stays.
void ScaleDialog(bwDialog* d, float scale);

int script_isretina(Variable* args);
int script_ishighres(Variable* args);
int script_initwindowing(Variable* args);
int script_texwindowing(Variable* args);
int script_texwindowing2(Variable* args);
int script_winquadline(Variable* args);
int script_winquadlineblack(Variable* args);
int script_winquadlinerelief(Variable* args);
int script_wincolor(Variable* args);
int script_killwindowing(Variable* args);
int script_managewindowing(Variable* args);
int script_drawsingledialog(Variable* args);
int script_setevent(Variable* args);
int script_seteventmenu(Variable* args);
int script_seteventmenuctxt(Variable* args);
int script_resetevent(Variable* args);
int script_reseteventmenu(Variable* args);
int script_reseteventmenuctxt(Variable* args);
int script_reseteventtoolbar(Variable* args);
int script_newdialog(Variable* args);
int script_freedialog(Variable* args);
int script_freealldialog(Variable* args);
int script_dialogcenter(Variable* args);
int script_dialogscale(Variable* args);
int script_setdlgxy(Variable* args);
int script_setdlgwh(Variable* args);
int script_getdlgx(Variable* args);
int script_getdlgy(Variable* args);
int script_getdlgw(Variable* args);
int script_getdlgh(Variable* args);
int script_setitemxy(Variable* args);
int script_setitemwh(Variable* args);
int script_getitemx(Variable* args);
int script_getitemy(Variable* args);
int script_getitemw(Variable* args);
int script_getitemh(Variable* args);

// The toolkit's own queries and keyboard switches, with argument records.
int script_contextmenu_drawn(Variable* args);
int script_a_dialog_drawn(Variable* args);
int script_toggle_virtualkeyboard(Variable* args);
int script_virtualkeyboard(Variable* args);

