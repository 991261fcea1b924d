#!/usr/bin/python3
# Writes the seed corpus of the picture_header fuzz target into corpus/picture_header/: a tiny
# valid file of each format the header walker reads, made byte by byte, and a few broken ones
# (cut short, declaring more than they hold, with values no writer produces). Run it from any
# folder; it replaces the files it writes and leaves others alone.
import os
import struct
import zlib

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "picture_header")


def bitmap(width, height, bits=24, compression=0, data=None, palette=b"", info=40):
    row = (width * bits + 31) // 32 * 4
    if data is None:
        data = bytes(row * abs(height))
    offset = 14 + info + len(palette)
    if info == 12:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        header = struct.pack("<IiiHHIIiiII", info, width, height, 1, bits, compression,
                             len(data), 2835, 2835, len(palette) // 4, 0)
        header += bytes(info - len(header))
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + palette + data


def rle8(width, height):
    palette = bytes([0, 0, 255, 0, 0, 160, 0, 0])
    data = b""
    for y in range(height):
        data += bytes([0, 3, 0, 1, 0, 0])  # an absolute run of three pixels, padded
        data += bytes([width - 3, y % 2, 0, 0])  # a run, then the end of the line
    data += bytes([0, 2, 1, 1, 0, 1])  # a delta, then the end of the bitmap
    return bitmap(width, height, 8, 1, data, palette)


def png(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + bytes(width * 3) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def icon(images, kind=1):
    # images: (directory width, directory height, image bytes)
    head = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    directory, data = b"", b""
    for width, height, image in images:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image),
                                 offset + len(data))
        data += image
    return head + directory + data


def icon_bitmap(width, height):
    # The bitmap of an icon: an information header whose height counts the mask rows too, the
    # colour rows (32 bits a pixel), the mask rows (1 bit a pixel).
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + bytes(width * 4 * height) + bytes((width + 31) // 32 * 4 * height)


def gif(width, height, screen=None, frame_at=(0, 0)):
    screen = screen or (width, height)
    head = b"GIF89a" + struct.pack("<HHBBB", screen[0], screen[1], 0x80, 0, 0) + bytes(6)
    control = b"\x21\xf9\x04\x00\x00\x00\x00\x00"
    # Four colours, minimum code size 2: each pixel (index 0) after a clear code (4), so that the
    # table never grows and every code keeps 3 bits; then the end code (5).
    codes = [4, 0] * (width * height) + [5]
    bits, count, packed = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += 3
        while count >= 8:
            packed.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        packed.append(bits & 0xFF)
    blocks = b"".join(bytes([len(packed[i:i + 255])]) + packed[i:i + 255] for i in range(0, len(packed), 255))
    image = b"\x2c" + struct.pack("<HHHHB", frame_at[0], frame_at[1], width, height, 0)
    return head + control + image + b"\x02" + blocks + b"\x00\x3b"


def jpeg(width, height):
    # Baseline, one grey component, 8 × 8 blocks that are all 0: one Huffman code each for the DC
    # difference 0 and the end of block, so every block is the two bits "00".
    def segment(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    bits = "00" * blocks
    bits += "1" * (-len(bits) % 8)
    scan = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)).replace(b"\xff", b"\xff\x00")
    one_code = bytes([1] + [0] * 15)
    return (b"\xff\xd8" + segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
            + segment(0xDB, b"\x00" + bytes([1] * 64))
            + segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
            + segment(0xC4, b"\x00" + one_code + b"\x00") + segment(0xC4, b"\x10" + one_code + b"\x00")
            + segment(0xDA, b"\x01\x01\x00\x00\x3f\x00") + scan + b"\xff\xd9")


seeds = {
    "bmp-24bit": bitmap(3, 2),
    "bmp-top-down-1bit": bitmap(9, -3, 1, palette=bytes(8)),
    "bmp-os2-core-header": bitmap(2, 2, 1, info=12, palette=bytes(6)),
    "bmp-bitfields-v5": bitmap(2, 2, 32, 3, info=124),
    "bmp-rle8": rle8(8, 3),
    "bmp-rows-cut-short": bitmap(16, 16)[:100],
    "bmp-zero-width": bitmap(0, 4),
    "ico-bitmap": icon([(4, 4, icon_bitmap(4, 4))]),
    "ico-png-and-bitmap": icon([(2, 2, icon_bitmap(2, 2)), (0, 0, png(3, 3))]),
    "ico-image-past-end": icon([(4, 4, icon_bitmap(4, 4))])[:40],
    "ico-header-past-short-image": icon([(1, 1, b"")]) + icon_bitmap(300, 300)[:12],
    "cur": icon([(2, 2, icon_bitmap(2, 2))], kind=2),
    "gif": gif(3, 2),
    "gif-frame-beyond-screen": gif(4, 4, screen=(2, 2), frame_at=(3, 1)),
    "gif-trailer-before-image": gif(2, 2)[:19] + b"\x3b",
    "gif-cut-in-image-data": gif(8, 8)[:-6],
    "jpeg": jpeg(8, 8),
    "jpeg-two-blocks": jpeg(16, 8),
    "jpeg-no-end": jpeg(8, 8)[:-2],
    "jpeg-end-before-scan": jpeg(8, 8)[:2] + b"\xff\xd9",
    "png": png(2, 2),
    "webp": b"RIFF\x1a\x00\x00\x00WEBPVP8L\x0d\x00\x00\x00\x2f\x00\x00\x00\x10\x07\x10\x11\x11\x88\x88\xfe\x07\x00",
    "tiff-big-endian": b"MM\x00*\x00\x00\x00\x08\x00\x00",
    "wmf-placeable": b"\xd7\xcd\xc6\x9a" + bytes(18),
    "wmf-plain-v3": struct.pack("<HHHIHIH", 1, 9, 0x0300, 12, 0, 3, 0) + struct.pack("<IH", 3, 0),
    "wmf-plain-v1-disk": struct.pack("<HHHIHIH", 2, 9, 0x0100, 12, 0, 3, 0) + struct.pack("<IH", 3, 0),
    "emf-header": struct.pack("<II", 1, 88) + bytes(32) + b" EMF" + bytes(48),
}

os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
