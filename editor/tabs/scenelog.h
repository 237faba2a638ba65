// The scene reports, declared with the include list and the stored-file
// refresh.
#pragma once

#include "editor/tabs/report.h"
