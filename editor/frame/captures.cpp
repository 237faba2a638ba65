// Frame captures.
#include "editor/frame/captures.h"

void ServeSnapshotRequests() {}
void CapturePresentedFrame() {}
