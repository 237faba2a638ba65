// Objects through the system clipboard. Nothing is copied or pasted yet; text
// without the copy signature would be ignored in any case.
#pragma once

void Copy();
void PasteAction(const char* text);
