// The panel column's own state: its scrolling and drag, whether the panels
// take the mouse, and the click of the frame waiting for its handler.
#pragma once

class WPanel;

extern float vel_right_window;  // wheel-scroll speed of the column
extern float acc_right_window;  // frame time gathered for the speed's decay
extern int SCROLL_RIGHT_WINDOW;  // 1 while the right button drags the column
extern int anc_ymouse;           // mouse y of the previous frame
extern int MANAGE_PANELS;        // 1: the panels take mouse input
extern int UP_Y_LIMIT_VIEWPORT;  // height of the bar above the view, where the first panel starts

// The panel clicked in this frame and its code (row id x 256 + button); null
// and -1 when nothing was clicked. Set by the panel walk, cleared by
// ManageRightMenusAction.
extern WPanel* command_panel;
extern int res_command_panel;
