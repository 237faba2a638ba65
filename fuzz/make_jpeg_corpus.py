#!/usr/bin/python3
# Makes the seed corpora of the JPEG and JPEG 2000 reader harnesses:
#   corpus/jpeg_reader/      small JPEG files written by PIL (grey, 4:2:0, 4:4:4,
#                            progressive, optimised tables, CMYK), the JPEG test
#                            fixtures, the hostile JPEG files, and hand-made
#                            progressive and multi-scan files of empty scans
#   corpus/jpeg2000_reader/  small files written by opj_compress (OpenJPEG's
#                            encoder: tiles, precincts, code-block sizes, orders,
#                            irreversible, SOP/EPH, several layers), the JPEG 2000
#                            test fixtures, the hostile codestreams at small sizes,
#                            and JP2 files with a palette
# Run it again after changing the fixtures; finds of the fuzzers are added beside.
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "tests", "fixtures")
sys.path.insert(0, fixtures)
sys.dont_write_bytecode = True  # no cache folder beside the fixtures
import make_hostile_jpeg as hostile  # noqa: E402  (also rewrites the hostile fixtures)

rng = np.random.default_rng(11)


def folder(name):
    path = os.path.join(here, "corpus", name)
    os.makedirs(path, exist_ok=True)
    return path


def write(path, name, data):
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def picture(w, h, channels):
    y, x = np.mgrid[0:h, 0:w]
    planes = [(x * 9 + y * 5 + c * 60 + rng.integers(0, 8, (h, w))) % 256 for c in range(channels)]
    return np.stack(planes, axis=2).astype(np.uint8)


# ---- JPEG

jpeg = folder("jpeg_reader")


def pil_jpeg(name, image, **options):
    buffer = io.BytesIO()
    image.save(buffer, "JPEG", **options)
    write(jpeg, name, buffer.getvalue())


pil_jpeg("grey_13x11.jpg", Image.fromarray(picture(13, 11, 1)[:, :, 0], "L"), quality=80)
pil_jpeg("rgb420_19x13.jpg", Image.fromarray(picture(19, 13, 3)), quality=80, subsampling=2)
pil_jpeg("rgb422_16x8.jpg", Image.fromarray(picture(16, 8, 3)), quality=60, subsampling=1)
pil_jpeg("rgb444_9x17.jpg", Image.fromarray(picture(9, 17, 3)), quality=95, subsampling=0)
pil_jpeg("progressive_21x15.jpg", Image.fromarray(picture(21, 15, 3)), quality=75, progressive=True)
pil_jpeg("progressive_grey_30x7.jpg", Image.fromarray(picture(30, 7, 1)[:, :, 0], "L"), progressive=True)
pil_jpeg("optimised_12x12.jpg", Image.fromarray(picture(12, 12, 3)), optimize=True, quality=70)
pil_jpeg("cmyk_10x10.jpg", Image.fromarray(picture(10, 10, 4), "CMYK"), quality=90)
pil_jpeg("one_pixel.jpg", Image.fromarray(picture(1, 1, 3)), quality=90)
pil_jpeg("wide_200x2.jpg", Image.fromarray(picture(200, 2, 3)), quality=50)

for name in sorted(os.listdir(os.path.join(fixtures, "image", "jpeg"))):
    if name.endswith(".jpg"):
        shutil.copy(os.path.join(fixtures, "image", "jpeg", name), os.path.join(jpeg, "fixture_" + name))
for name in ("jpeg_progressive_16384.jpg", "jpeg_repeated_scan.jpg"):
    shutil.copy(os.path.join(fixtures, "image", "hostile", name), os.path.join(jpeg, "hostile_" + name))


def empty_scans(frame, components, scans):
    # An 8 x 8 file whose scans carry no data (the decoder reads zeros).
    data = b"\xff\xd8" + hostile.segment(0xDB, b"\x00" + bytes([1] * 64))
    sof = struct.pack(">BHHB", 8, 8, 8, components)
    for c in range(1, components + 1):
        sof += bytes([c, 0x11, 0])
    data += hostile.segment(frame, sof)
    one_code = bytes([1] + [0] * 15)
    data += hostile.segment(0xC4, b"\x00" + one_code + b"\x00")
    data += hostile.segment(0xC4, b"\x10" + one_code + b"\x00")
    for members, ss, se, ah, al in scans:
        body = bytes([len(members)]) + b"".join(bytes([c, 0]) for c in members)
        data += hostile.segment(0xDA, body + bytes([ss, se, ah << 4 | al]))
    return data + b"\xff\xd9"


write(jpeg, "scans_progression.jpg",
      empty_scans(0xC2, 1, [((1,), 0, 0, 0, 1), ((1,), 1, 5, 0, 2), ((1,), 6, 63, 0, 2),
                            ((1,), 1, 63, 2, 1), ((1,), 0, 0, 1, 0), ((1,), 1, 63, 1, 0)]))
write(jpeg, "scans_sequential_three.jpg", empty_scans(0xC0, 3, [((1,), 0, 63, 0, 0), ((2, 3), 0, 63, 0, 0)]))
write(jpeg, "scans_repeated.jpg", empty_scans(0xC2, 1, [((1,), 0, 0, 0, 0)] + [((1,), 1, 63, 0, 0)] * 3))

# ---- JPEG 2000

j2k = folder("jpeg2000_reader")
work = tempfile.mkdtemp()


def opj(name, image, *options):
    source = os.path.join(work, "source.png" if image.mode in ("RGBA", "LA") else "source.ppm")
    if image.mode == "L":
        source = os.path.join(work, "source.pgm")
    image.save(source)
    subprocess.run(["opj_compress", "-i", source, "-o", os.path.join(j2k, name), *options],
                   check=True, stdout=subprocess.DEVNULL)


rgb = Image.fromarray(picture(40, 30, 3))
grey = Image.fromarray(picture(33, 17, 1)[:, :, 0], "L")
rgba = Image.fromarray(picture(20, 20, 4), "RGBA")
opj("rgb_lossless.j2k", rgb, "-n", "3")
opj("rgb_rate.jp2", rgb, "-r", "20,10", "-n", "4")
opj("rgb_irreversible.j2k", rgb, "-I", "-r", "8", "-n", "3")
opj("rgb_tiles.j2k", rgb, "-t", "16,16", "-n", "2")
opj("rgb_rpcl_precincts.j2k", rgb, "-p", "RPCL", "-c", "[16,16],[8,8]", "-n", "3")
opj("rgb_codeblocks_4x16.j2k", rgb, "-b", "4,16", "-n", "2")
opj("rgb_sop_eph.j2k", rgb, "-SOP", "-EPH", "-n", "3")
opj("rgb_modes.j2k", rgb, "-M", "63", "-n", "3")
opj("rgb_cprl_layers.jp2", rgb, "-p", "CPRL", "-r", "40,20,1", "-n", "3")
opj("rgb_offset.j2k", rgb, "-d", "5,3", "-n", "2")
opj("grey.jp2", grey, "-n", "3")
opj("grey_tiles_pcrl.j2k", grey, "-t", "8,8", "-p", "PCRL", "-n", "2")
opj("rgba.jp2", rgba, "-n", "2")
opj("rgba_lrcp_tiles.j2k", rgba, "-t", "10,10", "-n", "2")
shutil.rmtree(work)

for name in sorted(os.listdir(os.path.join(fixtures, "image", "jpeg2000"))):
    if name.endswith((".jp2", ".j2k")):
        shutil.copy(os.path.join(fixtures, "image", "jpeg2000", name), os.path.join(j2k, "fixture_" + name))

# The hostile codestreams at sizes that decode, and two of them as they are.
write(j2k, "empty_4comp_64.j2k", hostile.codestream(64, 64, 4))
write(j2k, "empty_5comp_16.j2k", hostile.codestream(16, 16, 5, levels=0))
write(j2k, "empty_tiles_9x7.j2k", hostile.codestream(9, 7, 3, tile=(2, 2), levels=0))
write(j2k, "empty_tiny_codeblocks_32.j2k", hostile.codestream(32, 32, 1, code_block=0, precinct=0x11))
for name in ("j2k_4comp_16384.j2k", "j2k_65535_tiles.j2k"):
    shutil.copy(os.path.join(fixtures, "image", "hostile", name), os.path.join(j2k, "hostile_" + name))


def box(kind, content):
    return struct.pack(">I", 8 + len(content)) + kind + content


def jp2(codestream, width, height, components, columns=0):
    header = box(b"ihdr", struct.pack(">IIHBBBB", height, width, components, 7, 7, 0, 0))
    header += box(b"colr", bytes([1, 0, 0]) + struct.pack(">I", 17 if components == 1 and not columns else 16))
    if columns:
        entries = 4
        palette = struct.pack(">HB", entries, columns) + bytes([7] * columns)
        palette += bytes((e * 60 + k * 30) % 256 for e in range(entries) for k in range(columns))
        header += box(b"pclr", palette)
        header += box(b"cmap", b"".join(struct.pack(">HBB", 0, 1, k) for k in range(columns)))
    signature = box(b"jP  ", b"\r\n\x87\n") + box(b"ftyp", b"jp2 \0\0\0\0jp2 ")
    return signature + box(b"jp2h", header) + box(b"jp2c", codestream)


write(j2k, "palette_rgb.jp2", jp2(hostile.codestream(12, 10, 1, levels=1), 12, 10, 1, 3))
write(j2k, "palette_two_columns.jp2", jp2(hostile.codestream(12, 10, 1, levels=1), 12, 10, 1, 2))
write(j2k, "wrapped_rgba.jp2", jp2(hostile.codestream(24, 8, 4, levels=2), 24, 8, 4))
