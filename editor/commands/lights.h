// The light commands' own state.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// The daylight vector kept by "Backup Vector" for "Restore Vector".
extern CVector DAYLIGHTVECTORBACKUP;
