// The texts shown in the host's information window while a test runs: the
// window hook collects them, and the hook is put back at the end.
#pragma once

#include <string>
#include <vector>

#include "foundation/hostwindows.h"

class InfoMessages {
 public:
  InfoMessages() : previous(POK_INFOHook) {
    Shown().clear();
    POK_INFOHook = [](const char* text) { Shown().push_back(text ? text : ""); };
  }
  ~InfoMessages() { POK_INFOHook = previous; }
  InfoMessages(const InfoMessages&) = delete;
  InfoMessages& operator=(const InfoMessages&) = delete;

  const std::vector<std::string>& texts() const { return Shown(); }
  void clear() { Shown().clear(); }

 private:
  static std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
  }
  InfoFunction previous;
};

inline const char kNothingToDo[] = "There is nothing to do with your selection.";
