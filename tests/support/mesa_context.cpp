// The surfaceless EGL context of the Mesa tests: created once, kept for the process.
#include "mesa_context.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: setenv()

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace {

EGLDisplay display = EGL_NO_DISPLAY;
EGLConfig config = nullptr;
EGLContext context = EGL_NO_CONTEXT, core = EGL_NO_CONTEXT;
char failure[256];

int Fail(const char* what) {
  snprintf(failure, sizeof failure, "%s (EGL error 0x%x)", what, static_cast<unsigned>(eglGetError()));
  return 0;
}

int Create() {
  // The software rasteriser: this machine has no render node.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  auto get_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_display) return Fail("eglGetPlatformDisplayEXT is missing");
  display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return Fail("no surfaceless EGL display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return Fail("eglInitialize failed");
  if (!eglBindAPI(EGL_OPENGL_API)) return Fail("no desktop OpenGL on this EGL");
  const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, config_attributes, &config, 1, &count) || count < 1)
    return Fail("no EGL configuration for desktop OpenGL");
  const EGLint context_attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                       EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT) return Fail("no compatibility context");
  return 1;
}

// The core context shares the display and configuration of the first one.
int CreateCore() {
  if (!MesaContextMakeCurrent(nullptr, 0)) return 0;
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  core = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
  if (core == EGL_NO_CONTEXT) return Fail("no 3.3 core context");
  return 1;
}

}  // namespace

int MesaContextMakeCurrent(char* why, int size) {
  static int created = Create();
  if (created && !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    Fail("eglMakeCurrent without a surface failed");
    created = 0;
  }
  if (!created && why && size > 0) snprintf(why, static_cast<size_t>(size), "%s", failure);
  return created;
}

int MesaCoreContextMakeCurrent(char* why, int size) {
  static int created = CreateCore();
  if (created && !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, core)) {
    Fail("eglMakeCurrent of the core context failed");
    created = 0;
  }
  if (!created && why && size > 0) snprintf(why, static_cast<size_t>(size), "%s", failure);
  return created;
}

void* MesaProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// The leak check at exit scans no thread-local storage: it at times crashed reading the
// driver's dynamic TLS records of its rasteriser threads. Mesa's software driver drops a
// few small strings it duplicated while loading, and the loader's records of the
// libraries it opens and of its threads' TLS vectors are then held only there; they are
// the driver's, not ours.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:add_to_global_resize\nleak:_dl_map_object_deps\n"
         "leak:allocate_dtv\nleak:_dl_resize_dtv\n";
}

bool MesaPbufferContextMakeCurrent(int width, int height) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  auto get_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_display) return false;
  EGLDisplay shown = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major, minor, count = 0;
  if (shown == EGL_NO_DISPLAY || !eglInitialize(shown, &major, &minor) || !eglBindAPI(EGL_OPENGL_API)) return false;
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                           EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                           EGL_STENCIL_SIZE, 8, EGL_NONE};
  EGLConfig chosen;
  if (!eglChooseConfig(shown, wanted, &chosen, 1, &count) || count < 1) return false;
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(shown, chosen, size);
  const EGLint compat[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
  EGLContext made = eglCreateContext(shown, chosen, EGL_NO_CONTEXT, compat);
  return surface != EGL_NO_SURFACE && made != EGL_NO_CONTEXT && eglMakeCurrent(shown, surface, surface, made);
}
