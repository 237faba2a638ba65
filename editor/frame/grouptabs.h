// The scene-group tabs along the left edge of the 3D view: one tab per object
// group, the current one with the check boxes of its visibility mask.
#pragma once

extern float scrollonglet;  // slide offset of the tabs: minus the tab width hidden, 0 shown

// Sizes of the tabs for the present view, strip and interface scale.
struct OngletsLayout {
  float c;          // size unit
  int T;            // width of the current tab
  int E;            // bottom of the tabs' span (the strip's top when it is shown)
  int S;            // the span's height
  int top[4];       // tab tops, stacked downwards
  int height[4];    // the current tab's height and the others'
  float labelScale;
  bool shortLabels;  // "First" ... in place of "First Group" ...
};
OngletsLayout OngletsMeasure();
// The label of group i (0 to 3) in the long or short form.
const char* OngletLabel(int i, bool shortLabel);

// Draws the tabs and runs their mouse input for one frame; nothing while the
// animation plays.
void Onglets();
