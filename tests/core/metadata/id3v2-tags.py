#!/usr/bin/python3
"""Makes and reads ID3v2 tags with mutagen, for the tests of the tag writer.

Usage:
  id3v2-tags.py make FILE VERSION ENCODING PADDING FRAME...
  id3v2-tags.py dump FILE

make: VERSION 3 or 4; ENCODING is ID3v2's text encoding number (0 Latin-1, 1 UTF-16 with BOM, 3 UTF-8,
which mutagen writes as UTF-16 in 2.3); PADDING the bytes of padding after the frames. A FRAME is
ID=VALUE for a text frame, or one of:
  COMM:LANG:DESC=TEXT   a comment with its language and description
  TXXX:DESC=TEXT        a user text
  PRIV:OWNER=HEX        private data
  APIC=SIZE             a JPEG cover of SIZE bytes of made-up data
dump: one line a frame, sorted, as mutagen reads them, and a first line with the version.
"""
import hashlib
import sys

from mutagen.id3 import APIC, COMM, ID3, PRIV, TXXX, Frames


def make(path, version, encoding, padding, frames):
    tags = ID3()
    for frame in frames:
        key, value = frame.split("=", 1)
        parts = key.split(":")
        if parts[0] == "COMM":
            tags.add(COMM(encoding=encoding, lang=parts[1], desc=parts[2], text=[value]))
        elif parts[0] == "TXXX":
            tags.add(TXXX(encoding=encoding, desc=parts[1], text=[value]))
        elif parts[0] == "PRIV":
            tags.add(PRIV(owner=parts[1], data=bytes.fromhex(value)))
        elif parts[0] == "APIC":
            size = int(value)
            data = b"\xff\xd8\xff\xe0" + bytes((i * 7 + 3) & 0xFF for i in range(size - 4))
            tags.add(APIC(encoding=encoding, mime="image/jpeg", type=3, desc="Cover", data=data))
        else:
            tags.add(Frames[parts[0]](encoding=encoding, text=[value]))
    tags.save(path, v2_version=version, v1=0, padding=lambda info: padding)


def dump(path):
    tags = ID3(path)
    print("v2.%d" % tags.version[1])
    lines = []
    for key, frame in tags.items():
        if isinstance(frame, APIC):
            value = "%s %d %s %s" % (frame.mime, frame.type, frame.desc, hashlib.sha1(frame.data).hexdigest())
        elif isinstance(frame, PRIV):
            value = frame.data.hex()
        elif isinstance(frame, COMM):
            value = "%s|%s|%s" % (frame.lang, frame.desc, "/".join(frame.text))
        elif hasattr(frame, "text"):
            value = "/".join(str(t) for t in frame.text)
        else:
            value = repr(frame)
        lines.append("%s=%s" % (key, value))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6:])
    else:
        dump(sys.argv[2])
