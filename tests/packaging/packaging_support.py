"""What the download tests share: where the test stage put the downloads and the release trees
they were made from, and readers for what is inside them (installer tables, PE headers,
shortcut files) and for a Wine prefix that packages are installed into.

The stage (scripts/test.sh package) runs scripts/package.sh three times under
KELVARO_PACKAGE_DIR:
    first/, dist-first/     both architectures
    second/, dist-second/   both again, from nothing, in another folder (reproducibility)
    first/release-x64-<older>/, dist-older/   an older version, x64 only (upgrade)
KELVARO_OLDER_VERSION names that older version; KELVARO_BUILD_DIR the win64 test tree that
holds the end-to-end helpers (probe, launcher).
"""
import os
import re
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "packaging"))
sys.path.insert(0, os.path.join(ROOT, "tests", "app", "e2e"))
from kelvaro_e2e import windows_path  # noqa: E402
from make_downloads import read_version  # noqa: E402

WINE_ENV = os.path.join(ROOT, "scripts", "wine-env.sh")
ARCHES = ("x64", "x86")
OBJDUMP = {"x64": "x86_64-w64-mingw32-objdump", "x86": "i686-w64-mingw32-objdump"}
NM = {"x64": "x86_64-w64-mingw32-nm", "x86": "i686-w64-mingw32-nm"}
UPGRADE_CODE = "{A1DAE051-76B9-4AF4-9DEA-58A04F56BF52}"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


def package_dir():
    path = os.environ.get("KELVARO_PACKAGE_DIR")
    if not path or not os.path.isdir(path):
        raise RuntimeError("KELVARO_PACKAGE_DIR names no folder: run `bash scripts/test.sh package`")
    return path


def dist(which):
    return os.path.join(package_dir(), "dist-" + which)


def older_version():
    return os.environ.get("KELVARO_OLDER_VERSION", "1.01")


def release_tree(which, arch, version=None):
    name = "release-%s" % arch + ("-%s" % version if version else "")
    return os.path.join(package_dir(), which, name)


def versions(tree):
    """The version and installer version a release tree was configured with."""
    values = read_version(tree)
    return values["KELVARO_VERSION"], values["KELVARO_PRODUCT_VERSION"]


def download(which, arch, kind, version=None):
    """Path of Kelvaro-<version>-<arch>.<kind> in a dist folder."""
    if version is None:
        version = versions(release_tree("first", arch))[0]
    return os.path.join(dist(which), "Kelvaro-%s-%s.%s" % (version, arch, kind))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          **kwargs)


# ----- installer packages ----------------------------------------------------------------------
def msi_table(msi, table):
    """The rows of an installer table as dicts (msiinfo export)."""
    done = run(["msiinfo", "export", msi, table])
    if done.returncode != 0:
        raise AssertionError("msiinfo export %s %s: %s" % (msi, table, done.stdout))
    lines = done.stdout.split("\n")
    columns = lines[0].split("\t")
    # Lines 2 and 3 hold the column types and the table's name with its keys.
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line.strip()]


def msi_properties(msi):
    return {row["Property"]: row["Value"] for row in msi_table(msi, "Property")}


def msi_extract(msi, folder):
    """Unpacks the package's files into folder; returns {file name: path}."""
    done = run(["msiextract", "-C", folder, msi])
    if done.returncode != 0:
        raise AssertionError("msiextract %s: %s" % (msi, done.stdout))
    found = {}
    for base, _, names in os.walk(folder):
        for name in names:
            found[name] = os.path.join(base, name)
    return found


# ----- executables ------------------------------------------------------------------------------
def pe_header(path):
    """(machine, time stamp) of a PE file."""
    data = read(path)
    pe, = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise AssertionError("%s has no PE header" % path)
    machine, _, stamp = struct.unpack_from("<HHI", data, pe + 4)
    return machine, stamp


def fixed_file_version(path):
    """The four numbers of the version block's fixed file version."""
    data = read(path)
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        raise AssertionError("%s has no version block" % path)
    high, low = struct.unpack_from("<II", data, at + 8)
    return high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF


def sections(arch, path):
    """Section names of a PE file as objdump -h lists them."""
    done = run([OBJDUMP[arch], "-h", path])
    if done.returncode != 0:
        raise AssertionError(done.stdout)
    return re.findall(r"^\s*\d+\s+(\S+)\s", done.stdout, re.MULTILINE)


def file_format(arch, path):
    """(file format, architecture) as objdump -f reports them."""
    done = run([OBJDUMP[arch], "-f", path])
    fmt = re.search(r"file format (\S+)", done.stdout)
    architecture = re.search(r"architecture: ([^,\s]+)", done.stdout)
    return (fmt and fmt.group(1)), (architecture and architecture.group(1))


def debuglink(arch, path):
    """(file name, CRC32) that the executable's .gnu_debuglink names."""
    done = run([OBJDUMP[arch], "-s", "-j", ".gnu_debuglink", path])
    raw = b""
    for line in done.stdout.splitlines():
        m = re.match(r"^ [0-9a-f]+ ((?:[0-9a-f]{2,8} ){1,4})", line)
        if m:
            raw += bytes.fromhex(m.group(1).replace(" ", ""))
    name, _, rest = raw.partition(b"\0")
    rest = rest[(4 - (len(name) + 1) % 4) % 4:]  # the name is padded to 4 bytes
    if not name or len(rest) < 4:
        raise AssertionError("%s has no debug link" % path)
    return name.decode(), struct.unpack_from("<I", rest, 0)[0]


def symbol_address(arch, path, pattern):
    """The address of the first function symbol whose name matches pattern (nm)."""
    done = run([NM[arch], path])
    for line in done.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] == "T" and re.fullmatch(pattern, parts[2]):
            return int(parts[0], 16)
    raise AssertionError("no symbol %r in %s" % (pattern, path))


def source_line(program, address):
    """Where gdb places an address of a program (it finds the debug file by the program's
    debug link, beside the program): the "Line N of "file"" text, or gdb's answer."""
    done = run(["gdb", "-nx", "-batch", "-ex", "info line *0x%x" % address, program], timeout=120)
    found = re.search(r'Line \d+ of "([^"]+)"', done.stdout)
    return found.group(1) if found else done.stdout.strip()


# ----- shortcuts --------------------------------------------------------------------------------
def read_shortcut(path):
    """{"target", "working_dir", "description"} of a Windows shortcut (.lnk) file."""
    data = read(path)
    if len(data) < 76 or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise AssertionError("%s is not a shortcut file" % path)
    flags, = struct.unpack_from("<I", data, 0x14)
    pos = 76
    if flags & 0x1:  # an item id list of the target
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    result = {"target": None, "working_dir": None, "description": None}
    if flags & 0x2:  # link info: the target's local path
        size, header, _, _, base, _, suffix = struct.unpack_from("<7I", data, pos)
        local = data[pos + base:data.index(b"\0", pos + base)].decode("cp1252")
        common = data[pos + suffix:data.index(b"\0", pos + suffix)].decode("cp1252")
        result["target"] = local + common
        pos += size
    unicode = bool(flags & 0x80)
    for flag, key in ((0x4, "description"), (0x8, None), (0x10, "working_dir"), (0x20, None),
                      (0x40, None)):
        if not flags & flag:
            continue
        count, = struct.unpack_from("<H", data, pos)
        pos += 2
        width = 2 if unicode else 1
        text = data[pos:pos + count * width].decode("utf-16-le" if unicode else "cp1252")
        pos += count * width
        text = text.split("\0", 1)[0]  # Wine counts the terminating NUL too
        if key:
            result[key] = text
    return result


# ----- a Wine prefix to install into ------------------------------------------------------------
class WinePrefix:
    """A Wine prefix of the tests' own, made by scripts/wine-env.sh. Installers run without a
    display and without Wine's menu builder, which would otherwise write launcher entries of
    the installed shortcut into the host's desktop menus; what it would still write goes to
    XDG folders beside the prefix."""

    def __init__(self, path):
        self.path = path
        done = run(["bash", WINE_ENV, "prefix", path], timeout=600)
        values = dict(line.split("=", 1) for line in done.stdout.splitlines() if "=" in line)
        if done.returncode != 0 or "WINEPREFIX" not in values:
            raise RuntimeError("wine-env.sh could not make the prefix %s: %s" % (path, done.stdout))
        self.env = dict(os.environ)
        self.env.pop("DISPLAY", None)
        self.env.update(values)
        self.env["WINEDLLOVERRIDES"] = "winemenubuilder.exe=d;" + values.get("WINEDLLOVERRIDES", "")
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME"):
            folder = os.path.join(os.path.dirname(path), "xdg", name.lower())
            os.makedirs(folder, exist_ok=True)
            self.env[name] = folder
        self.drive_c = os.path.join(values["WINEPREFIX"], "drive_c")

    def wine(self, *args, timeout=300):
        # Through wine-env.sh, as every Wine program of the tests (a fixed address layout).
        return run(["bash", WINE_ENV, "wine"] + list(args), env=self.env, timeout=timeout)

    def down(self):
        subprocess.run(["bash", WINE_ENV, "down", self.path], env=self.env,
                       stdout=subprocess.DEVNULL, timeout=120)

    def msiexec(self, action, msi, log):
        """msiexec /i or /x, silent, with a verbose log; returns (exit code, log text)."""
        done = self.wine("msiexec", action, windows_path(msi), "/qn", "/l*v", windows_path(log))
        text = ""
        if os.path.exists(log):
            with open(log, "rb") as f:
                raw = f.read()
            text = raw.decode("utf-16" if raw[:2] == b"\xff\xfe" else "cp1252", "replace")
        return done.returncode, text

    def unix_path(self, windows):
        """The file of a C: path of this prefix."""
        if not re.match(r"^[Cc]:\\", windows):
            raise AssertionError("%r is not on drive C:" % windows)
        return os.path.join(self.drive_c, *[p for p in windows[3:].split("\\") if p])

    def registry(self, key):
        """{value name: data} of a registry key, or None if the key is missing."""
        done = self.wine("reg", "query", key, timeout=120)
        if done.returncode != 0:
            return None
        values = {}
        for line in done.stdout.splitlines():
            m = re.match(r"^    (.*?)    (REG_\w+)    ?(.*)$", line)
            if m:
                values[m.group(1)] = m.group(3)
        return values

    def subkeys(self, key):
        done = self.wine("reg", "query", key, timeout=120)
        prefix = key.split("\\", 1)[1].lower() + "\\"
        found = []
        for line in done.stdout.splitlines():
            name = line.strip().split("\\", 1)[-1]
            if line.startswith("HKEY_") and name.lower().startswith(prefix):
                found.append(name[len(prefix):])
        return found

    def user_folder(self):
        users = [u for u in os.listdir(os.path.join(self.drive_c, "users")) if u != "Public"]
        if len(users) != 1:
            raise AssertionError("expected one user in the prefix, found %r" % users)
        return os.path.join(self.drive_c, "users", users[0])


def log_property(log, name):
    """The value the installer's log gives a property at the end of the installation."""
    found = re.findall(r"^Property\(S\): %s = (.*)$" % re.escape(name), log, re.MULTILINE)
    return found[-1].rstrip("\r") if found else None


def fresh_folder(path):
    """An empty folder. A Wine prefix inside is removed without following its links (its
    dosdevices/z: points at "/")."""
    if os.path.lexists(path):
        shutil.rmtree(path)
    os.makedirs(path)
    return path
