// Scene files (.qel) read as models: every world and added object of the scene
// becomes a named mesh, bone trees move with their objects, and the scene's
// textures are listed by slot number.
#pragma once

#include <stddef.h>

class BASIC3D;
class QEL;

// The scene of the last scene import, kept for the step that takes texture
// pixels from it by slot number; a new import frees it. Null at start.
extern QEL* TemporaryQELImport;

// Loads the scene file named by path into a new temporary scene and hands its
// objects to the model. False, with "Error: File invalid." shown and no mesh
// added, when the scene reader refuses the file.
bool QEL_Load(char* path, BASIC3D* model);
// The same from size bytes of memory (the scene reader's in-memory image).
bool QEL_LoadMemory(const void* data, size_t size, BASIC3D* model);
// Hands the objects, trees and texture slots of a loaded scene to the model.
void QEL_ToModel(QEL* scene, BASIC3D* model);
// Frees the temporary scene, if any.
void QEL_FreeTemporary();
// The mesh name of an object: fmt filled with the object's name and number,
// then kept to ASCII letters, digits, '-' and '_' of its first 64 characters.
void QEL_MeshName(char* out, size_t outSize, const char* fmt, const char* name, int number);
