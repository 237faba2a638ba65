// The bank and replicate overlays.
#include "editor/frame/bankoverlays.h"

bool ViewReplicatesAdded() { return true; }
bool ViewBankObjects() { return true; }
