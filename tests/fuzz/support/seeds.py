#!/usr/bin/env python3
"""Writes the seed inputs laid out field by field (the same layouts the tests'
fixtures write) and copies the sample data, one folder per target.
   seeds.py <corpus folder> <source folder>"""
import os
import struct
import sys

corpus, source = sys.argv[1], sys.argv[2]


def put(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def sample(path):
    with open(os.path.join(source, path), "rb") as f:
        return f.read()


le16 = lambda v: struct.pack("<H", v)
le32 = lambda v: struct.pack("<I", v)

# Textures; the first byte picks: 0 .pvr, 1 .ktf, 2 .dds, 3 .tga, 4 .bmp, 5 .psd.
RGBA, DXT1, DXT5 = 2, 3, 4


def pvr(magic, w, h, fmt, sizes):
    head = (b"PVR " if magic else b"XXXX") + le16(w) + le16(h) + le32(fmt) + bytes([len(sizes) - 1, 0, 0, 0])
    head += b"".join(le32(s) for s in sizes + [0] * (8 - len(sizes)))
    return head + b"".join(bytes([0x41 + i]) * s for i, s in enumerate(sizes))


put("texture", "levels.pvr", b"\0" + pvr(False, 8, 4, RGBA, [128, 32, 8]))
put("texture", "dxt5.ktf", b"\1" + pvr(True, 8, 4, DXT5, [32, 16, 16]))


def dds(fourcc, w, h, mips, cube):
    head = bytearray(128)
    head[0:4] = b"DDS "
    struct.pack_into("<IIII", head, 4, 124, 0x1007, h, w)
    struct.pack_into("<I", head, 28, mips)
    head[84:88] = fourcc
    struct.pack_into("<I", head, 112, 0x200 if cube else 0)
    block = 8 if fourcc == b"DXT1" else 16
    body = b""
    for _ in range(6 if cube else 1):
        lw, lh = w, h
        for _ in range(max(mips, 1)):
            body += b"\x55" * (((lw + 3) // 4) * ((lh + 3) // 4) * block)
            lw, lh = max(lw // 2, 1), max(lh // 2, 1)
    return bytes(head) + body


put("texture", "dxt1.dds", b"\2" + dds(b"DXT1", 8, 8, 2, False))
put("texture", "cube.ktf", b"\1" + dds(b"DXT1", 4, 4, 1, True))
put("texture", "font.tga", b"\3" + sample("data/textures/font/basic.tga")[:18 + 16 * 16 * 4])


def tga(type_, w, h, bits, descriptor, pixels):
    return bytes([0, 0, type_]) + bytes(9) + le16(w) + le16(h) + bytes([bits, descriptor]) + pixels


put("texture", "rle.tga", b"\3" + tga(10, 4, 3, 24, 0x20, b"\x83\x10\x20\x30\x03" + b"\x40\x50\x60" * 4 + b"\x83\x01\x02\x03"))


def bmp(w, h):
    row = (w * 3 + 3) // 4 * 4
    pixels = bytes(row * abs(h))
    return b"BM" + le32(54 + len(pixels)) + le32(0) + le32(54) + le32(40) + struct.pack("<ii", w, h) + le16(1) \
        + le16(24) + le32(0) + le32(len(pixels)) + le32(2835) * 2 + le32(0) * 2 + pixels


put("texture", "bottomup.bmp", b"\4" + bmp(3, 2))
put("texture", "topdown.bmp", b"\4" + bmp(2, -2))


def psd(w, h, channels, rle):
    head = b"8BPS" + struct.pack(">H", 1) + bytes(6) + struct.pack(">HIIHH", channels, h, w, 8, 3)
    head += struct.pack(">III", 0, 0, 0)
    if not rle:
        return head + struct.pack(">H", 0) + bytes(range(w * h * channels))
    rows = struct.pack(">H", 2) * (channels * h)
    data = b"".join(bytes([257 - w, c * 40]) for c in range(channels) for _ in range(h))
    return head + struct.pack(">H", 1) + rows + data


put("texture", "raw.psd", b"\5" + psd(4, 3, 3, False))
put("texture", "rle.psd", b"\5" + psd(4, 2, 4, True))

# Volume textures: slices stacked in one TGA (16 x 256 is a 16-cube).
put("volumetexture", "lut.tga", b"\0" + tga(2, 4, 16, 24, 0, bytes(range(4 * 16 * 3 % 256)) * 1 + bytes(4 * 16 * 3 - 4 * 16 * 3 % 256)))
put("volumetexture", "lut.dds", b"\1" + dds(b"DXT1", 4, 16, 1, False))

# Archives, as the archive tests lay them out.
def blob_entry(size, offset, name):
    return le32(size) + le32(0) + le32(offset) + le32(len(name)) + name


put("blob", "three.blob", b"LBRK" + le32(1) + le32(0) + le32(3) + blob_entry(1, 0, b"") + blob_entry(3, 1, b"/a.txt")
    + blob_entry(2, 4, b"/b/c") + b"xabcde" + b"KRBL")

# Configuration: the sample ini files (the first byte 0 reads them as text).
for folder, _, names in os.walk(os.path.join(source, "data/ini")):
    for name in sorted(names):
        if name.endswith(".ini"):
            put("config", name, b"\0" + sample(os.path.relpath(os.path.join(folder, name), source)))

# XML: the sample documents.
for path in ["data/menu/menu.xml", "data/menu/page_main.xml", "data/menu/page_options.xml", "data/fonts/basic.xml",
             "data/sound/sound.xml"]:
    put("xml", os.path.basename(path), sample(path))
put("xml", "mixed.xml", b'<?xml version="1.0"?>\n<p a="x &amp; y" n=1 f=0.5 b=true>\n\t<c />\n\ttext &lt;</p>\n')

# Models: the sample box as text (the binary one comes from makeseeds).
put("kmf", "sample_box.kmf", b"\0" + sample("data/objects/sample_box.kmf"))

# Graphs, as the graph writer saves them.
put("graph", "ring.kgf", b'<?xml version="1.0"?>\n<graph nNodes=3 nEdges=3>\n\t<nodes>\n'
    b'\t\t<node id=0 x=0.000000 y=0.000000 z=0.000000 />\n\t\t<node id=1 x=1.000000 y=0.000000 z=0.000000 />\n'
    b'\t\t<node id=2 x=0.000000 y=0.000000 z=1.000000 />\n\t</nodes>\n\t<edges>\n\t\t<edge start=0 end=1 />\n'
    b'\t\t<edge start=1 end=2 />\n\t\t<edge start=2 end=0 />\n\t</edges>\n</graph>\n')

# Sound: the sample description and the project of the sound tests.
put("soundxml", "sound.xml", b"\0" + sample("data/sound/sound.xml"))
put("soundxml", "sound.xml.bin", b"\1" + sample("data/sound/sound.xml"))
put("xap", "small.xap", sample("tests/sound/fixtures/small.xap"))


def wav(tag, channels, rate, bits, samples, extra=b"", before=b""):
    align = channels * bits // 8
    fmt = le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits) + extra
    body = b"WAVE" + b"fmt " + le32(len(fmt)) + fmt + before + b"data" + le32(len(samples)) + samples
    return b"RIFF" + le32(len(body)) + body


put("wave", "stereo.wav", b"\0" + wav(1, 2, 22050, 16, bytes(range(1, 9))))
put("wave", "list.wav", b"\0" + wav(1, 1, 8000, 8, bytes(16), before=b"LIST" + le32(4) + b"INFO"))
put("wave", "adpcm.wav", b"\0" + wav(2, 1, 22050, 4, bytes(32), extra=le16(2) + le16(0x3f4)))
put("wave", "music.mp3", b"\3" + b"ID3\3\0\0\0\0\0\0" + bytes(32))

# The start-up block as the packer writes it: entries, then size and magic.
def block(program, entries):
    directory = sum(8 + len(n) + 1 for n, _ in entries)
    offset = len(program) + directory
    out = b""
    for name, value in entries:
        out += le32(offset) + le32(len(value)) + name + b"\0"
        offset += len(value)
    out += b"".join(v for _, v in entries)
    out += le32(len(out) + 8) + b"KRVA"
    return program + out


put("startup", "block", block(b"\x7fELF" + bytes(12), [(b"init", b"initBrevoldtrack();")]))
put("startup", "tool", b"initTool(3);")

# Fonts (the first byte 0) and language files (1).
put("font", "basic.xml", b"\0" + sample("data/fonts/basic.xml"))
put("font", "language.txt", b"\1" + b"menu_start\tStart\r\nmenu_quit\tQuit\nbad line\n\tno name\n")

# Profiles: the first byte 1 is the racing game (file @@ backup), 0 the castle game (main @@ zombie mode).
racing = le32(888) + le32(0) + bytes([1, 1, 1, 2, 2, 2, 2, 0]) + le32(5) + bytes(5 * 888)
put("profiles", "racing", b"\1" + racing + b"@@" + racing)
castle = le32(1320) + le32(1) + b"Player" + bytes(1320 - 6) + le32(0) + bytes([80, 70, 1])
zombie = le32(304) + bytes(304 * 3)
put("profiles", "castle", b"\0" + castle + b"@@" + zombie)
put("profiles", "castle1032", b"\0" + le32(1032) + le32(1) + bytes(1032))

# Connection streams: two read sizes, then packets of length (u16, header included), client, payload.
def packet(client, payload):
    return le16(3 + len(payload)) + bytes([client]) + payload


put("socket", "packets", bytes([6, 200]) + packet(1, b"hello") + packet(2, b"start\0") + packet(4, bytes(300))
    + packet(2, b""))

# Race-control messages as a station sends them, one a line.
put("racecontrol", "race", b"your uid: 7\nplayer0Name:Anna\nstart\nrestart\npanic\nnopanic\nFINISH\n"
    b"leaderboard start:\nLeaderboard: 1. Anna J\xc3\xb6rg : 61.25\nLeaderboard: 2. Fuzz x: 70.5\n")

# Answers of a web server, "@@" where it pauses.
put("http", "ok", b"HTTP/1.0 200 OK\r\nContent-Le@@ngth: 6\r\n\r\nabcdef")
put("http", "notfound", b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
put("http", "nolength", b"HTTP/1.0 200 OK\r\nServer: x\r\n\r\nbody without a length")
put("http", "partial", b"HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 0-3/4\r\nContent-Length: 4\r\n\r\nabcd")

# Menus: the sample menu naming the one page the target writes, "@@", then that page.
menu = sample("data/menu/menu.xml").replace(b"menu/page_main.xml", b"menu/page.xml")
put("menu", "main", menu + b"@@" + sample("data/menu/page_main.xml"))
put("menu", "options", menu + b"@@" + sample("data/menu/page_options.xml"))

# A LAN peer's stream after its welcome, packages as the server tests lay them out:
# marker, type, three unused bytes, size (header included), payload, trailer.
def lan(type_, payload, marker=0x0ABCDEF0, trailer=0):
    return le32(marker) + bytes([type_, 0, 0, 0]) + le32(12 + len(payload)) + payload + le32(trailer)


put("lanserver", "data", lan(5, b"good") + lan(0, struct.pack("<f", 0.25)) + lan(3, b""))
put("lanserver", "pong", lan(1, struct.pack("<f", 1.5)) + lan(5, bytes(64)))

# Levels: the sample level (its model is written beside it by the target).
put("level", "sample_ground.klf", sample("data/levels/sample_ground.klf"))

# The LAN host facing datagrams ("@@" between them): whole packages from a
# joined player's address, a kick among them.
put("landatagram", "kick", lan(4, bytes([1, 0])) + b"@@" + lan(5, b"slot") + b"@@" + lan(0, struct.pack("<f", 2.0)))
put("landatagram", "welcome", lan(2, le32(0x0ABCDEF0) + le32(7) + bytes([1, 0, 0, 0])))

# A hostile host: its stream (a welcome, then packages), "@@", datagrams.
welcome = lan(2, le32(0x0ABCDEF0) + le32(99) + bytes([1, 0, 0, 0]))
put("lanclient", "welcome", welcome + lan(5, b"race", trailer=99) + lan(0, struct.pack("<f", 1.0), trailer=99)
    + b"@@" + lan(5, b"dgram", trailer=99))
put("lanclient", "rewelcome", welcome + lan(2, le32(0x0ABCDEF0) + le32(5) + bytes([3, 0, 0, 0]), trailer=99)
    + lan(4, bytes([0, 2]), trailer=5))
put("lanclient", "hugesize", welcome + le32(0x0ABCDEF0) + bytes([5, 0, 0, 0]) + le32(0xFFFFFFF0))

# The racing game's menu (first byte 0) and HUD (1) descriptions.
put("racingmenu", "menu.xml", b"\0" + sample("data/menu.xml"))
put("racingmenu", "hud.xml", b"\1" + sample("data/hud.xml"))

# Profile round trips: the same layouts as the profiles target.
put("profileroundtrip", "racing", b"\1" + racing)
put("profileroundtrip", "castle", b"\0" + castle + b"@@" + zombie)
put("profileroundtrip", "empty", b"\1")


# Race-state messages: the transmitter's (tag, then items: open, kind, close,
# body) and the organizer's (tag, count, update records).
def record(user, name, data):
    return bytes([250]) + le32(user) + name + b"\0" + le32(len(data)) + data + bytes([176])


def transmitter(*items):
    return le32(0xFAB00002) + b"".join(items)


def item(kind, body):
    return bytes([0xAD, kind, 0xDA]) + body


def car_state(counter, owner, x):
    block = bytearray(112)
    struct.pack_into("<If", block, 0, counter, x)
    struct.pack_into("<9f", block, 40, 1, 0, 0, 0, 1, 0, 0, 0, 1)
    block[108] = owner
    return bytes(block)


def sync(name, owner):
    return name.ljust(128, b"\0") + bytes([owner])


organizer = le32(0xFAB00001) + le32(2) + record(255, b"startCountdown", struct.pack("<f", 3e38)) \
    + record(1, b"player1LoadFinished", le32(1))
put("lanrecords", "race", b"\x02" + transmitter(item(0xFF, record(255, b"countdown", struct.pack("<f", 12.5))),
                                               item(0xFF, record(1, b"player1Score", le32(500)))) + b"@@" + organizer)
put("lanrecords", "cars", b"\x03" + transmitter(item(0x44, sync(b"CAR (LAN PLAYER): Peer", 1)),
                                               item(0xAA, car_state(5, 1, 2.0)), item(0x11, b"")))

# A player's lobby records to the hosting lobby (the first byte picks the player).
put("lanlobby", "slot", b"\x00" + le32(0xFAB00001) + le32(3) + record(1, b"lobbyPlayer1Car", le32(3))
    + record(1, b"lobbyPlayer1Name", b"Bob".ljust(32, b"\0")) + record(1, b"lobbyPlayer1Timeout", struct.pack("<f", 1e30))
    + b"@@" + le32(0xFAB00001) + le32(2) + record(2, b"lobbyPlayer1Ready", le32(1))
    + record(255, b"lobbyLapNumber", le32(0xFFFFFFFF)))
