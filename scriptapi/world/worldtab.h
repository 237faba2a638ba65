// The world built-ins' state that each scene tab keeps: its bytes, saved into a
// tab's block and put back (flag 1), or the start values for a fresh tab (flag
// 0). Saving also keeps the tab's eye and target as Camera_old and Target_old.
#pragma once

long WorldTabBytes();
void SaveWorldTab(void* block);
void LoadWorldTab(const void* block, int flag);
