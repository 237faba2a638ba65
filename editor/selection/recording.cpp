#include "editor/selection/recording.h"
