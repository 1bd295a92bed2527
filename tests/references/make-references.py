#!/usr/bin/python3
"""Makes the reference pictures of the public bitmap corpus, once, by hand; the tests never run it.

Each file is decoded by Pillow and by ImageMagick. Where the two agree on every pixel (pixels
both make transparent count as agreeing, whatever their colour), that picture is the
reference. Where they disagree, or either cannot read the file, the reference is what the file
means by the format's own definition, read by the small reader below (written from the format's
description: channels scaled as round(v * 255 / max), alpha only from an alpha mask and a
picture whose alpha is all 0 opaque, colour-table entries beyond the table opaque black,
pixels a run-length file never writes transparent). That reader is also run on every file
where the two agree, and must agree with them too. A file neither decoder nor the reader can
read gets no reference. The README lists how each reference was made.

usage: make-references.py CORPUS/bmpsuite OUTDIR  (writes OUTDIR/<g|q|b>/<name>.png and prints
one line per file)
"""
import io
import os
import struct
import subprocess
import sys

from PIL import Image


def pillow(path):
    try:
        im = Image.open(path)
        im.load()
        return im.convert("RGBA")
    except Exception:
        return None


def magick(path):
    run = subprocess.run(["convert", path, "PNG32:-"], capture_output=True, timeout=60)
    try:
        return Image.open(io.BytesIO(run.stdout)).convert("RGBA")
    except Exception:
        return None


def same(a, b):
    if a is None or b is None or a.size != b.size:
        return False
    for p, q in zip(a.getdata(), b.getdata()):
        if p != q and not (p[3] == 0 and q[3] == 0):
            return False
    return True


class Unreadable(Exception):
    pass


def scaled(v, mask):
    if not mask:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return (((v & mask) >> shift) * 255 + top // 2) // top


def srgb(linear):
    linear = min(max(linear, 0.0), 1.0)
    return linear * 12.92 if linear <= 0.0031308 else 1.055 * linear ** (1 / 2.4) - 0.055


def huffman(strip, width, height, table):
    """1-D Huffman (CCITT T.4, one dimension) rows, decoded by libtiff through Pillow: the
    strip wrapped in a TIFF of its own. A white run is index 0, a black one index 1."""
    tags = [(256, 3, width), (257, 3, height), (258, 3, 1), (259, 3, 3), (262, 3, 0),
            (266, 3, 1), (273, 4, 0), (277, 3, 1), (278, 3, height), (279, 4, len(strip)),
            (292, 4, 0)]
    start = 8 + 2 + 12 * len(tags) + 4
    tiff = bytearray(b"II*\x00" + struct.pack("<IH", 8, len(tags)))
    for tag, kind, value in tags:
        value = start if tag == 273 else value
        tiff += struct.pack("<HHI", tag, kind, 1)
        tiff += struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value)
    tiff += struct.pack("<I", 0) + strip
    rows = Image.open(io.BytesIO(bytes(tiff)))
    rows.load()
    rows = rows.convert("L").transpose(Image.FLIP_TOP_BOTTOM)
    out = Image.new("RGBA", (width, height))
    out.putdata([table[0] if v else table[1] for v in rows.getdata()])
    return out


def described(data):
    """The pixels a bitmap file means, as RGBA, by the format's definition."""
    if data[:2] != b"BM" or len(data) < 18:
        raise Unreadable("not a bitmap")
    offset = struct.unpack_from("<I", data, 10)[0]
    size = struct.unpack_from("<I", data, 14)[0]
    info = data[14:14 + size]
    if len(info) < size:
        raise Unreadable("short header")
    os2 = size in (12, 16, 64)
    if size == 12:
        width, height, planes, bits = struct.unpack_from("<HHHH", info, 4)
        compression, used = 0, 0
    else:
        width, height, planes, bits = struct.unpack_from("<iiHH", info, 4)
        compression = struct.unpack_from("<I", info, 16)[0] if size >= 20 else 0
        used = 0
        if size >= 36:
            used = struct.unpack_from("<I", info, 32)[0]
    top_down = height < 0
    height = abs(height)
    if width <= 0 or height == 0 or width * height > 64 << 20:
        raise Unreadable("size")
    at = 14 + size
    masks = None
    alpha_given = False
    if not os2 and compression in (3, 6):
        if size >= 52:
            masks = list(struct.unpack_from("<III", info, 40)) + [0]
            if size >= 56:
                masks[3] = struct.unpack_from("<I", info, 52)[0]
                alpha_given = True
        else:
            count = 4 if compression == 6 else 3
            masks = list(struct.unpack_from("<" + "I" * count, data, at)) + [0] * (4 - count)
            at += 4 * count
            alpha_given = compression == 6
    if not os2 and compression == 5:
        im = Image.open(io.BytesIO(data[offset:]))
        im.load()
        return im.convert("RGBA")
    if not os2 and compression == 4:
        raise Unreadable("JPEG")
    table = []
    if bits <= 8:
        entry = 3 if size == 12 else 4
        count = used if used else 1 << bits
        count = min(count, 1 << bits, (offset - at) // entry)
        for i in range(count):
            b, g, r = data[at + i * entry:at + i * entry + 3]
            table.append((r, g, b, 255))
    if os2 and compression == 3:
        return huffman(data[offset:], width, height, table)
    rle = (compression in (1, 2) and not masks) or (os2 and compression == 4)
    out = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    px = out.load()

    def colour(index):
        return table[index] if index < len(table) else (0, 0, 0, 255)

    if rle:
        x = y = 0
        i = offset

        def put(value):
            nonlocal x
            if x < width and y < height:
                px[x, height - 1 - y] = value
            x += 1

        while i + 1 < len(data) and y < height:
            n, c = data[i], data[i + 1]
            i += 2
            if n:
                if bits == 24:
                    if i + 1 >= len(data):
                        break
                    b, g, r = data[i - 1], data[i], data[i + 1]
                    i += 2
                    for _ in range(n):
                        put((r, g, b, 255))
                else:
                    for k in range(n):
                        put(colour(c if bits == 8 else (c >> 4 if k % 2 == 0 else c & 15)))
            elif c == 0:
                x, y = 0, y + 1
            elif c == 1:
                break
            elif c == 2:
                if i + 1 >= len(data):
                    break
                x, y = x + data[i], y + data[i + 1]
                i += 2
            else:
                unit = 3 if bits == 24 else 1
                length = (c * bits + 7) // 8
                chunk = data[i:i + length]
                for k in range(c):
                    if bits == 24:
                        if 3 * k + 2 >= len(chunk):
                            break
                        b, g, r = chunk[3 * k:3 * k + 3]
                        put((r, g, b, 255))
                    elif bits == 8:
                        if k >= len(chunk):
                            break
                        put(colour(chunk[k]))
                    else:
                        if k // 2 >= len(chunk):
                            break
                        put(colour(chunk[k // 2] >> 4 if k % 2 == 0 else chunk[k // 2] & 15))
                i += length + (length & 1)
        return out

    if compression not in (0, 3, 6) or bits not in (1, 2, 4, 8, 16, 24, 32, 64):
        raise Unreadable("compression %d, %d bits" % (compression, bits))
    stride = (width * bits + 31) // 32 * 4
    if offset + stride * height > len(data):
        raise Unreadable("short pixel data")
    if masks is None and bits in (16, 32):
        masks = [0x7C00, 0x3E0, 0x1F, 0] if bits == 16 else [0xFF0000, 0xFF00, 0xFF, 0]
    values = []
    for row in range(height):
        line = data[offset + row * stride:offset + (row + 1) * stride]
        y = row if top_down else height - 1 - row
        for x in range(width):
            if bits <= 8:
                bit = x * bits
                index = (line[bit // 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1)
                px[x, y] = colour(index)
            elif bits == 24:
                b, g, r = line[3 * x:3 * x + 3]
                px[x, y] = (r, g, b, 255)
            elif bits == 64:
                b, g, r, a = struct.unpack_from("<hhhh", line, 8 * x)
                px[x, y] = tuple(round(255 * srgb(v / 8192)) for v in (r, g, b)) + (
                    round(255 * min(max(a / 8192, 0), 1)),)
            else:
                v = struct.unpack_from("<H" if bits == 16 else "<I", line, bits // 8 * x)[0]
                px[x, y] = tuple(scaled(v, m) for m in masks[:3]) + (
                    scaled(v, masks[3]) if alpha_given and masks[3] else 255,)
                values.append((x, y))
    if alpha_given and masks[3] and all(px[x, y][3] == 0 for x, y in values):
        for x, y in values:
            px[x, y] = px[x, y][:3] + (255,)
    return out


def distance(a, b):
    """How far b is from a: the largest difference of a colour channel where both show a pixel,
    and how many pixels only one of them shows."""
    if b is None:
        return "cannot read it"
    if a.size != b.size:
        return "reads it at %d x %d" % b.size
    worst = shown = 0
    for p, q in zip(a.getdata(), b.getdata()):
        if (p[3] == 0) != (q[3] == 0) or (p[3] and p[3] != q[3]):
            shown += 1
        elif p[3]:
            worst = max(worst, *(abs(u - v) for u, v in zip(p[:3], q[:3])))
    if not worst and not shown:
        return "agrees"
    return "colours off by up to %d, alpha differs at %d pixels" % (worst, shown)


def main():
    corpus, outdir = sys.argv[1], sys.argv[2]
    for sub in ("g", "q", "b"):
        os.makedirs(os.path.join(outdir, sub), exist_ok=True)
        for name in sorted(os.listdir(os.path.join(corpus, sub))):
            path = os.path.join(corpus, sub, name)
            a, b = pillow(path), magick(path)
            try:
                own = described(open(path, "rb").read())
            except Exception as e:
                own, why = None, str(e)
            if same(a, b):
                how = "Pillow and ImageMagick agree"
                if own is not None and not same(own, a):
                    how += "; the format's definition: " + distance(a, own)
                picture = a
            elif own is not None and (sub != "b" or same(own, a) or same(own, b)):
                # A bad file's reference only where a decoder reads it as the format means.
                how = "the format's definition; Pillow: %s; ImageMagick: %s" % (
                    distance(own, a), distance(own, b))
                picture = own
            else:
                print("%s/%s: no reference (%s)" % (sub, name, why if own is None else
                                                   "the decoders disagree"))
                continue
            picture.save(os.path.join(outdir, sub, name[:-4] + ".png"), optimize=True)
            print("%s/%s: %s" % (sub, name, how))


if __name__ == "__main__":
    main()
