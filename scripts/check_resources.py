#!/usr/bin/env python3
"""Checks the resources of vendaro2.exe as Windows reads them.

    check_resources.py <vendaro2.exe> <vendaro2.rc>

Reads the executable's resource directory with wrestool (icoutils) and
checks: the icon group MAINICON with its twelve images (48, 32, 24 and 16
pixels, each in 16 colours, 256 colours and 32-bit colour); the version record
(the version of the .rc file the build generated, in both numeric fields
and in "FileVersion", "ProductVersion" "2.0.0.0", Slovak with code page
1250, and the text fields as the .rc file gives them); the manifest asking for the common controls version 6.
Prints what it found and exits 1 on the first difference.
"""

import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

SLOVAK = 0x041B
CODE_PAGE = 1250
ICON_SIZES = (48, 32, 24, 16)
ICON_DEPTHS = (4, 8, 32)


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def wrestool(*args):
    result = subprocess.run(["wrestool", *args], capture_output=True, check=False)
    if result.returncode != 0:
        fail(f"wrestool {' '.join(args)}: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def resource_list(exe):
    """(type, name, language) of every resource, as wrestool names them."""
    entries = []
    for line in wrestool("-l", exe).decode().splitlines():
        fields = {k: v.strip("'") for k, v in re.findall(r"--(type|name|language)=(\S+)", line)}
        entries.append((fields.get("type"), fields.get("name"), fields.get("language")))
    return entries


def check_icon(exe, entries):
    groups = [e for e in entries if e[0] == "14"]
    if [g[1] for g in groups] != ["MAINICON"]:
        fail(f"icon groups {[g[1] for g in groups]}, expected only MAINICON")
    with tempfile.TemporaryDirectory() as folder:
        ico = Path(folder) / "mainicon.ico"
        ico.write_bytes(wrestool("-x", "--type=14", "--name=MAINICON", exe))
        listing = subprocess.run(
            ["icotool", "-l", str(ico)], capture_output=True, text=True, check=True
        ).stdout
    images = []
    for line in listing.splitlines():
        f = dict(re.findall(r"--(width|height|bit-depth)=(\d+)", line))
        images.append((int(f["width"]), int(f["height"]), int(f["bit-depth"])))
    expected = sorted((s, s, d) for s in ICON_SIZES for d in ICON_DEPTHS)
    if sorted(images) != expected:
        fail(f"MAINICON holds {sorted(images)}, expected {expected}")
    single = [e for e in entries if e[0] == "3"]
    if len(single) != len(expected):
        fail(f"{len(single)} icon images in the file, expected {len(expected)}")
    print(f"icon MAINICON: {len(images)} images, " + ", ".join(f"{w}x{h}x{d}" for w, h, d in images))


def parse_block(data, at):
    """One node of a version record: (key, value, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    pos = at + 6
    key_end = pos
    while data[key_end : key_end + 2] != b"\0\0":
        key_end += 2
    key = data[pos:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    if kind == 1:  # text: value_length counts UTF-16 characters
        value = data[pos : pos + 2 * value_length].decode("utf-16-le").rstrip("\0")
        pos += 2 * value_length
    else:
        value = data[pos : pos + value_length]
        pos += value_length
    pos = (pos + 3) & ~3
    children = []
    while pos < end:
        child = parse_block(data, pos)
        children.append(child[:3])
        pos = (child[3] + 3) & ~3
    return key, value, children, end


def version_text(ms, ls):
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def rc_values(rc):
    """The VALUE "name", "text" lines of the .rc file's string table."""
    text = Path(rc).read_text(encoding="utf-8")
    return dict(re.findall(r'VALUE\s+"(\w+)",\s*"([^"]*)"', text))


def check_version(exe, entries, rc):
    records = [e for e in entries if e[0] == "16"]
    if len(records) != 1:
        fail(f"{len(records)} version records, expected 1")
    if records[0][2] != str(SLOVAK):
        fail(f"version record in language {records[0][2]}, expected {SLOVAK}")
    data = wrestool("-x", "--raw", "--type=16", exe)
    key, fixed, children, _ = parse_block(data, 0)
    if key != "VS_VERSION_INFO" or len(fixed) != 52:
        fail(f"not a version record: {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        fail("the version record's fixed part has no signature")
    file_version = version_text(file_ms, file_ls)
    product_version = version_text(product_ms, product_ls)
    expected = rc_values(rc)
    version = expected.get("FileVersion", "")
    if file_version != version or product_version != version:
        fail(f"numeric versions {file_version} and {product_version}, expected {version}")

    blocks = {k: c for k, _, c in children}
    tables = blocks.get("StringFileInfo", [])
    wanted_table = f"{SLOVAK:04X}{CODE_PAGE:04X}"
    table = [c for k, _, c in tables if k.upper() == wanted_table]
    if not table:
        fail(f"no string table {wanted_table}; found {[k for k, _, _ in tables]}")
    strings = {k: v for k, v, _ in table[0]}
    expected.update({"ProductVersion": "2.0.0.0"})
    for name in ("CompanyName", "ProductName", "FileDescription", "LegalCopyright"):
        if not strings.get(name):
            fail(f"the version record has no {name}")
    for name, value in expected.items():
        if strings.get(name) != value:
            fail(f"{name} is {strings.get(name)!r}, expected {value!r}")
    translations = [v for k, v, _ in blocks.get("VarFileInfo", []) if k == "Translation"]
    if not translations or struct.unpack("<HH", translations[0][:4]) != (SLOVAK, CODE_PAGE):
        fail(f"translation {translations!r}, expected {SLOVAK:#06x}, {CODE_PAGE}")
    print(f"version record: file {file_version}, product {product_version}, "
          f"language {SLOVAK:#06x}, code page {CODE_PAGE}")
    for name in sorted(strings):
        print(f"  {name}: {strings[name]}")


def check_manifest(exe, entries):
    manifests = [e for e in entries if e[0] == "24"]
    if [m[1] for m in manifests] != ["1"]:
        fail(f"manifests {[m[1] for m in manifests]}, expected one, resource 1")
    root = ET.fromstring(wrestool("-x", "--raw", "--type=24", "--name=1", exe))
    ns = "{urn:schemas-microsoft-com:asm.v1}"
    found = [
        identity.attrib
        for identity in root.iter(f"{ns}assemblyIdentity")
        if identity.attrib.get("name") == "Microsoft.Windows.Common-Controls"
    ]
    if not found or found[0].get("version") != "6.0.0.0" or found[0].get("type") != "win32":
        fail(f"the manifest asks for no common controls 6.0.0.0: {found}")
    print("manifest: Microsoft.Windows.Common-Controls 6.0.0.0, "
          f"public key token {found[0].get('publicKeyToken')}")


def main():
    if len(sys.argv) != 3:
        fail("usage: check_resources.py <vendaro2.exe> <vendaro2.rc>")
    exe, rc = sys.argv[1], sys.argv[2]
    entries = resource_list(exe)
    check_icon(exe, entries)
    check_version(exe, entries, rc)
    check_manifest(exe, entries)
    print("resources: all present")


if __name__ == "__main__":
    main()
