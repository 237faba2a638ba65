// The edit-log lines of a finished selection: the current object's vertex or
// face selection as keyword lines of element indices, and the one-line forms
// that the picking and selection handlers append, all replayable as commands.
#pragma once

class CObject3D;

enum {
  SELECT_LINE_MAX = 8191,  // characters of one selection line, its keyword included
};

// Appends the current object's selection of the kind as lines that each start
// with the keyword followed by " %d" per element in increasing index order:
// kind 0 the vertices whose tag is set, 1 the faces whose tag2 (the editor's
// face selection) is set, 2 the faces whose tag is set. A line that would pass
// SELECT_LINE_MAX characters is ended and the next starts with the keyword
// again; with no element counted the one line is the keyword alone. The
// current object is Added[Focus] when TOGGLE_ADDED is 1, else World[Focus];
// nothing is written when it does not exist, for another kind, a null keyword,
// or a keyword too long to hold one index.
void SaveCommandSelect(int kind, const char* keyword);

// "TAGS RESET": the face selection starts empty.
void SaveCommandTagsReset();
// "TAG %d" when the click selected the face, "UNTAG %d" when it cleared it;
// nothing for a negative face.
void SaveCommandFace(int face, bool selected);
// "TAGCLOSE %d": the element connected to the face; nothing for a negative face.
void SaveCommandTagClose(int face);
// "SELECTLIGHT %d" when light differs from the light selected before (previous);
// true when the line was written.
bool SaveCommandSelectLight(int previous, int light);
// "SELECTED %d" when the current object changed from previous to current; true
// when the line was written.
bool SaveCommandSelected(int previous, int current);

// The selections as "TAGS RESET" replays them, but for `current`'s faces:
// every other object's face selection (`tag2`) and every object's vertex tags
// cleared. The faces' work marks (`tag`) stay.
void ClearTagsAsReset(CObject3D* current);
// ClearTagsAsReset, then "TAGS RESET" and the "TAG" lines of `current`'s
// selected faces: the face selection recorded so that its replay gives the
// same scene.
void RecordFaceSelection(CObject3D* current);
