// Editor state of object creation that the dialogs fill: the object the
// clouds dialog made.
#pragma once

class CObject3D;

// The clouds dialog's result (owned; null when it made none). The creation
// command takes a copy and releases it.
extern CObject3D* obj_generated;
