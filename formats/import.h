// Model import: the parts of the file read last, which the import dialogs
// choose from, and the import of the chosen parts into the scene or the bank.
// No model reader exists in this build: reading a file leaves the list empty
// and says so, and the imports add nothing.
#pragma once

// Path of the model file read last for import.
extern char filename_import[1024];

// Import options, 0 or 1 each: keep the file's texture numbers when textures
// are not imported; load the file's textures; merge the chosen parts into one
// object; make them added objects; when 0, an added object replaces the added
// object of the same base name.
extern int PRESERVE_TEXTURE_INDEX;
extern int IMPORT_TEXTURES;
extern int IMPORT_MERGEALL;
extern int IMPORT_TO_ADDED;
extern unsigned char TRANSLATE_OBJ;

enum { IMPORT_PARTS_MAX = 65536, IMPORT_PART_NAME = 64 };

// The import list: number of parts, a part's name ("" outside the list), and
// the choice of a part (1 chosen, 0 not; out of range: nothing).
int getNumberSub();
const char* getSubStringAt(int index);
void selectSub(int index, int flag);
// 1 when part index is chosen, 0 otherwise.
int isSubSelected(int index);
// For the readers: the list emptied, a part appended unchosen (its name cut to
// 63 bytes; false when the list is full).
void ClearImportList();
bool AddImportPart(const char* name);

// Reads a model file into the import list, replacing the earlier list: 1 when
// read. Here the list is emptied, "Import is not available in this build." is
// shown and 0 returned.
int PreLoadImport(const char* path);
// Imports the chosen parts of the file read last into the scene, or into the
// current bank: 1 when imported. Here nothing is added, the same message is
// shown and 0 returned.
int ImportSubClassFile(const char* path);
int ImportBankSubClassFile(const char* path);

// Calls of the three since the start (what the dialogs asked for).
extern int PreLoadImportCalls, ImportSubClassFileCalls, ImportBankSubClassFileCalls;
