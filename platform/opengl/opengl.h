// The OpenGL back end of the rendering interface: installing it, the presentation
// hook of the program's window, and what it holds for each surface and buffer.
#pragma once

class CVertexBuffer;
class C3DAPIBASE;
struct vpRenderState;

// Installs the OpenGL family (MTLInstall) and switches the interface to the
// OpenGL flavour. Needs the program's context current; every later call too.
void GLInstall();
// Back to the do-nothing family and the editor's flavour; forgets the names it
// held without deleting them (the context may be gone).
void GLUninstall();

// Called by FlipDoubleBuffer to present the frame (the window's swap); none at start.
void GLSetSwapHook(void (*swap)());

// The three GL names of off-screen surface i (0 to 23); false when it has none.
bool GLSurfaceObjects(int surface, unsigned* framebuffer, unsigned* colour, unsigned* depthStencil);
// The array and element buffer names of a buffer held in buffer objects; false otherwise.
bool GLBufferObjects(const CVertexBuffer* vb, unsigned* arrayBuffer, unsigned* elementBuffer);

// Applies an effect pass's render-state record. Keys at 500 leave OpenGL as it
// is; blending, depth, depth bias, culling and stencil are skipped while they
// equal what the last record applied and no state call changed them since; the
// write mode (RENDERTARGET) is applied every time.
void GLSetRenderState(const vpRenderState* rs, C3DAPIBASE* api);
// The depth pair (ZBUFFER, ZBUFFERWRITE) that the pass cache holds as applied.
void GLSetPassDepthPair(int zbuffer, int zwrite);

// 1 when name is one of the space-separated names of list, else 0 (0 for an
// empty list or name); a name that only begins a listed one does not count.
int CheckExtension(const char* name, const char* list);
