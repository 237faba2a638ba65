// The drag rectangle of the path-selection mode: the key points of the
// animation inside it are tagged for the path actions.
#pragma once

struct CVector;

// Draws the rectangle (x0, y0)-(x1, y1) in window pixels and sets the tags of
// the camera, target and selected object's keys 0 to nbFrames: 1 strictly
// inside, 0 otherwise. Keys from ANIM_TAG_KEYS on are neither tagged nor
// written. Nothing while the animation holds no keys.
void SelectVerticesPaths(int x0, int y0, int x1, int y1);

// The current object's key tracks in the table TOGGLE_ADDED names and its tag
// table; all null when the current index names no object of that table.
struct PathKeyTracks {
  CVector* position = nullptr;
  CVector* rotation = nullptr;
  int* tags = nullptr;
};
PathKeyTracks CurrentPathKeyTracks();
