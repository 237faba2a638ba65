// The date and time text of the editor.
#include "editor/viewport/date.h"

#include <stdio.h>  // Required for: snprintf()

char string_date[DATE_TEXT_SIZE] = "";

bool convertStringDate(time_t t, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  struct tm local;
  if (size < DATE_TEXT_SIZE || !localtime_r(&t, &local)) return false;
  const int n = snprintf(out, size, "%04d-%02d-%02d_%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                         local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (n < 0 || (size_t)n >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

const char* convertStringDate() {
  convertStringDate(time(nullptr), string_date, sizeof string_date);
  return string_date;
}
