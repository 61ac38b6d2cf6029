#!/usr/bin/env python3
"""Builds 2052.lan (UTF-16 LE with a byte-order mark, CR LF line ends) from
its UTF-8 source 2052.src, so the Chinese texts can be edited as plain UTF-8.

Run from anywhere:  python3 data/language/make-2052.py
"""
import pathlib

here = pathlib.Path(__file__).resolve().parent
text = (here / "2052.src").read_text(encoding="utf-8")
lines = text.replace("\r\n", "\n").rstrip("\n").split("\n")
data = "\r\n".join(lines) + "\r\n"
(here / "2052.lan").write_bytes(b"\xff\xfe" + data.encode("utf-16-le"))
