#include "editor/commands/booleans.h"

bool IfBooleanFunctions(int id, int) {
  switch (id) {
    case 324:
    case 15806:
    case 16242:
    case 16358:
    case 16359:
    case 16360:
    case 16361:
    case 40034:
    case 40035:
      return true;
    default:
      return false;
  }
}

bool BooleanFunctions(int, int) { return false; }
