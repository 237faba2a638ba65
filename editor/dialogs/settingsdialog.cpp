#include "editor/dialogs/settingsdialog.h"
