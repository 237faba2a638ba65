// The readers of this library that the import dispatcher reaches by extension.
#include "formats/import.h"
#include "formats/ogre.h"

void RegisterFormatReaders() {
  RegisterModelReader("MESH", LOAD_OGRE, MODEL_READER_INVALID, 2);
}
