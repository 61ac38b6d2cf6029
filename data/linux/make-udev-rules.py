#!/usr/bin/env python3
"""Writes the udev rules that let the logged-in user open the hidraw nodes of
every mouse and receiver identity the catalogue (config.xml) lists.

    make-udev-rules.py CONFIG_XML [OUTPUT]     (OUTPUT defaults to standard output)

Each distinct vendor/product pair gets one rule; the seat's user gets access
through the "uaccess" tag, so no group membership or world-writable node is
needed.
"""
import sys
import xml.etree.ElementTree as ET


def hex4(text):
    """A vid/pid attribute ("0x1209", "1209") as four lower-case hex digits."""
    value = text.strip().lower()
    if value.startswith("0x"):
        value = value[2:]
    number = int(value, 16)
    if not 0 <= number <= 0xFFFF:
        raise ValueError(text)
    return "%04x" % number


def identities(config_path):
    """(vid, pid) -> model names, in catalogue order."""
    root = ET.parse(config_path).getroot()
    seen = {}
    for mouse in root.iter("mouse"):
        name = mouse.get("name", "?")
        for mode in mouse.findall("mode"):
            vid, pid = mode.get("vid"), mode.get("pid")
            if vid is None or pid is None:
                continue
            try:
                pair = (hex4(vid), hex4(pid))
            except ValueError:
                sys.stderr.write("make-udev-rules: skipping %s:%s of %s\n" % (vid, pid, name))
                continue
            names = seen.setdefault(pair, [])
            if name not in names:
                names.append(name)
    return seen


def rules(config_path):
    lines = [
        "# Generated from config.xml by make-udev-rules.py; do not edit.",
        "# The logged-in user may open the mice's and receivers' HID interfaces.",
    ]
    for (vid, pid), names in identities(config_path).items():
        lines.append("# " + ", ".join(names))
        lines.append('SUBSYSTEM=="hidraw", ATTRS{idVendor}=="%s", ATTRS{idProduct}=="%s", TAG+="uaccess"' % (vid, pid))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 1
    try:
        text = rules(argv[1])
    except (OSError, ET.ParseError) as error:
        sys.stderr.write("make-udev-rules: %s\n" % error)
        return 1
    if len(argv) == 3:
        with open(argv[2], "w", encoding="utf-8") as out:
            out.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
