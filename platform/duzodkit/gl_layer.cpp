// The OpenGL device's drawables and the layer's window: a present copies the
// drawable into the window's framebuffer (flipped in y: the drawable keeps its top
// row first, the window its bottom row), calls the present hook and swaps. Without
// a window a present is only counted.
#include <errno.h>  // Required for: EINTR
#include <time.h>   // Required for: nanosleep

#include "platform/duzodkit/gl_device.h"

namespace duzod {
namespace gl {

namespace {

void SleepUntil(double when) {
  for (;;) {
    const double left = when - MonotonicSeconds();
    if (left <= 0) return;
    timespec t;
    t.tv_sec = (time_t)left;
    t.tv_nsec = (long)((left - (double)t.tv_sec) * 1e9);
    if (nanosleep(&t, nullptr) != 0 && errno != EINTR) return;
  }
}

}  // namespace

void GLDrawable::present(double minimumSeconds) {
  if (presents++ > 0 || !layer) return;  // a drawable shows once
  LayerObject& l = *layer;
  ++l.presents;
  if (!l.swap || !texture || !Live()) return;
  if (minimumSeconds > 0 && l.lastPresent >= 0) SleepUntil(l.lastPresent + minimumSeconds);
  l.lastPresent = MonotonicSeconds();
  GLDevice& d = Dev();
  GLTexture* t = static_cast<GLTexture*>(texture.get());
  d.BindDrawFramebuffer(0);
  if (d.AttachRead(t, 0)) {
    d.Scissor(false, 0, 0, 0, 0);
    d.ColorMask(true, true, true, true);
    const GLint w = (GLint)t->descriptor.width, h = (GLint)t->descriptor.height;
    const GLint W = (GLint)l.windowWidth, H = (GLint)l.windowHeight;
    glBlitFramebuffer(0, 0, w, h, 0, H, W, 0, GL_COLOR_BUFFER_BIT, w == W && h == H ? GL_NEAREST : GL_LINEAR);
  }
  if (l.hook) {
    l.hook(l.hookContext);
    d.Invalidate();  // the hook draws with state of its own
  }
  l.swap(l.swapContext);
}

}  // namespace gl

void Layer::attachWindow(void (*swap)(void*), void* context, UInteger pixelWidth, UInteger pixelHeight) const {
  if (!object_) return;
  object_->swap = swap;
  object_->swapContext = swap ? context : nullptr;
  object_->windowWidth = swap ? pixelWidth : 0;
  object_->windowHeight = swap ? pixelHeight : 0;
}

unsigned long Layer::presentCount() const { return object_ ? object_->presents : 0; }

}  // namespace duzod
