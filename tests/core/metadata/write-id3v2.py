#!/usr/bin/python3
"""Writes an ID3v2 tag with mutagen, for the tests that read it back.

Usage: write-id3v2.py FILE VERSION ENCODING ID=VALUE...
VERSION is 3 or 4; ENCODING is ID3v2's text encoding number (0 Latin-1, 1 UTF-16 with BOM, 2 UTF-16BE,
3 UTF-8). COMM takes the value as the text of a comment without a description.
"""
import sys

from mutagen.id3 import COMM, ID3, Frames

path, version, encoding = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
tags = ID3()
for pair in sys.argv[4:]:
    frame_id, value = pair.split("=", 1)
    if frame_id == "COMM":
        tags.add(COMM(encoding=encoding, lang="eng", desc="", text=[value]))
    else:
        tags.add(Frames[frame_id](encoding=encoding, text=[value]))
# No ID3v1 tag and little padding: the reading tests decide what else the file holds.
tags.save(path, v2_version=version, v1=0, padding=lambda info: 64)
