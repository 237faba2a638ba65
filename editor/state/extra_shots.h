// The slot through which the view reaches the ground grid's batch of flat
// coloured triangles, which lives with the grid above the view's library.
#pragma once

class CVertexBuffer;

// Returns the batch buffer (positions and colours, triangles (3i, 3i + 1,
// 3i + 2)); null while it does not exist. The program's entry installs the
// grid's buffer; unset, the view's flat triangles are dropped.
typedef CVertexBuffer* (*TriangleBatchFunction)();
extern TriangleBatchFunction TriFlatBatchHook;
