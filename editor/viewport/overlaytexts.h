// The view's last overlays: the play indicator, the freehand stroke, and the
// information tooltip of the object under edit.
#pragma once


// The play indicator's word for the blink counter: "PLAY" with one arrow more
// each quarter of the cycle; null for a negative counter.
const char* PlayIndicatorText(float blink);

// The play indicator (when mainView) and the stroke of the freehand tool.
void DrawOverlayTexts(bool mainView);
// Consumes the tooltip request and, for an existing current object, writes its
// description to str_context_help_warning and shows it.
void DrawObjectInfoTooltip();
