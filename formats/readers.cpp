// The readers of this library that the import dispatcher reaches by extension.
#include "formats/blend.h"
#include "formats/collada.h"
#include "formats/fbx.h"
#include "formats/gltf.h"
#include "formats/import.h"
#include "formats/ogre.h"
#include "formats/pcb.h"
#include "formats/ply.h"
#include "formats/xmlmesh.h"

void RegisterFormatReaders() {
  RegisterModelReader("MESH", LOAD_OGRE, MODEL_READER_INVALID, 2);
  RegisterModelReader("PLY", LOAD_PLY, MODEL_READER_INVALID, 0);
  RegisterModelReader("DAE", LOAD_DAE, MODEL_READER_WRONG_FORMAT, 1);
  RegisterModelReader("XML", LOAD_XML, MODEL_READER_WRONG_FORMAT, 1);
  RegisterModelReader("PCB", LOAD_PCB, MODEL_READER_INVALID, 0);
  RegisterModelReader("GLTF", GLTF_Load, MODEL_READER_INVALID, 0);
  RegisterModelReader("BLEND", BLENDER_Load, MODEL_READER_INVALID, 0);
  RegisterModelReader("FBX", FBX_Load, MODEL_READER_FBX, 0);
}
