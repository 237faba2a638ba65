// The editor's right-hand panels as the editor reads and writes them, the
// column's metrics, and the scrolling of the texture strip under the view.
// The panels hold the rows the editor reads; no panel is drawn or clicked yet.
#pragma once

class WPanel;
struct WItem;

// Scroll speed of the texture strip (its position is TRENDER_POSX).
extern float TRENDER_VELX;

// Builds the panels "Options Viewer", "Modes", "Mapper/Painting", "Bones Edit"
// and "Render Parameters / Animations" with the rows the editor reads; a second
// call builds them again in place. A row's number is its command id and its
// place in the panel (blank separators fill the places between); the rows the
// editor finds by kind (18 "MS", 3 "Key", 32 the bone key) carry that number as
// their kind too. Also sets LEVEL_HIGHLIGHT and the scene's glow to 0.
void InitUserOptions();

// The last panel built by InitUserOptions with that title (byte comparison);
// panels of panel scripts are skipped. Null when none, or for a null title.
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
// Draw and run the panel column, and its own keys: nothing yet.
void RenderRightMenus();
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
