#include "dialogs_fixture.h"
