#!/usr/bin/python3
"""Writes a scene for script_sound_e2e.sh (the sample's file layout, as
script_frames_scene.py writes it) and beside it tone.wav, 0.5 s of a 1 kHz sine
at 44,100 Hz (16-bit mono, python's wave). The scene script starts sound in
OPEN, loads the tone from the scene's folder and plays it looping; CLOSE stops
sound.
  script_sound_scene.py PATH"""
import math
import os
import struct
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import make_welcome_scene as welcome  # noqa: E402

SCRIPT = """int started;

void OPEN()
{
	started = initSound();
	if (started == 1)
	{
		loadSound(0, "tone.wav");
		playSound(0, 1);
	}
}

void LOOP()
{
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderEND();
}

void CLOSE()
{
	killSound();
}
"""

path = sys.argv[1]
with wave.open(os.path.join(os.path.dirname(path), "tone.wav"), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<h", int(round(12000 * math.sin(2 * math.pi * 1000 * i / 44100))))
                           for i in range(22050)))
out = welcome.scene_bytes(b"Script sound.", SCRIPT)
with open(path, "wb") as f:
    f.write(out)
