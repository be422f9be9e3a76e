#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk) starts: its target, working folder,
arguments and description, one "name=value" line each.

    shortcut.py FILE.lnk

The file's layout is the shell link format: a fixed header, the target as a
list of shell items (left out here), the target's path in the link info, and
then the strings (description, relative path, working folder, arguments,
icon) that the header's flags say are there."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


def c_string(data, offset, wide):
    if wide:
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    return data[offset:data.index(b"\0", offset)].decode("cp1252")


def read(path):
    data = open(path, "rb").read()
    size, = struct.unpack_from("<I", data, 0)
    if size != 0x4C or data[4:20] != bytes.fromhex("0114020000000000c000000000000046"):
        raise SystemExit(f"{path}: not a shell link")
    flags, = struct.unpack_from("<I", data, 0x14)
    pos = 0x4C
    if flags & HAS_ID_LIST:
        id_size, = struct.unpack_from("<H", data, pos)
        pos += 2 + id_size
    found = {}
    if flags & HAS_LINK_INFO:
        info_size, header_size, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, pos)
        if info_flags & 1:  # a local path
            if header_size >= 0x24:
                wide_offset, = struct.unpack_from("<I", data, pos + 28)
                found["target"] = c_string(data, pos + wide_offset, True)
            else:
                found["target"] = c_string(data, pos + base_offset, False)
        pos += info_size
    wide = bool(flags & IS_UNICODE)
    for flag, name in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, "relative"),
                       (HAS_WORKING_DIR, "workdir"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON, "icon")):
        if flags & flag:
            count, = struct.unpack_from("<H", data, pos)
            pos += 2
            length = count * 2 if wide else count
            raw = data[pos:pos + length]
            found[name] = (raw.decode("utf-16-le") if wide else raw.decode("cp1252")).rstrip("\0")
            pos += length
    return found


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    for key, value in read(sys.argv[1]).items():
        print(f"{key}={value}")
