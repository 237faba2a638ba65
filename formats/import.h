// Model import, first half: a model file chosen by its extension is read into
// the interchange model Import (MD2 and MD3 into MD2_OBJECT) and its parts are
// listed for the import dialogs, which mark the chosen ones.
#pragma once

#include <stddef.h>  // Required for: size_t

class BASIC3D;
class CObject3D;
struct dirent;

// Path of the model file read last for import.
extern char filename_import[1024];

// Import options, 0 or 1 each: keep the file's texture numbers when textures
// are not imported; load the file's textures; merge the chosen parts into one
// object; make them added objects; when 0, an added object replaces the added
// objects of the same base name; switch to multiple selection first.
extern int PRESERVE_TEXTURE_INDEX;
extern int IMPORT_TEXTURES;
extern int IMPORT_MERGEALL;
extern int IMPORT_TO_ADDED;
extern unsigned char TRANSLATE_OBJ;
extern int TAG_MULTISELECT;

// The model read last and what kind of file it came from: Loaded 1 while
// Import holds a read model; MD2 1 for MD2 and MD3 (the list then holds frame
// names); f3DS 1 for 3DS, 2 for a voxel volume; XML 1 for an XML mesh or
// COLLADA file, 2 for an OGRE binary mesh.
extern BASIC3D Import;
extern unsigned char Loaded;
extern int MD2;
extern int f3DS;
extern int XML;
extern CObject3D* MD2_OBJECT;

enum { IMPORT_PARTS_MAX = 65536, IMPORT_PART_NAME = 64 };

// Reads the file into Import (or MD2_OBJECT) and lists its parts: true when the
// list is ready (also empty: an extension that nothing reads), false after an
// error message, with the list and Import empty. Import is emptied first.
bool PreLoadImport(const char* path);
// The bone trees the readers hung on the model's meshes, which the model does
// not own, deleted (a tree shared by several meshes once) and unlinked. Whoever
// empties a read model calls it first, after taking the trees it keeps.
void ReleaseImportTrees(BASIC3D* model);

// The import list: emptied; its length; a part chosen (1) or not (0), indices
// outside the list ignored; the number of chosen parts; the first chosen part
// after `after` (-1: from the start), -1 when none; a part's text, "" outside
// the list; a part appended unchosen (its text cut to 63 bytes), the new
// length, or -1 with a log line when the list is full.
void initLisBox();
int getNumberSub();
void selectSub(int index, int value);
int getNumberSubSelected();
int getIndexSubSelected(int after);
const char* getSubStringAt(int index);
int listbox_addstring(const char* text);

// The model forms the dispatcher reads, as the import dialogs show them.
extern const char* const kImportForms;

// "Error: File invalid." and "Error: File is in wrong format." in the
// information window.
void DialogError();
void DialogErrorFormat();
// Where those two texts go; unset, they are logged.
typedef void (*ImportErrorFunction)(const char* text);
extern ImportErrorFunction ImportErrorHook;

// 1 when the file opens for reading, 0 otherwise.
int fexistcase(const char* path);
// Letters a to z of text upper-cased in place; its length.
long UPCASEFEX(char* text);
// 1 when the entry names a folder, 0 when not, -1 when its status is unknown.
int isDirCase(const struct dirent* entry);

// The readers the dispatcher does not hold itself register here by extension
// (upper case, no dot, not one of the built-in readers'): `read` fills the
// model and returns the reader's status; the kind says how the status is read.
// A registered extension replaces the answer "Error: File is in wrong format."
// that GLTF, BLEND, FBX, PCB, XML, DAE, MESH and PLY give without a reader.
// A null `read` removes the extension. xmlKind is what XML becomes while the
// file is read (0, 1 XML mesh or COLLADA, 2 OGRE mesh). False when the name is
// refused or the table is full.
enum ModelReaderKind {
  MODEL_READER_PLAIN,         // status ignored
  MODEL_READER_WRONG_FORMAT,  // a status whose low byte is not 0: "Error: File is in wrong format."
  MODEL_READER_INVALID,       // a status whose low byte is not 0: "Error: File invalid."
  MODEL_READER_FBX,           // 1 to 3: the FBX notices, the import goes on; 4: none; above 4: "Error: File invalid."
};
typedef int (*ModelReaderFunction)(const char* path, BASIC3D* model);
bool RegisterModelReader(const char* extension, ModelReaderFunction read, ModelReaderKind kind, int xmlKind);
// Registers this library's own readers of those extensions; the first
// PreLoadImport calls it.
void RegisterFormatReaders();

// The voxel volume reader ("ERL"): the object read (owned by the caller) and
// the file's resolution, or null. Unset, such files are refused as invalid.
typedef CObject3D* (*VolumeReaderFunction)(const char* path, int* resolution);
extern VolumeReaderFunction VolumeReaderHook;
