#!/usr/bin/env python3
"""Makes Kelvaro's two downloads of one architecture out of a release build tree (see
cmake/release.cmake): the portable archive and the installer package.

    make_downloads.py --arch x64|x86 --build RELEASE_TREE --out DIST --epoch SECONDS
                      [--work FOLDER]

writes DIST/Kelvaro-<version>-<arch>.zip and DIST/Kelvaro-<version>-<arch>.msi, with the
version the tree was configured with (its kelvaro-version.env).

Both come out the same, byte for byte, whenever the same files are packed with the same
--epoch (the commit's time):
- the archive lists Kelvaro.exe, Kelvaro.chm, LIESMICH.txt and LICENSE.txt in that order, each
  dated --epoch, with fixed attributes and compression;
- the installer package is made by wixl from packaging/Kelvaro.wxs out of files dated --epoch
  (its cabinet keeps file dates); its product code is derived from the version and the
  architecture, its package code from everything that goes into it, and msi_summary.py sets
  the summary fields that wixl fills with the moment of the build.
The texts (LIESMICH.txt, LICENSE.txt) are written in Windows-1252 with CRLF line ends, as
Notepad on every Windows version reads them.
"""
import argparse
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import uuid
import zipfile

import msi_summary

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WXS = os.path.join(HERE, "Kelvaro.wxs")
# The upgrade code of Kelvaro's packages names the product for all time: a package with the
# same upgrade code and a higher version replaces the installed one. The product and package
# codes derived here are made in its name space.
UPGRADE_CODE = uuid.UUID("A1DAE051-76B9-4AF4-9DEA-58A04F56BF52")
GERMAN = 1031
ARCHES = {
    # arch: (wixl's -a, PE machine of Kelvaro.exe)
    "x64": ("x64", 0x8664),
    "x86": ("x86", 0x014C),
}
ARCHIVE_ORDER = ("Kelvaro.exe", "Kelvaro.chm", "LIESMICH.txt", "LICENSE.txt")
ZIP_EARLIEST = 315532800  # 1980-01-01, the first moment a zip entry can carry


class PackagingError(Exception):
    pass


def read_version(tree):
    """{"KELVARO_VERSION": ..., "KELVARO_PRODUCT_VERSION": ...} of a configured build tree."""
    path = os.path.join(tree, "kelvaro-version.env")
    try:
        with open(path, encoding="utf-8") as f:
            values = dict(line.strip().split("=", 1) for line in f if "=" in line)
    except OSError as e:
        raise PackagingError("%s: %s (configure the release tree first)" % (path, e.strerror))
    for name in ("KELVARO_VERSION", "KELVARO_PRODUCT_VERSION"):
        if not values.get(name):
            raise PackagingError("%s names no %s" % (path, name))
    return values


def pe_machine(path):
    """The machine field of a PE file's header."""
    with open(path, "rb") as f:
        head = f.read(4096)
    if head[:2] != b"MZ" or len(head) < 0x40:
        raise PackagingError("%s is not a Windows program" % path)
    pe, = struct.unpack_from("<I", head, 0x3C)
    if head[pe:pe + 4] != b"PE\0\0":
        raise PackagingError("%s has no PE header" % path)
    return struct.unpack_from("<H", head, pe + 4)[0]


def windows_text(source, values):
    """A UTF-8 text of the repository as Windows-1252 with CRLF, @NAME@ replaced by values."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    for name, value in values.items():
        text = text.replace("@%s@" % name, value)
    left = re.search(r"@[A-Z_]+@", text)
    if left:
        raise PackagingError("%s: nothing to put in for %s" % (source, left.group(0)))
    try:
        return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp1252")
    except UnicodeEncodeError as e:
        raise PackagingError("%s: %r has no Windows-1252 form" % (source, e.object[e.start:e.end]))


def stage(folder, build, arch, version, epoch):
    """Puts every file of the downloads into folder, each dated epoch."""
    exe = os.path.join(build, "bin", "Kelvaro.exe")
    chm = os.path.join(build, "bin", "Kelvaro.chm")
    for path in (exe, chm):
        if not os.path.isfile(path):
            raise PackagingError("missing %s: build the release tree first" % path)
    machine = pe_machine(exe)
    if machine != ARCHES[arch][1]:
        raise PackagingError("%s is built for machine 0x%04x, not for %s" % (exe, machine, arch))
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    shutil.copyfile(exe, os.path.join(folder, "Kelvaro.exe"))
    shutil.copyfile(chm, os.path.join(folder, "Kelvaro.chm"))
    shutil.copyfile(os.path.join(ROOT, "resources", "quendor.ico"),
                    os.path.join(folder, "quendor.ico"))
    values = {"VERSION": version, "ARCH": arch}
    texts = {"LIESMICH.txt": os.path.join(HERE, "LIESMICH.txt"),
             "LICENSE.txt": os.path.join(ROOT, "LICENSE")}
    for name, source in texts.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(windows_text(source, values))
    for name in os.listdir(folder):
        os.utime(os.path.join(folder, name), (epoch, epoch))


def write_replacing(path, data):
    partial = path + ".part"
    with open(partial, "wb") as f:
        f.write(data)
    os.replace(partial, path)


def make_archive(folder, path, epoch):
    date = time.gmtime(max(epoch, ZIP_EARLIEST))[:6]
    partial = path + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in ARCHIVE_ORDER:
            info = zipfile.ZipInfo(name, date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS attributes: an ordinary file
            info.external_attr = 0
            with open(os.path.join(folder, name), "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)
    os.replace(partial, path)


def package_code(folder, defines):
    """A package code that changes whenever anything that goes into the package does."""
    digest = hashlib.sha256()
    with open(WXS, "rb") as f:
        digest.update(f.read())
    for name, value in sorted(defines.items()):
        digest.update(("%s=%s\n" % (name, value)).encode())
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            digest.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    return "{%s}" % str(uuid.uuid5(UPGRADE_CODE, "package " + digest.hexdigest())).upper()


def next_product_version(product_version):
    """The installer version right after major.minor.build: the build number one up, carried
    into the minor (at most 255) and the major (at most 255) as Windows Installer counts them."""
    try:
        major, minor, build = (int(p) for p in product_version.split("."))
    except ValueError:
        raise PackagingError("installer version %r is not major.minor.build" % product_version)
    if build < 65535:
        return "%d.%d.%d" % (major, minor, build + 1)
    if minor < 255:
        return "%d.%d.0" % (major, minor + 1)
    if major < 255:
        return "%d.0.0" % (major + 1)
    raise PackagingError("installer version %s is the last there is" % product_version)


def make_installer(folder, path, arch, version, product_version, epoch):
    defines = {
        "Arch": arch,
        "ProductVersion": product_version,
        "NextProductVersion": next_product_version(product_version),
        "VersionText": version,
        "ProductCode": "{%s}" % str(uuid.uuid5(UPGRADE_CODE, "product %s %s"
                                               % (product_version, arch))).upper(),
        "UpgradeCode": "{%s}" % str(UPGRADE_CODE).upper(),
        # wixl finds files only by relative paths: it runs in the staging folder.
        "SourceDir": ".",
    }
    command = ["wixl", "-a", ARCHES[arch][0], "-o", os.path.abspath(path) + ".part"]
    for name, value in defines.items():
        command += ["-D", "%s=%s" % (name, value)]
    run = subprocess.run(command + [WXS], cwd=folder, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT)
    if run.returncode != 0:
        sys.stderr.write(run.stdout.decode("utf-8", "replace"))
        raise PackagingError("wixl failed for %s (exit code %d)" % (path, run.returncode))
    with open(path + ".part", "rb") as f:
        data = bytearray(f.read())
    os.remove(path + ".part")
    msi_summary.set_summary(data, package_code(folder, defines), GERMAN, epoch)
    write_replacing(path, data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--arch", required=True, choices=sorted(ARCHES))
    parser.add_argument("--build", required=True, help="the configured and built release tree")
    parser.add_argument("--out", required=True, help="folder of the downloads")
    parser.add_argument("--epoch", required=True, type=int, help="seconds since 1970, UTC")
    parser.add_argument("--work", help="folder for the staged files (default: in the tree)")
    args = parser.parse_args()
    if args.epoch < 0:
        parser.error("--epoch must not be negative")

    versions = read_version(args.build)
    version = versions["KELVARO_VERSION"]
    folder = args.work or os.path.join(args.build, "downloads")
    stage(folder, args.build, args.arch, version, args.epoch)
    os.makedirs(args.out, exist_ok=True)
    base = os.path.join(args.out, "Kelvaro-%s-%s" % (version, args.arch))
    make_archive(folder, base + ".zip", args.epoch)
    make_installer(folder, base + ".msi", args.arch, version,
                   versions["KELVARO_PRODUCT_VERSION"], args.epoch)
    print(base + ".zip")
    print(base + ".msi")


if __name__ == "__main__":
    try:
        main()
    except (PackagingError, msi_summary.MsiFormatError, OSError) as e:
        sys.exit("make_downloads.py: %s" % e)
