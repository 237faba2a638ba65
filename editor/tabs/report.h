// The scene's stored files kept in step with the disk.
#pragma once

// Reloads the stored files whose date changed: none is reloaded yet.
void UpdateQELFiles();
