// The icons standing on the marker objects that scene scripts look up by name,
// and which of those names an added object carries.
#pragma once

class CObject3D;

enum MarkerKind { MARKER_NONE = 0, MARKER_TAG, MARKER_PLAYER, MARKER_CAMERA, MARKER_BOT };

// "TAG" and "PLAYER" exactly; "CAMERA" and "BOT" alone or followed by a space.
// Letter case counts. MARKER_NONE for a null object.
MarkerKind MarkerKindOf(const CObject3D* o);
