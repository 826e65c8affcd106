#!/usr/bin/env python3
"""Compiles the help project into Kelvaro.chm with chmcmd, so that the same pages always give
the same bytes.

    compile_help.py CHMCMD PROJECT.hhp OUTPUT.chm [--epoch SECONDS]

chmcmd (Free Pascal's CHM compiler) alone does not: its output changes with the moment of the
build, with the addresses its memory happens to get and with the locale. So it runs here with
address-space randomisation switched off for it (setarch -R) and a fixed locale (C.UTF-8,
under which the help has always been built), and afterwards its two time stamps are set to
the given time: the one in the file header and the one in the "#SYSTEM" file (code 10).
chmcmd writes both as milliseconds since midnight; --epoch (seconds since 1970, UTC; default
0) says which day's time of day they get.

chmcmd reads the pages beside the project file and writes "<Compiled file>" into its working
directory; this script runs it in a temporary folder and moves the result to OUTPUT.chm.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

HEADER_TIMESTAMP = 0x10  # big-endian DWORD in the ITSF header
SYSTEM_TIMESTAMP_CODE = 10  # "#SYSTEM" entry holding a little-endian DWORD


class ChmError(Exception):
    pass


def read_encint(data, pos):
    """A CHM directory number: 7 bits per byte, most significant first, high bit = more."""
    value = 0
    while True:
        if pos >= len(data):
            raise ChmError("directory entry runs past its chunk")
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, pos


def find_file(chm, name):
    """(offset, length) in the file of an entry of section 0 (the uncompressed one)."""
    if chm[:4] != b"ITSF" or struct.unpack_from("<I", chm, 4)[0] != 3:
        raise ChmError("not a version 3 ITSF file")
    directory, _ = struct.unpack_from("<QQ", chm, 0x48)
    content = struct.unpack_from("<Q", chm, 0x58)[0]
    if chm[directory:directory + 4] != b"ITSP":
        raise ChmError("no ITSP directory header")
    header_length, = struct.unpack_from("<I", chm, directory + 8)
    chunk_size, = struct.unpack_from("<I", chm, directory + 0x10)
    chunks, = struct.unpack_from("<I", chm, directory + 0x2C)
    for n in range(chunks):
        start = directory + header_length + n * chunk_size
        chunk = chm[start:start + chunk_size]
        if chunk[:4] != b"PMGL":
            continue  # an index chunk: the listing chunks hold every entry
        free, = struct.unpack_from("<I", chunk, 4)
        pos, end = 20, chunk_size - free
        while pos < end:
            length, pos = read_encint(chunk, pos)
            entry = chunk[pos:pos + length].decode("utf-8", "replace")
            pos += length
            section, pos = read_encint(chunk, pos)
            offset, pos = read_encint(chunk, pos)
            size, pos = read_encint(chunk, pos)
            if entry == name:
                if section != 0:
                    raise ChmError("%s is not in the uncompressed section" % name)
                return content + offset, size
    raise ChmError("no %s in the directory" % name)


def set_timestamps(chm, milliseconds):
    """Writes the time of day into both time stamps of a CHM file (bytearray)."""
    struct.pack_into(">I", chm, HEADER_TIMESTAMP, milliseconds)
    start, size = find_file(chm, "/#SYSTEM")
    pos, end = start + 4, start + size  # after the version DWORD: code, length, data
    while pos + 4 <= end:
        code, length = struct.unpack_from("<HH", chm, pos)
        if code == SYSTEM_TIMESTAMP_CODE:
            if length < 4:
                raise ChmError("#SYSTEM time stamp entry too short")
            struct.pack_into("<I", chm, pos + 4, milliseconds)
            return
        pos += 4 + length
    raise ChmError("no time stamp entry in #SYSTEM")


def output_name(project):
    with open(project, encoding="latin-1") as f:
        for line in f:
            key, _, value = line.partition("=")
            if key.strip().lower() == "compiled file":
                return value.strip()
    raise ChmError("%s names no compiled file" % project)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("chmcmd")
    parser.add_argument("project")
    parser.add_argument("output")
    parser.add_argument("--epoch", type=int, default=0)
    args = parser.parse_args()
    if args.epoch < 0:
        parser.error("--epoch must not be negative")

    project = os.path.abspath(args.project)
    env = dict(os.environ, LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory(prefix="kelvaro-help-") as work:
        run = subprocess.run(["setarch", "-R", args.chmcmd, "--no-html-scan", project], cwd=work,
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        compiled = os.path.join(work, output_name(project))
        if run.returncode != 0 or not os.path.exists(compiled):
            sys.stderr.write(run.stdout.decode("utf-8", "replace"))
            raise ChmError("chmcmd failed (exit code %d)" % run.returncode)
        with open(compiled, "rb") as f:
            chm = bytearray(f.read())
        set_timestamps(chm, (args.epoch % 86400) * 1000)
        partial = args.output + ".part"
        with open(partial, "wb") as f:
            f.write(chm)
        os.replace(partial, args.output)


if __name__ == "__main__":
    try:
        main()
    except (ChmError, OSError, struct.error) as e:
        sys.exit("compile_help.py: %s" % e)
