// The current date and time as text, as backup folders and captures name them.
#pragma once

#include <stddef.h>  // Required for: size_t
#include <time.h>    // Required for: time_t

// "YYYY-MM-DD_HH-MM-SS" in local time.
enum { DATE_TEXT_SIZE = 32 };
extern char string_date[DATE_TEXT_SIZE];

// Formats the current date and time into string_date and returns it.
const char* convertStringDate();
// Formats moment t into out (size bytes, at least DATE_TEXT_SIZE); false, with
// out emptied when it has room, for a size too small or a time that has no
// local form.
bool convertStringDate(time_t t, char* out, size_t size);
