// The messages sent through SendMessage (scene/editorhooks.h) while a test
// runs, in order, for the tests that read the toolbar states code sets.
#pragma once

#include <vector>

struct SentMessage {
  int target, message, id, value;
};

inline std::vector<SentMessage>& SentMessages() {
  static std::vector<SentMessage> sent;
  return sent;
}

// A SendMessageHook that only records.
inline void RecordSentMessage(int target, int message, int id, int value) {
  SentMessages().push_back(SentMessage{target, message, id, value});
}
