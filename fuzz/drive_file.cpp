// Fuzzes the drive-file reader with the editor's own kinds (command, act,
// answer) registered: the input read from a file and, when it holds no zero
// byte, from memory too. Every step kept must be well formed (pass, kind,
// terminated text, a known key, a legal capture name, values in their ranges),
// both readings must give the same steps, and the capture and last-pass queries
// must agree with the steps.
#include <stdint.h>
#include <stdio.h>   // Required for: snprintf(), remove()
#include <string.h>  // Required for: memchr(), memcmp(), strlen()
#include <unistd.h>  // Required for: getpid()

#include <vector>

#include "editor/frame/deferred.h"  // Required for: RegisterEditorDriveKinds()
#include "fuzz/harness_limits.h"
#include "platform/kit/drive.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool CaptureName(const char* name) {
  if (!name[0] || strlen(name) >= 64) return false;
  for (const char* p = name; *p; p++)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_' ||
          *p == '-'))
      return false;
  return true;
}

bool InRange(int v) { return v >= -100000 && v <= 100000; }

void CheckStep(const kit::DriveStep& d) {
  Check(d.pass >= 1 && d.pass <= 1000000);
  Check(memchr(d.text, 0, sizeof d.text) != nullptr);
  switch (d.kind) {
    case kit::DRIVE_KEY:
    case kit::DRIVE_KEY_DOWN:
    case kit::DRIVE_KEY_UP:
    case kit::DRIVE_KEY_TAP:
      Check(d.key != 0);
      break;
    case kit::DRIVE_TEXT:
      Check(d.text[0] && !strchr(d.text, '\n') && !strchr(d.text, '\r'));
      break;
    case kit::DRIVE_MOVE:
    case kit::DRIVE_CLICK:
    case kit::DRIVE_PRESS:
    case kit::DRIVE_RELEASE:
      Check(InRange(d.x) && InRange(d.y));
      break;
    case kit::DRIVE_FIELD:
    case kit::DRIVE_PRESS_CONTROL:
    case kit::DRIVE_ROW:
      Check(d.window[0] && d.control[0] && memchr(d.control, 0, sizeof d.control) && d.row >= 0);
      break;
    case kit::DRIVE_BROWSE:
      Check(d.window[0] && d.text[0] == '/');
      break;
    case kit::DRIVE_TREE:
      Check(CaptureName(d.text));
      break;
    case kit::DRIVE_WHEEL:
      Check(d.wheel != 0 && d.wheel >= -100 && d.wheel <= 100);
      break;
    case kit::DRIVE_DRAG:
      Check(InRange(d.x) && InRange(d.y) && InRange(d.x2) && InRange(d.y2));
      break;
    case kit::DRIVE_CAPTURE:
      Check(CaptureName(d.text));
      break;
    case kit::DRIVE_CLOSE:
      break;
    case kit::DRIVE_REGISTERED:
      Check(d.registered >= 0 && d.registered < kit::DRIVE_KINDS);
      break;
    default:
      Check(false);
  }
}

bool SameStep(const kit::DriveStep& a, const kit::DriveStep& b) {
  return a.pass == b.pass && a.kind == b.kind && a.registered == b.registered && a.key == b.key &&
         !strcmp(a.text, b.text) && !strcmp(a.window, b.window) && !strcmp(a.control, b.control) &&
         a.row == b.row && a.x == b.x && a.y == b.y && a.x2 == b.x2 && a.y2 == b.y2 && a.right == b.right &&
         a.wheel == b.wheel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    kit::ClearDriveKinds();
    return RegisterEditorDriveKinds();
  }();
  Check(registered);
  char path[128];
  snprintf(path, sizeof path, "/dev/shm/velmora_fuzz_drive_%d.drive", (int)getpid());
  if (!WriteFile(path, data, size)) return 0;
  const bool read = kit::LoadDriveFile(path, "fuzz");
  remove(path);
  Check(read);

  const int n = kit::DriveStepCount();
  Check(n >= 0 && n <= kit::DRIVE_STEPS);
  // Each step comes from a line of its own.
  size_t lines = size ? 1 : 0;
  for (size_t i = 0; i < size; i++) lines += data[i] == '\n';
  Check((size_t)n <= lines);
  std::vector<kit::DriveStep> steps;
  int last = 0;
  for (int i = 0; i < n; i++) {
    const kit::DriveStep* d = kit::DriveStepAt(i);
    Check(d != nullptr);
    CheckStep(*d);
    steps.push_back(*d);
    if (d->pass > last) last = d->pass;
  }
  Check(kit::DriveStepAt(-1) == nullptr && kit::DriveStepAt(n) == nullptr);
  Check(kit::DriveLastPass() == last);

  // The captures of every pass named, in the file's order.
  for (int i = 0; i < n; i++) {
    if (steps[i].kind != kit::DRIVE_CAPTURE) continue;
    const char* names[kit::DRIVE_STEPS];
    const int c = kit::DriveCaptures(steps[i].pass, names, kit::DRIVE_STEPS);
    int expected = 0, at = -1;
    for (int k = 0; k < n; k++)
      if (steps[k].pass == steps[i].pass && steps[k].kind == kit::DRIVE_CAPTURE) {
        if (k == i) at = expected;
        expected++;
      }
    Check(c == expected && at >= 0 && at < c && !strcmp(names[at], steps[i].text));
  }
  const char* none[1];
  Check(kit::DriveCaptures(0, none, 1) == 0);

  // From memory the same text gives the same steps.
  if (size && !memchr(data, 0, size)) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    kit::LoadDriveText(text.data(), "fuzz");
    Check(kit::DriveStepCount() == n);
    for (int i = 0; i < n; i++) Check(SameStep(*kit::DriveStepAt(i), steps[i]));
  }
  kit::ClearDrive();
  Check(kit::DriveStepCount() == 0);
  return 0;
}
