// The temporary-files protocol of sleeping objects: while it is on, sleep and
// pack swap an object's geometry out to "<folder>file_<n>.temp" instead of memory.
#pragma once

#include <atomic>  // Required for: std::atomic (sleeps on several threads take numbers)

// Number of the next swap file; -1 (initial) while the protocol is off. Each
// sleep takes its number atomically and creates its file exclusively, so a
// number whose file already exists is skipped.
extern std::atomic<int> ID_TEMPORARY_FILES;

// Protocol on, files numbered from 0 again (when the animation and script start playing).
void InitTemporaryFilesProtocol();
// Protocol off (when playing stops).
void FreeTemporaryFilesProtocol();
// True while the temporary folder is set and the protocol is on.
bool TemporaryFilesProtocol();
