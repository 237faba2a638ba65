// XML mesh files: "<XML3D>" text files of meshes made of submeshes (placement,
// faces, vertices, bone assignments), each mesh possibly linking a skeleton file.
#pragma once

#include <stddef.h>

class BASIC3D;
struct BASIC3D_Mesh;

// The identifier form of the last name given to cnvxml.
extern char str_txt_namemeshxml[1024];
// Letters and digits kept, every other character '_'; returns str_txt_namemeshxml.
char* cnvxml(const char* name);

// The whole file in a new malloc buffer and its length; null when it can't be read.
typedef unsigned char* (*XMLMeshReadFile)(const char* path, size_t* size, void* context);

// Appends the file's meshes to the model, keyed 0, 1, ... and named "OBJECT %d";
// a linked skeleton "<name>" is read from "<folder><name>.xml" into the mesh's
// tree (none when that file is missing). Returns 1 when the file holds no
// "<XML3D>" line (nothing read), else 0.
int LOAD_XML(const char* path, BASIC3D* model);
// The same on bytes in memory; the skeleton file is read through readFile (null:
// from disk). folder may be null (the current folder).
int LOAD_XMLMemory(const unsigned char* data, size_t size, const char* folder, BASIC3D* model,
                   XMLMeshReadFile readFile = nullptr, void* context = nullptr);

// Writes every mesh with an object as one submesh of its own "<mesh>" element;
// the written meshes are renamed "object%d" (0, 1, ...). A mesh with a tree gets
// the skeleton file "<folder>object%d.skeleton.xml" beside the file and a link to
// it, and lets go of its tree once the file is written. A file that can't be
// written completely, or whose skeleton can't, is left as it was and the trees
// stay.
void SAVE_XML(const char* path, BASIC3D* model);
