// The 2D text records of scene scripts at work: the current style, the
// setters of text, place, zoom and their animations, the clocks against the
// scene animation, and the playing of a record (its text drawn, or its bone or
// morph sequence posed).
#pragma once

struct TextRecord;
struct Variable;

// The style addText takes: colour and scale, 1 at start.
extern float TMP_r, TMP_g, TMP_b, TMP_scale;

// A key argument of the animation setters: -100 key 0, -101 the frame count
// frames, -102 half of it; other negative keys keep stored.
int TextKey(int key, int stored, int frames);
// The time of clock T at speed within frames keys: the fraction of speed x T
// plus its whole part modulo frames (the sign of the left side kept); with
// fewer than one frame, speed x T itself.
float TextClock(float speed, float T, int frames);
// Whether [a, b) holds x, and x's fraction of it.
bool TextWindow(float x, int a, int b, float* s);

// Where record r's text is drawn on a w x h view for a font h high: the
// left of its centred line at (x + 1) w/2, its top at
// h2 ((0.5 - 0.5 zoom) fontHeight / h2 + y + 1), w/2 and h2 = h/2 whole.
void TextDrawPoint(const TextRecord& r, int w, int h, float fontHeight, float* x, float* y);

// Plays record r at the play clock (anim 0: the text at rest, unanimated).
void PlayTextRecord(TextRecord& r, int anim);

// Every record's state 1, as a compile of the scene script leaves them.
void ResetTextStates();

int script_set_color(Variable* args);
int script_set_scale(Variable* args);
int script_add_text(Variable* args);
int script_set_text_state(Variable* args);
int script_set_text_pos(Variable* args);
int script_set_text_off_pos(Variable* args);
int script_set_text_off_zoom(Variable* args);
int script_set_anim_speed(Variable* args);
int script_set_zanim_speed(Variable* args);
int script_set_anim_speed_full(Variable* args);
int script_set_text_anim(Variable* args);
int script_set_text_zoom_anim(Variable* args);
int script_set_text_anim_multiple(Variable* args);
int script_set_text_zoom_anim_multiple(Variable* args);
int script_play_text_anim(Variable* args);
