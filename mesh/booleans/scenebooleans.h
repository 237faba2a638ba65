// The booleans between two objects of a scene: union, subtraction and the
// cut of each against the other, run on the scene's current and previous objects.
#pragma once

class QEL;

// Not run yet: the scene is left as it is.
void BooleanAdd(QEL* scene);
void BooleanSub(QEL* scene);
void WazaBool(QEL* scene);
