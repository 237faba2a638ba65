// Bone-tree files, before their readers and writers exist.
#include "formats/skeletons.h"

#include "foundation/hostwindows.h"  // Required for: POK_INFO

int START_XML_SKELETION_ANIM = 0;
int END_XML_SKELETION_ANIM = 1024;

namespace {

int NoFile() {
  POK_INFO("Problem accessing file.");
  return 0;
}

}  // namespace

CTree* LOADSKELETON_XML(const char*) { return nullptr; }

int LOADSKELETON_XML_ANIMONLY(const char*, CTree*, int) { return NoFile(); }

int LOADSKELETON_DATAANIM_ANIMONLY(const char*, CTree*, int, int) { return NoFile(); }

int WRITESKELETON_XML(const char*, CTree*) { return NoFile(); }

int WRITESKELETON_DATAANIM(const char*, CTree*) { return NoFile(); }
