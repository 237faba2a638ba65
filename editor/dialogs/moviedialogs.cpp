// The movie assembly and video export dialogs.
#include "editor/dialogs/registry.h"

void RegisterMovieDialogs() {}
