// The metaball generator's lists and the metaball command.
#include "mesh/volumes/metaballs.h"

#include "foundation/hostwindows.h"  // Required for: POK_INFO

CMetaballs METABALLS;

CMetaballs::CMetaballs() = default;

CMetaballs::~CMetaballs() = default;

void CMetaballs::Init() {
  balls.Free();
  tubes.Free();
}

void MegaFunction() { POK_INFO("There is nothing to do with your selection."); }
