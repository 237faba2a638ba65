// The editor's entry points around the scene file: save with the dialog's
// options and a thumbnail, new scene, previews of scene files for the load
// dialog, and pictures of the 3D view.
#pragma once

#include "image/imagedata.h"  // IMAGE_DATAS

class QEL;

enum { PREVIEW_TEXT_SIZE = 16384 };

// The picture ReadPreviewQEL leaves for the load dialog (pixels malloc, owned here).
extern IMAGE_DATAS im_thumb;

// Saves the editor's scene under the name (".qel" added unless the extension is
// QEL or QELVR; a bare name goes to the current folder, or stays relative to the
// working folder while current_path is empty). A failed save is shown through
// POK_INFO with the writer's reason.
void DoSaveQEL(const char* name);
// Called first by DoSaveQEL (null: nothing): brings edits held outside the
// slots' stored copies into them.
typedef void (*BeforeSaveFunction)();
extern BeforeSaveFunction BeforeSaveHook;
// Empties the editor's scene for a new one, keeping what the keep options spare.
void doNewQEL();
// The preview text of a scene file (malloc, PREVIEW_TEXT_SIZE bytes, the caller
// frees it) and its thumbnail in im_thumb: the grey 16 x 16 picture when it has
// none, or when the file cannot be read or is shorter than its header (the text
// then says so).
char* ReadPreviewQEL(const char* path);
// Size of the thumbnail of a view: a quarter of its width, at most 350, and the
// height in proportion (integer arithmetic).
void ThumbnailSize(int viewWidth, int viewHeight, int* width, int* height);
// w x h RGBA pixels (malloc) sampled from a top-row-first RGBA screen image,
// leaving out the file bar at the top and what lies right of the view.
unsigned char* CaptureView(const IMAGE_DATAS* screen, int viewWidth, int barHeight, int w, int h);
// The same from the renderer's screen; the view's width and bar height come from
// the installed hook (none: the whole width, no bar). Null without a screen.
typedef void (*ViewGeometryFunction)(int* viewWidth, int* barHeight);
extern ViewGeometryFunction ViewGeometryHook;
unsigned char* makeRenderingCapture(int w, int h);
// A PNG of the view's capture (malloc) and its size; false when none was made.
bool makeThumbnail(unsigned char** bytes, int* size);
void fnct_progress_saveqel(float fraction);
// Shows "Error saving bone trees, too many sons for nodes." once after a save
// that left a tree out, and clears the scene's flag (the editor frame calls it).
void ShowTreeSaveError(QEL* scene);
