// Model export: the scene or its selected object written in the chosen export
// format (export_file_format), either by a text export, by the writer of a
// single object or of the whole scene, by the ray tracer, or by a model writer
// given the interchange model `Export` rebuilt from the scene's objects.
#pragma once

#include "formats/basic3d.h"

class QEL;
class CObject3D;
class CTree;

enum { EXPORT_FORMATS = 34 };

// The interchange model rebuilt from the scene for each model export. Its
// meshes are released after the writer ran; the texture and material entries
// stay until the next export (and the meshes too after a ray-traced format or
// the movie format 17, which stop before writing).
extern BASIC3D Export;

// The model writers by format number. At start: 0 (.3d), 1 (ASC), 2 (3DS),
// 3 (PCB), 4 (the scene's voxel volume), 16 (.x), 22 (XML mesh), 23 (OGRE mesh)
// and 24 (the scene's C header, which reads the scene itself). A writer that
// lands later fills its slot (5 TRI, 6 SWF); an empty slot of those formats
// shows the not-available message.
// Formats 7 and 18 build the model and write nothing.
typedef void (*ExportModelWriter)(const char* path, BASIC3D* model);
extern ExportModelWriter ExportModelWriters[EXPORT_FORMATS];

// The writers of one object or of the whole scene, glTF and PLY set at start
// (the PLY points of format 33 say they are not available) and FBX unset until
// it lands: glTF (28) of an object with its bone tree or null, FBX (29) of the
// scene, PLY (32, 33) of an object (mode 1 mesh turned over when its status is
// not 0, -1 mesh as stored, 0 points only).
typedef void (*ExportGLTFFunction)(const char* path, CObject3D* object, CTree* tree);
typedef void (*ExportFBXFunction)(const char* path, QEL* scene);
typedef void (*ExportPLYFunction)(const char* path, CObject3D* object, int mode);
extern ExportGLTFFunction SaveGLTFHook;
extern ExportFBXFunction ExportFBXHook;
extern ExportPLYFunction ExportPLYHook;

// The ray tracer's still images (formats 10 to 14, 20 and 21), unset until it
// lands: the image of that format into path.
typedef void (*RayTraceImageFunction)(int format, const char* path);
extern RayTraceImageFunction RayTraceImageHook;

// Exports to name in export_file_format: the format's extension is added
// unless the name already ends in it (in any case), a name without a folder
// goes into current_path, and the path becomes the window's title.
void doExportFile(const char* name);
// The ray-traced image of the current format, to path; processing_world_illumination
// is 666 while it runs.
void ProcessRendering(const char* path);
