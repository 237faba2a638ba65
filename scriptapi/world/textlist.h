// The 2D text records of scene scripts: 128 numbered records, each a line of
// text with its place, colour, zoom and animations, or a bone or morph
// sequence played on an object. Only the storage lives here.
#pragma once

enum { TEXT_RECORDS = 128, TEXT_SEGMENTS = 64, TEXT_CHARS = 512 };

// Record flags of the two sequences (stored as the whole flag value).
enum { TEXT_BONES_SEQUENCE = 64, TEXT_MORPH_SEQUENCE = 128 };

struct TextRecord {
  int state;
  int flags;
  float x, y;
  float rest_x, rest_y;
  float rest_zoom;
  float position_speed;
  float zoom_speed;
  float move_x1, move_y1, move_x2, move_y2;
  int move_key1, move_key2;
  int zoom_key1, zoom_key2;
  float zoom1, zoom2;
  float segment_x1[TEXT_SEGMENTS], segment_y1[TEXT_SEGMENTS];
  float segment_x2[TEXT_SEGMENTS], segment_y2[TEXT_SEGMENTS];
  // Time windows of the position segments, and of the sequences' segments.
  int segment_start[TEXT_SEGMENTS], segment_end[TEXT_SEGMENTS];
  // Zoom segments' keys; a sequence's first and last key numbers.
  int zoom_start[TEXT_SEGMENTS], zoom_end[TEXT_SEGMENTS];
  // Zoom segments' zooms; a sequence keeps its loop value in the first.
  float zoom_from[TEXT_SEGMENTS], zoom_to[TEXT_SEGMENTS];
  char text[TEXT_CHARS];
  float zoom;
  float r, g, b;
  int target;    // the object a sequence plays on; negative for none
  int segments;  // segments appended by the sequence setters
};

extern TextRecord list_text[TEXT_RECORDS];
