// Tests not built yet answer 0 (no contact); each goes as its test is built.
#include "physics/physic.h"

