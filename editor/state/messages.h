// User messages: the information message about to be shown, the deferred
// message of the next frame and the tooltip's display time.
#pragma once

enum { ATTENTION_SIZE = 1024 };
extern char str_Attention[ATTENTION_SIZE];  // the last message; every message function writes it first
extern unsigned char DEFER;                 // 1: show str_Attention at the next frame step
extern float WAIT_TOOLTIP;                  // remaining tooltip time, in frame steps
