"""Item pictures of the catalogue as the dot and puzzle generators need them.

Shared by numbers_gen.py and puzzle_gen.py: reads assets/catalogue.json, finds each
item's SVG (our drawing or the pinned Twemoji file), rasterises it with rsvg-convert
and decodes the PNG, so that both generators see exactly the pixels the baker draws.
"""

import json
import re
import struct
import subprocess
import tempfile
import zlib
from pathlib import Path

ASSETS = Path(__file__).resolve().parent.parent
TWEMOJI = ASSETS / "node_modules" / "@twemoji" / "svg"


def load_catalogue():
    with open(ASSETS / "catalogue.json", encoding="utf-8") as f:
        table = json.load(f)
    items = {int(k): v for k, v in table.items()}
    if sorted(items) != list(range(1, len(items) + 1)):
        raise SystemExit("catalogue.json: item numbers must run 1..N without gaps")
    return items


def slug(item):
    return re.sub(r"[^a-z0-9]+", "-", item["name"].lower()).strip("-")


def source_path(source):
    if source.startswith("twemoji:"):
        path = TWEMOJI / (source.split(":", 1)[1] + ".svg")
        if not path.exists():
            raise SystemExit(f"{path} is missing: run npm ci --prefix assets")
        return path
    return ASSETS / source


def read_svg(source):
    """(viewBox as 4 floats, markup to embed) of an item picture. A Twemoji picture is embedded
    by name: the baker puts its art in from the package, so none is copied into our files."""
    text = source_path(source).read_text(encoding="utf-8")
    text = re.sub(r"<\?xml[^>]*\?>", "", text)
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    root = re.search(r"<svg\b([^>]*)>(.*)</svg>", text, flags=re.S)
    if not root:
        raise SystemExit(f"{source}: no <svg> root")
    attrs, inner = root.group(1), root.group(2)
    vb = re.search(r'viewBox="([^"]+)"', attrs)
    if vb:
        box = tuple(float(v) for v in vb.group(1).replace(",", " ").split())
    else:
        w = re.search(r'width="([\d.]+)', attrs)
        h = re.search(r'height="([\d.]+)', attrs)
        box = (0.0, 0.0, float(w.group(1)), float(h.group(1)))
    if source.startswith("twemoji:"):
        return box, f'<g data-twemoji="{source.split(":", 1)[1]}"/>'
    return box, inner.strip()


def decode_png(data):
    """(width, height, RGBA bytes) of an 8-bit RGBA PNG, as rsvg-convert writes it."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, bytearray(), 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype != 6 or interlace:
                raise ValueError("only 8-bit RGBA, non-interlaced PNG")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(bytes(idat))
    stride = width * 4
    out = bytearray(stride * height)
    prev = bytearray(stride)
    i = 0
    for y in range(height):
        ftype = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        if ftype == 1:
            for x in range(4, stride):
                line[x] = (line[x] + line[x - 4]) & 255
        elif ftype == 2:
            for x in range(stride):
                line[x] = (line[x] + prev[x]) & 255
        elif ftype == 3:
            for x in range(stride):
                left = line[x - 4] if x >= 4 else 0
                line[x] = (line[x] + ((left + prev[x]) >> 1)) & 255
        elif ftype == 4:
            for x in range(stride):
                a = line[x - 4] if x >= 4 else 0
                b = prev[x]
                c = prev[x - 4] if x >= 4 else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return width, height, bytes(out)


def rasterise_svg_text(svg_text, width, height):
    with tempfile.TemporaryDirectory() as tmp:
        src = Path(tmp) / "in.svg"
        src.write_text(svg_text, encoding="utf-8")
        png = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), str(src)],
                             check=True, capture_output=True).stdout
    return decode_png(png)


def rasterise(source, width, height):
    """RGBA pixels of an item picture drawn into width x height, as the baker draws it."""
    png = subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height),
                          str(source_path(source))], check=True, capture_output=True).stdout
    return decode_png(png)


def fmt(v):
    """Short, stable number text for SVG and JSON."""
    r = round(v, 2)
    if r == int(r):
        return str(int(r))
    return f"{r:.2f}".rstrip("0")
