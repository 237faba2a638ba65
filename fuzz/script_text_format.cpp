// The interface family's text handling with bytes from the input: text
// parameters of every kind (up to 40, so past the 32 entries; texts of any
// bytes and length in buffers of their exact size), formats of any bytes
// expanded by aaaText and drawn, immediate-mode layout texts followed by the
// DRAW of the item under a pointer and button of the input, and message box
// measures of any message. The expansion must match a plain model of the
// placeholders and stay within 1,023 characters; a refused parameter stores
// nothing; a layout of another colon count gives x = y = 0 and the defaults; a
// measured box is at least 100 wide. Drawing goes to the recording back end.
// Input: repeated [op byte][its bytes]; texts are [length byte pair][bytes].
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, xMouse, yMouse, Bouton
#include "recording_render.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/media/immediate.h"
#include "scriptapi/media/messagebox.h"
#include "scriptapi/media/text.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size, p = 0;
  uint8_t Byte() { return p < size ? data[p++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = w << 8 | Byte();
    return w;
  }
  // A text of up to 2,047 bytes, zero bytes included.
  std::vector<char> Text() {
    const size_t high = Byte();
    const size_t want = (high << 8 | Byte()) & 2047;
    const size_t n = std::min(want, size - std::min(size, p));
    std::vector<char> t(data + p, data + p + n);
    p += n;
    return t;
  }
};

// The entries as the model keeps them: a reset only counts from 0 again.
struct Param {
  int i = 0;
  float f = 0;
  std::string s;
};

// Every placeholder takes the next of the 32 entries, filled or left from before a reset.
std::string Model(const char* format, const std::vector<Param>& params) {
  std::string out;
  size_t k = 0;
  for (const char* p = format; *p; ++p) {
    const char c = p[1];
    if (*p == '%' && (c == 'c' || c == 'd' || c == 'f' || c == 's')) {
      ++p;
      if (k >= params.size()) continue;
      const Param& t = params[k++];
      char value[64] = "";
      if (c == 'c') out += (char)(t.i & 0xFF);
      if (c == 'd') snprintf(value, sizeof value, "%d", t.i);
      if (c == 'f') snprintf(value, sizeof value, "%f", (double)t.f);
      out += c == 's' ? t.s : std::string(value);
    } else {
      out += *p;
    }
  }
  // A zero byte of "%c" ends the text; the output is cut at 1,023 characters.
  out = out.substr(0, out.find('\0'));
  return out.substr(0, TEXT_OUT - 1);
}

Variable* Record(Variable* args, int i, std::vector<char>* text) {
  text->push_back(0);
  args[i].text = text->data();
  args[i].size = (int)text->size();
  args[i].literal = 0;
  args[i].owns = 0;
  args[i].type = VAR_STRING;
  return args;
}

void Refused(const char* what) {
  if (!SCRIPT_RUNTIME_ERROR) {
    fprintf(stderr, "%s was not refused\n", what);
    abort();
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzOpenRecordingRender();
  DuzodClearLog();
  RENDERX = 640;
  RENDERY = 480;
  Reader in{data, size};
  // Entries left by earlier inputs are unknown: each starts filled and reset.
  std::vector<Param> params(TEXT_PARAMS);
  size_t count = 0;
  Variable args[8] = {};
  script_reset_text_param(args);
  for (int k = 0; k < TEXT_PARAMS; ++k) args[0].ival = 0, script_set_i_text_param(args);
  script_reset_text_param(args);
  for (int k = 0; k < TEXT_PARAMS; ++k) args[0].fval = 0, script_set_f_text_param(args);
  script_reset_text_param(args);
  SCRIPT_RUNTIME_ERROR = nullptr;
  for (int ops = 0; in.p < size && ops < 200; ++ops) {
    const uint8_t op = in.Byte() % 8;
    if (op == 0) {
      script_reset_text_param(args);
      count = 0;
    } else if (op <= 3) {
      // An int, a float (any bits) or a text parameter.
      Param t = count < params.size() ? params[count] : Param{};
      int result = 0;
      std::vector<char> text;
      if (op == 1) {
        t.i = (int)in.Word();
        t.s.clear();
        args[0].ival = t.i;
        result = script_set_i_text_param(args);
      } else if (op == 2) {
        const uint32_t bits = in.Word();
        memcpy(&t.f, &bits, sizeof t.f);
        t.s.clear();
        args[0].fval = t.f;
        result = script_set_f_text_param(args);
      } else {
        text = in.Text();
        t.s = std::string(text.data(), text.size()).substr(0, std::string(text.data(), text.size()).find('\0'));
        t.s = t.s.substr(0, TEXT_OUT - 1);
        result = script_set_s_text_param(Record(args, 0, &text));
      }
      if (count < TEXT_PARAMS) {
        params[count++] = t;
        if (result != (int)count) abort();
      } else {
        if (result != -1) abort();
        Refused("the 33rd parameter");
      }
    } else if (op == 4) {
      // A format expanded into a buffer of exactly 1,024 bytes, then drawn.
      std::vector<char> format = in.Text();
      format.push_back(0);
      std::vector<char> out(TEXT_OUT);
      aaaText(format.data(), out.data());
      if (strnlen(out.data(), TEXT_OUT) >= (size_t)TEXT_OUT) abort();
      if (Model(format.data(), params) != out.data()) {
        fprintf(stderr, "aaaText gave \"%s\", expected \"%s\"\n", out.data(), Model(format.data(), params).c_str());
        abort();
      }
      format.pop_back();
      Record(args, 0, &format);
      static const float kPlaces[] = {0.0f, 0.5f, 1.0f, -1.0f, NAN, INFINITY, 1e30f, 2.0f};
      const uint8_t b = in.Byte();
      for (int i = 1; i <= 6; ++i) args[i].fval = kPlaces[(b + i) % 8];
      switch (b % 3) {
        case 0: script_draw_text_param(args); break;
        case 1: script_draw_right_text_param(args); break;
        default: script_draw_centered_text_param(args); break;
      }
    } else if (op == 5) {
      // A layout text on an item, then the DRAW under the input's pointer.
      std::vector<char> text = in.Text();
      text.push_back(0);
      const int n = in.Byte() % 4;
      ImmediateItem& it = items[n];
      ImmediateLayout(&it, text.data());
      int colons = 0;
      for (const char* p = text.data(); *p; ++p) colons += *p == ':';
      if (colons != 1 && colons != 3 && colons != 6 &&
          (it.x || it.y || it.w != 128 || it.h != 16 || it.r != 180 || it.g != 180 || it.b != 180))
        abort();
      it.kind = 1 + in.Byte() % 4;
      it.slider = (int)in.Word();
      it.check = in.Byte() & 1;
      it.rows = in.Byte() % 8;
      it.first = (int)(in.Word() % (IMMEDIATE_LINES + 1));
      xMouse = (int)in.Word(), yMouse = (int)in.Word();
      Bouton[0] = in.Byte() & 1;
      args[2].ival = IMM_DRAW;
      script_interface(args);
    } else if (op == 6) {
      // A message box measured in the interface font.
      std::vector<char> message = in.Text();
      message.push_back(0);
      int w = -1, h = -1;
      MessageBoxMeasure(message.data(), &w, &h);
      if (w < MESSAGEBOX_MIN_WIDTH || h < 0) abort();
    } else {
      script_reset_text_param(args);
      count = 0;
      RENDERX = 1 + in.Byte() * 16;
    }
  }
  script_reset_text_param(args);
  for (int n = 0; n < 4; ++n) {
    ImmediateFree(&items[n]);
    items[n] = ImmediateItem{};
  }
  xMouse = yMouse = 0;
  Bouton[0] = 0;
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  return 0;
}
