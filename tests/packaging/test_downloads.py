"""The downloads as files: what the archives and installer packages of both architectures
hold, that the executables in them are the stripped release builds, that the checksum file
verifies, and that two builds from the same commit give the same bytes."""
import binascii
import datetime
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

from packaging_support import (ARCHES, ROOT, UPGRADE_CODE, debuglink, dist, download,
                               file_format, fixed_file_version, msi_extract, msi_properties,
                               msi_table, older_version, package_dir, pe_header, read,
                               release_tree, run, sections, source_line, symbol_address,
                               versions)

import msi_summary  # noqa: E402  (packaging_support puts packaging/ on the path)

EXPECTED = {
    # arch: (objdump file format, objdump architecture, PE machine, program files folder,
    #        summary platform)
    "x64": ("pei-x86-64", "i386:x86-64", 0x8664, "ProgramFiles64Folder", "x64"),
    "x86": ("pei-i386", "i386", 0x014C, "ProgramFilesFolder", "Intel"),
}
ARCHIVE_NAMES = ["Kelvaro.exe", "Kelvaro.chm", "LIESMICH.txt", "LICENSE.txt"]
MSI_FILES = {"Kelvaro.exe", "Kelvaro.chm", "LICENSE.txt"}
COMPONENT_64BIT = 256


def epoch():
    """The time the downloads are dated with: the stage's, else the commit's."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    return int(subprocess.check_output(["git", "-C", ROOT, "log", "-1", "--format=%ct"]))


def tree_file(arch, name, which="first"):
    return os.path.join(release_tree(which, arch), "bin", name)


class ReleaseExecutables(unittest.TestCase):
    def test_stripped_with_a_debug_file_that_matches_its_link(self):
        for arch in ARCHES:
            with self.subTest(arch=arch):
                exe, debug = tree_file(arch, "Kelvaro.exe"), tree_file(arch, "Kelvaro.exe.debug")
                fmt, architecture, machine, _, _ = EXPECTED[arch]
                self.assertEqual(file_format(arch, exe), (fmt, architecture))
                self.assertEqual(pe_header(exe), (machine, epoch()))
                names = sections(arch, exe)
                self.assertEqual([n for n in names if n.startswith(".debug")], [])
                self.assertIn(".gnu_debuglink", names)
                self.assertLess(os.path.getsize(exe), 1024 * 1024)
                # The kept file has the debug information, and the link names it with the
                # checksum a debugger compares.
                self.assertIn(".debug_info", sections(arch, debug))
                self.assertEqual(debuglink(arch, exe),
                                 ("Kelvaro.exe.debug", binascii.crc32(read(debug))))
                # A crash address in the shipped program is resolved to its source line.
                address = symbol_address(arch, debug, r"_+Z13MeasuringMainPv(@4)?")
                self.assertEqual(source_line(exe, address), "kelvaro/app/measuring_main.cpp")

    def test_version_block_follows_the_build_version(self):
        older = os.path.join(release_tree("first", "x64", older_version()), "bin", "Kelvaro.exe")
        cases = [(tree_file(arch, "Kelvaro.exe"), release_tree("first", arch)) for arch in ARCHES]
        cases.append((older, os.path.dirname(os.path.dirname(older))))
        for exe, tree in cases:
            with self.subTest(exe=exe):
                version, product_version = versions(tree)
                major, _, rest = version.partition(".")
                digits = (rest + "0")[:2]
                self.assertEqual(fixed_file_version(exe),
                                 (int(major), int(digits[0]), int(digits[1]), 0))
                self.assertEqual(product_version, "%d.%s.%s" % (int(major), digits[0], digits[1]))
                self.assertIn(("Kelvaro " + version).encode("cp1252"), read(exe))
        self.assertEqual(versions(release_tree("first", "x64"))[0], "1.02")


class Archives(unittest.TestCase):
    def test_contents_texts_and_dates(self):
        stamp = datetime.datetime.fromtimestamp(epoch(), datetime.timezone.utc)
        for arch in ARCHES:
            with self.subTest(arch=arch), zipfile.ZipFile(download("first", arch, "zip")) as z:
                self.assertEqual(z.namelist(), ARCHIVE_NAMES)
                self.assertIsNone(z.testzip())
                for info in z.infolist():
                    self.assertEqual(info.date_time, (stamp.year, stamp.month, stamp.day,
                                                      stamp.hour, stamp.minute,
                                                      stamp.second // 2 * 2))
                self.assertEqual(z.read("Kelvaro.exe"), read(tree_file(arch, "Kelvaro.exe")))
                self.assertEqual(z.read("Kelvaro.chm"), read(tree_file(arch, "Kelvaro.chm")))
                for name in ("LIESMICH.txt", "LICENSE.txt"):
                    raw = z.read(name)
                    self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"), name + ": CRLF only")
                    self.assertFalse(raw.startswith(b"\xef\xbb\xbf"), name + ": Windows-1252")
                readme = z.read("LIESMICH.txt").decode("cp1252")
                version = versions(release_tree("first", arch))[0]
                for needed in ("Kelvaro %s" % version, "Kelvaro-%s-%s.msi" % (version, arch),
                               "%APPDATA%\\Kelvaro\\talvisk.ini", "\"Zulassen\"", "\"Unblock\"",
                               "Maßstab", "nicht digital signiert"):
                    self.assertIn(needed, readme)
                license_text = z.read("LICENSE.txt").decode("cp1252")
                self.assertIn("MIT License", license_text)
                self.assertIn("Copyright (c) 2026 Kelvaro-Projekt", license_text)


class InstallerPackages(unittest.TestCase):
    def test_tables(self):
        codes = set()
        for arch in ARCHES:
            msi = download("first", arch, "msi")
            version, product_version = versions(release_tree("first", arch))
            _, _, _, program_files, platform = EXPECTED[arch]
            with self.subTest(arch=arch):
                props = msi_properties(msi)
                for name, value in {"ProductName": "Kelvaro", "Manufacturer": "Kelvaro-Projekt",
                                    "ProductLanguage": "1031", "ProductVersion": product_version,
                                    "UpgradeCode": UPGRADE_CODE, "ALLUSERS": "1",
                                    "ARPPRODUCTICON": "quendor.ico"}.items():
                    self.assertEqual(props.get(name), value, name)
                codes.add(props["ProductCode"])

                directories = {r["Directory"]: r for r in msi_table(msi, "Directory")}
                self.assertEqual(directories["INSTALLDIR"]["Directory_Parent"], program_files)
                self.assertEqual(directories["INSTALLDIR"]["DefaultDir"], "Kelvaro")
                self.assertEqual(directories[program_files]["Directory_Parent"], "TARGETDIR")

                files = msi_table(msi, "File")
                self.assertEqual({f["FileName"] for f in files}, MSI_FILES)
                self.assertEqual(
                    {f["FileName"]: int(f["FileSize"]) for f in files if f["FileName"] != "LICENSE.txt"},
                    {n: os.path.getsize(tree_file(arch, n)) for n in ("Kelvaro.exe", "Kelvaro.chm")})
                for component in msi_table(msi, "Component"):
                    self.assertEqual(bool(int(component["Attributes"]) & COMPONENT_64BIT),
                                     arch == "x64", component["Component"])

                shortcut, = msi_table(msi, "Shortcut")
                self.assertEqual((shortcut["Name"], shortcut["Directory_"], shortcut["Target"],
                                  shortcut["WkDir"]),
                                 ("Kelvaro", "ProgramMenuFolder", "[INSTALLDIR]Kelvaro.exe",
                                  "INSTALLDIR"))
                icon = [r for r in msi_table(msi, "Registry") if r["Name"] == "DisplayIcon"]
                self.assertEqual([(r["Root"], r["Key"], r["Value"]) for r in icon],
                                 [("2", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
                                   "\\[ProductCode]", "[INSTALLDIR]Kelvaro.exe,0")])
                self.assertEqual({r["UpgradeCode"] for r in msi_table(msi, "Upgrade")},
                                 {UPGRADE_CODE})

                summary = msi_summary.read_summary(bytearray(read(msi)))
                self.assertEqual(summary["template"], platform + ";1031")
                filetime = (epoch() + msi_summary.FILETIME_EPOCH_OFFSET) * 10**7
                self.assertEqual(set(summary["times"].values()), {filetime})
                self.assertRegex(summary["revision"], r"^\{[0-9A-F-]{36}\}$")
                self.assertTrue(version)
        older = msi_properties(download("older", "x64", "msi", older_version()))
        codes.add(older["ProductCode"])
        # A product code per version and architecture; the older one is ordered below.
        self.assertEqual(len(codes), 3)
        self.assertEqual(older["UpgradeCode"], UPGRADE_CODE)
        self.assertLess([int(p) for p in older["ProductVersion"].split(".")],
                        [int(p) for p in versions(release_tree("first", "x64"))[1].split(".")])

    def test_files_inside_are_the_release_build(self):
        for arch in ARCHES:
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as folder:
                files = msi_extract(download("first", arch, "msi"), folder)
                self.assertEqual(set(files), MSI_FILES)
                exe = files["Kelvaro.exe"]
                self.assertEqual(file_format(arch, exe), EXPECTED[arch][:2])
                self.assertEqual([n for n in sections(arch, exe) if n.startswith(".debug")], [])
                self.assertEqual(read(exe), read(tree_file(arch, "Kelvaro.exe")))
                self.assertEqual(read(files["Kelvaro.chm"]), read(tree_file(arch, "Kelvaro.chm")))
                with zipfile.ZipFile(download("first", arch, "zip")) as z:
                    self.assertEqual(read(files["LICENSE.txt"]), z.read("LICENSE.txt"))


class Checksums(unittest.TestCase):
    def test_checksum_file_covers_and_verifies_every_download(self):
        folder = dist("first")
        with open(os.path.join(folder, "SHA256SUMS"), encoding="ascii") as f:
            listed = [line.split("  ", 1)[1].strip() for line in f if line.strip()]
        on_disk = sorted(n for n in os.listdir(folder) if n != "SHA256SUMS")
        self.assertEqual(sorted(listed), on_disk)
        self.assertEqual(len(on_disk), 4)
        done = run(["sha256sum", "--strict", "-c", "SHA256SUMS"], cwd=folder)
        self.assertEqual(done.returncode, 0, done.stdout)


class Reproducible(unittest.TestCase):
    def test_two_builds_give_the_same_bytes(self):
        first, second = sorted(os.listdir(dist("first"))), sorted(os.listdir(dist("second")))
        self.assertEqual(first, second)
        differing = [n for n in first
                     if read(os.path.join(dist("first"), n)) != read(os.path.join(dist("second"), n))]
        for arch in ARCHES:
            for name in ("Kelvaro.exe", "Kelvaro.exe.debug", "Kelvaro.chm"):
                data = read(tree_file(arch, name))
                if data != read(tree_file(arch, name, "second")):
                    differing.append("release-%s/bin/%s" % (arch, name))
                # No folder of this machine inside, not even in the debug information.
                for folder in (ROOT, package_dir()):
                    self.assertNotIn(folder.encode(), data, "%s %s" % (arch, name))
        self.assertEqual(differing, [])


class BadInput(unittest.TestCase):
    def test_wrong_architecture_is_refused_and_nothing_written(self):
        with tempfile.TemporaryDirectory() as out:
            done = run([sys.executable, os.path.join(ROOT, "packaging", "make_downloads.py"),
                        "--arch", "x86", "--build", release_tree("first", "x64"), "--out", out,
                        "--epoch", "0", "--work", os.path.join(out, "stage")])
            self.assertNotEqual(done.returncode, 0)
            self.assertIn("is built for machine 0x8664, not for x86", done.stdout)
            self.assertEqual(os.listdir(out), [])

    def test_damaged_package_gives_a_format_error(self):
        good = read(download("first", "x64", "msi"))
        for name, data in (("empty", b""), ("not a package", b"PK\x03\x04" + bytes(600)),
                           ("cut short", good[:len(good) // 2]),
                           ("header only", good[:512])):
            with self.subTest(name):
                with self.assertRaises(msi_summary.MsiFormatError):
                    msi_summary.set_summary(bytearray(data), "{%s}" % ("0" * 36), 1031, 0)


if __name__ == "__main__":
    unittest.main()
