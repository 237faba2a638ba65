// The editor camera placed from the scene's orbit.
#include "editor/tabs/camerasetup.h"

#include "editor/core/view/camera.h"  // Required for: CameraPlacement()

void SetCamera() { CameraPlacement(); }
