#!/usr/bin/env python3
"""A cache for moc's output, as ccache is one for the compiler's.

Every build of the project (plain, sanitizers, Windows) in every fresh clone
runs moc on the same files, and each run parses Qt's headers for most of a
second. This stands in for moc (AUTOMOC_EXECUTABLE) and gives back what an
earlier run wrote when nothing moc read has changed since.

    moc-cache.py <moc> <cache folder> <source folder> <build folder> <moc's arguments...>

An entry is found by moc's identity, its arguments and the content of the
file given to --include (the compiler's predefined macros, which differ
from build to build). It holds moc's output, its dependency file and a list
of every file moc read with its hash: the entry serves only while each of
them still has that content. The two folders are written as placeholders, so
a clone in another folder finds the entries. Anything this script does not
expect runs moc itself.
"""

import hashlib
import os
import subprocess
import sys
import tempfile

VERSION = b"vendaro moc cache 3\0"
SOURCE, BUILD, OUTPUT = "@VENDARO_SOURCE@", "@VENDARO_BUILD@", "@VENDARO_OUTPUT@"


def run_moc(moc, args):
    return subprocess.call([moc] + args)


def file_hash(path, hide=None):
    """The hash of the file's content; with `hide`, of the content with the
    folders as placeholders (the predefined macros of a Qt Test suite name
    its folders, for one)."""
    with open(path, "rb") as f:
        data = f.read()
    if hide:
        data = hide(data.decode("utf-8", "surrogateescape")).encode("utf-8", "surrogateescape")
    return hashlib.sha1(data).hexdigest()


def main():
    moc, cache, source, build = sys.argv[1:5]
    args = sys.argv[5:]
    source = os.path.realpath(source)
    build = os.path.realpath(build)

    try:
        out = args[args.index("-o") + 1]
        includes = [args[i + 1] for i, a in enumerate(args) if a == "--include"]
    except (ValueError, IndexError):
        return run_moc(moc, args)
    if "--output-dep-file" not in args or not out.startswith(build + os.sep):
        return run_moc(moc, args)
    dep = out + ".d"

    # The output's folder is named by a hash of the input's absolute folder,
    # so it stands for itself; what moc writes depends only on the path from
    # there to the input, and on the folders as placeholders (the build
    # folder may lie in the source folder).
    def hide(text):
        return text.replace(out, OUTPUT).replace(build, BUILD).replace(source, SOURCE)

    def show(text):
        return text.replace(OUTPUT, out).replace(BUILD, build).replace(SOURCE, source)

    def ours(path):  # files of the project's folders are hashed with the placeholders
        return hide if path.startswith((source + os.sep, build + os.sep)) else None

    key = hashlib.sha1(VERSION)
    st = os.stat(moc)
    key.update(f"{os.path.realpath(moc)}\0{st.st_size}\0{st.st_mtime_ns}\0".encode())
    key.update(os.path.relpath(args[-1], os.path.dirname(out)).encode() + b"\0")
    for a in args:
        key.update(hide(a).encode() + b"\0")
    try:
        for inc in includes:
            key.update(file_hash(inc, hide).encode())
    except OSError:
        return run_moc(moc, args)
    entry = os.path.join(cache, key.hexdigest()[:2], key.hexdigest())

    # A hit: every file moc read last time still has the same content.
    try:
        with open(os.path.join(entry, "manifest"), encoding="utf-8") as f:
            manifest = [line.rstrip("\n").split("\t", 1) for line in f]
        if all(file_hash(show(path), ours(show(path))) == digest for digest, path in manifest):
            with open(os.path.join(entry, "output"), encoding="utf-8") as f:
                output = show(f.read())
            with open(os.path.join(entry, "depfile"), encoding="utf-8") as f:
                depfile = show(f.read())
            write(out, output)
            write(dep, depfile)
            os.utime(entry)  # kept while in use (scripts/compiler_cache.sh)
            return 0
    except (OSError, ValueError, UnicodeDecodeError):
        pass

    status = run_moc(moc, args)
    if status != 0:
        return status
    try:
        store(entry, out, dep, hide, ours)
    except (OSError, ValueError, UnicodeDecodeError) as e:
        print(f"moc-cache: not kept: {e}", file=sys.stderr)
    return 0


def dependencies(depfile_text):
    """The files named after the rule's colon, as make writes them."""
    _, _, rest = depfile_text.partition(": ")
    rest = rest.replace("\\\n", " ")
    names, current, i = [], "", 0
    while i < len(rest):
        c = rest[i]
        if c == "\\" and i + 1 < len(rest) and rest[i + 1] == " ":
            current += " "
            i += 2
            continue
        if c.isspace():
            if current:
                names.append(current)
            current = ""
        else:
            current += c
        i += 1
    if current:
        names.append(current)
    return names


def store(entry, out, dep, hide, ours):
    with open(out, encoding="utf-8") as f:
        output = f.read()
    with open(dep, encoding="utf-8") as f:
        depfile = f.read()
    manifest = "".join(f"{file_hash(p, ours(p))}\t{hide(p)}\n" for p in dependencies(depfile))
    os.makedirs(entry, exist_ok=True)
    # The manifest last: an entry without one is never used.
    write(os.path.join(entry, "output"), hide(output))
    write(os.path.join(entry, "depfile"), hide(depfile))
    write(os.path.join(entry, "manifest"), manifest)


def write(path, text):
    folder = os.path.dirname(path)
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".moc-cache-")
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


if __name__ == "__main__":
    sys.exit(main())
