// Fuzzes the end of a scene file: fgetstrz over a memory image, then the edit
// log, the stored-file records (the form chosen by the first byte) and the
// colour trailer through the bounded reader; the scene's list emptied each run.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "foundation/globals.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scene_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kFuzzSceneBytes) return 0;
  // Strings until the image is used up.
  std::vector<char> image;
  FuzzSceneImage(image, data, size);
  const char* end = image.data() + image.size();
  while (MyFILEBuffer && MyFILEBuffer < end) {
    char* s = fgetstrz(nullptr);
    if (!s) break;
    if (strlen(s) > 4095) abort();
    free(s);
  }
  MyFILEBuffer = nullptr;

  QEL* q = FuzzScene();
  memset(&q->Header, 0, sizeof q->Header);
  const uint8_t mode = data[0];
  q->Header.InsideFilesLayout = (short)(1 + (mode & 1));
  q->Header.EditLogFlag = (mode & 2) ? 1 : 0;
  q->Header.RawContainers = (mode & 4) ? 1 : 0;
  q->ImportFlag = (mode & 8) ? 1 : 0;
  SceneReader in;
  in.OpenMemory(data + 1, (long long)size - 1);
  SceneReadEditLog(q, &in);
  if (!in.Failed()) SceneReadStoredFiles(q, &in);
  if (!in.Failed()) SceneReadTrailer(q, &in, (mode >> 4) * 16);
  for (CElement<QELFile>* e = q->InsideFiles.First; e; e = e->next)
    if (!SceneStoredNameValid(e->data.name)) abort();  // only names a file may hold
  FreeInsideFiles(&q->InsideFiles);
  free(q->EditLogText);
  q->EditLogText = nullptr;
  q->ImportFlag = 0;
  return 0;
}
