// XML mesh files: "<XML3D>" text files of meshes made of submeshes (placement,
// faces, vertices, bone assignments), each mesh possibly linking a skeleton file.
#pragma once

#include <stddef.h>

class BASIC3D;
class CTree;
struct BASIC3D_Mesh;

// The identifier form of the last name given to cnvxml.
extern char str_txt_namemeshxml[1024];
// Letters and digits kept, every other character '_'; returns str_txt_namemeshxml.
char* cnvxml(const char* name);

// The whole file in a new malloc buffer and its length; null when it can't be read.
typedef unsigned char* (*XMLMeshReadFile)(const char* path, size_t* size, void* context);

// Reads a skeleton file's bytes into a new bone tree (null: none). Until one is
// installed, linked skeletons are not read and the meshes keep no tree.
extern CTree* (*XMLMeshSkeletonReader)(const unsigned char* data, size_t size);
// Writes the mesh's tree as the skeleton file "<folder><name>.skeleton.xml". Until
// one is installed, SAVE_XML writes the link line but no skeleton file.
extern void (*XMLMeshSkeletonWriter)(const char* folder, const char* name, BASIC3D_Mesh* mesh);

// Appends the file's meshes to the model, keyed 0, 1, ... and named "OBJECT %d";
// a linked skeleton "<name>" is read from "<folder><name>.xml". Returns 1 when the
// file holds no "<XML3D>" line (nothing read), else 0.
int LOAD_XML(const char* path, BASIC3D* model);
// The same on bytes in memory; the skeleton file is read through readFile (null:
// from disk). folder may be null (the current folder).
int LOAD_XMLMemory(const unsigned char* data, size_t size, const char* folder, BASIC3D* model,
                   XMLMeshReadFile readFile = nullptr, void* context = nullptr);

// Writes every mesh with an object as one submesh of its own "<mesh>" element;
// the written meshes are renamed "object%d" (0, 1, ...) and lose their tree once
// its skeleton file is linked. A file that can't be written completely is left as
// it was.
void SAVE_XML(const char* path, BASIC3D* model);
