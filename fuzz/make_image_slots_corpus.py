#!/usr/bin/python3
# Seeds of the image slot harness (fuzz/image_slots.cpp): a format byte (bit 0:
# JPEG 2000), the texture and bump slot sizes (1 + byte mod 64 each side), a
# flag byte (image slot; bit 7 resizes the texture before the frame) and the
# image bytes. Pictures by PIL (python3-pil), of the slot sizes and others,
# beside cut and damaged ones.
import io
import os

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "image_slots")
os.makedirs(OUT, exist_ok=True)


def picture(w, h, mode, fmt):
    im = Image.new(mode, (w, h))
    for y in range(h):
        for x in range(w):
            v = tuple((7 * x + 13 * y + 29 * c) % 256 for c in range(len(mode)))
            im.putpixel((x, y), v if len(mode) > 1 else v[0])
    b = io.BytesIO()
    im.save(b, fmt)
    return b.getvalue()


def seed(name, fmt_bit, tw, th, bw, bh, flags, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([fmt_bit, tw - 1, th - 1, bw - 1, bh - 1, flags]) + data)


n = 0
for fmt, bit in (("PNG", 0), ("JPEG2000", 1)):
    for mode in ("RGBA", "RGB", "L"):
        for (w, h) in ((4, 4), (3, 5), (1, 1), (16, 8)):
            data = picture(w, h, mode, fmt)
            seed("%02d_%s_%s_%dx%d" % (n, fmt, mode, w, h), bit, w, h, w, h, n % 64, data)
            n += 1
        data = picture(8, 8, mode, fmt)
        seed("%02d_%s_%s_other_size" % (n, fmt, mode), bit, 4, 4, 8, 8, 0x80 | n, data)
        n += 1
        seed("%02d_%s_%s_cut" % (n, fmt, mode), bit, 8, 8, 8, 8, n, data[: len(data) // 2])
        n += 1
        damaged = bytearray(data)
        for k in range(20, len(damaged), 7):
            damaged[k] ^= 0x5A
        seed("%02d_%s_%s_damaged" % (n, fmt, mode), bit, 8, 8, 8, 8, n, bytes(damaged))
        n += 1
seed("%02d_empty" % n, 0, 1, 1, 1, 1, 0, b"")
seed("%02d_signature_only" % (n + 1), 0, 2, 2, 2, 2, 1, b"\x89PNG\r\n\x1a\n")
