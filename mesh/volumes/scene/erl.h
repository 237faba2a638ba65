// ERL volume files: the scene written as vertical runs, and runs read back as a coloured mesh.
#pragma once
