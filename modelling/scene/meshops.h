// Mesh operations on the objects of the editor's scene: the clearing of an
// object's tags.
#pragma once

// Clears the tags of object n of the active table (the added table while
// TOGGLE_ADDED is set, else the world table): both vertex tags, the face tag
// and the face selection. An index outside the table or an empty slot changes nothing.
void CleanObj(int n);
