// An OpenGL compatibility context on Mesa's software rasteriser (llvmpipe) without a
// window: EGL on the surfaceless platform, made current on the calling thread. Tests
// run ARB programs and GLSL through it. The EGL display stays initialised until the
// process ends: terminating it unloads the driver, whose small allocations LeakSanitizer
// would then report from a module it cannot name. The few strings the driver itself drops
// are suppressed by name (the harness defines __lsan_default_suppressions, so an
// executable that links it defines none of its own).
#pragma once

// Makes the shared context current; 1 on success, else 0 with the reason in why.
int MesaContextMakeCurrent(char* why, int size);
// The same for a second context with OpenGL 3.3's core profile (the Duzod stand-in's
// OpenGL device and its translated shaders), kept for the process as well.
int MesaCoreContextMakeCurrent(char* why, int size);
// A further compatibility context on its own w x h pbuffer with depth and stencil
// (a viewer's window without a window), made current; false when EGL refuses.
bool MesaPbufferContextMakeCurrent(int width, int height);
// An OpenGL entry point by name (null when the driver has none).
void* MesaProc(const char* name);
