#!/usr/bin/python3
"""Draws the editor bundle's pictures: the splash page pagetitle.png (384 x 384),
the file browsers' icons in browser_icons/ (32 x 32), one per file kind, and the
programs' desktop icon velmora.png (256 x 256)."""
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def font(size):
    try:
        return ImageFont.truetype(FONT, size)
    except OSError:
        return ImageFont.load_default()


def splash():
    im = Image.new("RGB", (384, 384), (40, 44, 52))
    d = ImageDraw.Draw(im)
    for y in range(384):  # a vertical shade
        c = 40 + y * 30 // 384
        d.line([(0, y), (383, y)], fill=(c, c + 4, c + 14))
    d.polygon([(192, 70), (282, 230), (102, 230)], outline=(230, 200, 120), width=6)
    d.text((192, 280), "Velmora", font=font(44), fill=(240, 240, 240), anchor="mm")
    d.text((192, 330), "3D world editor", font=font(18), fill=(190, 190, 200), anchor="mm")
    im.save(os.path.join(HERE, "pagetitle.png"), optimize=True)


ICONS = {  # file, colour, label
    "folder.png": ((220, 180, 80), ""),
    "bitmap1.png": ((200, 200, 200), "TXT"),
    "bmp_3d.png": ((90, 160, 230), "3D"),
    "bmp_bank.png": ((150, 110, 200), "BNK"),
    "bmp_qel.png": ((80, 190, 120), "QEL"),
    "bmp_qelvr.png": ((60, 150, 100), "VR"),
    "bmp_other.png": ((150, 150, 150), "?"),
    "bmp_pic.png": ((230, 120, 90), "PIC"),
    "bmp_shd.png": ((230, 200, 80), "SHD"),
    "bmp_sound.png": ((100, 200, 210), "SND"),
    "video.png": ((210, 90, 140), "VID"),
    "fichiers.png": ((170, 170, 120), "..."),
}


def icons():
    for name, (colour, label) in ICONS.items():
        im = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
        d = ImageDraw.Draw(im)
        if name == "folder.png":
            d.rectangle([2, 6, 14, 10], fill=colour)
            d.rectangle([2, 9, 29, 27], fill=colour, outline=(120, 90, 30))
        else:
            d.polygon([(5, 2), (21, 2), (27, 8), (27, 29), (5, 29)], fill=(250, 250, 250), outline=(90, 90, 90))
            d.rectangle([7, 17, 25, 27], fill=colour)
            d.text((16, 22), label, font=font(8), fill=(255, 255, 255), anchor="mm")
        im.save(os.path.join(HERE, "browser_icons", name), optimize=True)


def desktop_icon():
    """The splash page's triangle on a rounded dark square, transparent around it."""
    im = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.rounded_rectangle([8, 8, 247, 247], radius=40, fill=(44, 48, 58, 255), outline=(90, 96, 110, 255), width=4)
    d.polygon([(128, 40), (218, 196), (38, 196)], outline=(230, 200, 120, 255), width=14)
    d.text((128, 222), "Velmora", font=font(26), fill=(240, 240, 240, 255), anchor="mm")
    im.save(os.path.join(HERE, "velmora.png"), optimize=True)


if __name__ == "__main__":
    splash()
    icons()
    desktop_icon()
