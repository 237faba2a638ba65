// The ray tracer behind the picture exports and the ray-traced video: the
// still images of formats 10 to 14, 20 and 21 and the video's frames, at the
// capture size, seen from the editor camera through the 3D view.
#include "editor/modelio/raytrace.h"

#include "editor/modelio/export.h"
#include "editor/modelio/video.h"
#include "editor/state/capture.h"  // Required for: TRI_screen_x, TRI_screen_y
#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "publish/raytrace/frame.h"

namespace {

RayStill CaptureSize() {
  RayStill s;
  s.width = TRI_screen_x;
  s.height = TRI_screen_y;
  s.renderx = RENDERX;
  s.rendery = RENDERY;
  return s;
}

}  // namespace

void RayTraceImage(int format, const char* path) {
  const RayStill s = CaptureSize();
  switch (format) {
    case 10: RayRenderLit(s, path); break;
    case 11: RayRenderDepth(s, path); break;
    case 12: RayRenderNormals(s, path); break;
    case 13: RayRenderMapping(s, path); break;
    case 14: RayRenderUnlit(s, path); break;
    case 20: RayRenderStereo(s, RAY_STEREO_RED, path); break;
    case 21: RayRenderStereo(s, RAY_STEREO_BLUE, path); break;
    default: break;
  }
}

void RayTraceFrame(FILE* file, const char* path, int supersampling, int frame) {
  RayRenderFrame(CaptureSize(), file, path, supersampling, frame, nb_jpeg2000_total_sequences);
}
