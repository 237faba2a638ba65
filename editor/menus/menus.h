// The editor's right-hand panels as the editor reads and writes them, the
// column's metrics, and the scrolling of the texture strip under the view.
#pragma once

class WPanel;
struct WItem;

// Scroll speed of the texture strip (its position is TRENDER_POSX).
extern float TRENDER_VELX;

// Builds the fourteen built-in panels from their row tables, with the panel
// scripts' panels between "Render Parameters / Animations" and "Keyboard
// shortcuts", and copies the current settings into the rows that show them
// (the scene's glow and LEVEL_HIGHLIGHT go to 0). Also clears the bone joint
// tables and binds the interface fonts to Render. A second call builds the
// same panels again in place and loads no script again.
void InitUserOptions();

// The last built-in panel with that title (byte comparison); panels of panel
// scripts are skipped. Null when none, or for a null title.
WPanel* GetPanelByName(const char* title);
// The first row of the panel whose command id is id; null when none.
WItem* GetPanelItem(WPanel* panel, int id);

// Rewrite the panels' texts from the editor's state: nothing to rewrite yet.
void ManagePanelAnim();
void ManagePanelPatch();
void ManagePanelScriptOptions();
void ManagePanel1();
void ManagePanel2();
void ManagePanel3();
void ManagePanel4();
void ManagePanelAttribs();
// Draws and runs the panel column for one frame: the background, the panels
// with the state mask, the click handed to its panel's handler, Tab, the
// right-button drag, the wheel scroll and the text scale by the wheel with
// the left Control key (Super on Linux); then the viewport (0, 0, RENDERX,
// RENDERY), even with the column hidden.
void RenderRightMenus();
// Over the column with the left Command key (left Ctrl on Linux): Down brings
// the next panel under the mouse, Up the previous one to the top, Page Up and
// Page Down go to the column's start and end. The keys are left set.
void ShortCutRightMenus();

// The column's width and title-bar height from the text scale: 290 and 19 at
// scale 1, 600 and 38 at scale 2.
void RESIZERMENU();

// Scrolls the texture strip with the wheel (with inertia) and pages it with
// Left and Right, while the mouse is over the strip left of RENDERX; the
// position never goes above 0. Nothing while the strip is hidden or world
// illumination is being computed.
void ActForTexturesWindow();

// After the animation's frame count n changed: "Key" and "Prev" range to n and
// go to 0, and "Nb" shows n.
void ValidateAnim();
