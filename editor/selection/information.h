// The information text of the selected object that the attribute dialogs show,
// its size texts, and the small edits of its name, environment mapping and
// attribute number.
#pragma once

class CObject3D;

enum { ATTR_STRING_SIZE = 4096, MEM_TEXT_SIZE = 128 };

// The dialogs' text, filled by GetSelectedObjectInfos.
extern char AttrString[ATTR_STRING_SIZE];
// Size texts of the last call: vertex buffer, textures, bump maps.
extern char ss_mem_VB[MEM_TEXT_SIZE];
extern char ss_mem_TEX[MEM_TEXT_SIZE];
extern char ss_mem_BUMP[MEM_TEXT_SIZE];

// The text of the current object (world or added by TOGGLE_ADDED) into text,
// its name into name, each cut to its size; an empty text and "(null)" without
// an object.
void SetTextForSelectedWorldObject(char* text, int textSize, char* name, int nameSize);
// AttrString filled for the current object (the dialogs' hook).
const char* GetSelectedObjectInfos();

// The byte count as "%do", "%3.3fKo", "%3.3fMo" or "%3.3fGo" into buffer
// (MEM_TEXT_SIZE bytes); the snprintf result.
int printMOKOGO(char* buffer, int n);
// Vertex-buffer bytes (32 per vertex, 12 per face), the textures and the bump
// maps the faces use (slots 0 to 447), as size texts in the buffers above.
char* sizeVBKO(CObject3D* o);
char* sizeVBTEX(CObject3D* o);
char* sizeVBBUMP(CObject3D* o);
// Bytes of a 32-bit texture with its mip chain; 0 under 2 pixels either way.
int sizetex(int w, int h);

// The current object's name, cut to the name field.
void ModifySelectedWOName(const char* name);
// The current object's environment mapping (rebuilt); logs "ENV %d" in every case.
void ModifySelectedWOEnv(bool on);
// The current object's attribute (no rebuild); logs "ATTR %d" in every case.
void ModifySelectedWOAttributes(int value);
