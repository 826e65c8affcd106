"""Sets the fields of a Windows Installer package's summary information that wixl fills with
the moment of the build or a random value, so that the same inputs give the same package.

An .msi file is an OLE compound file; its "\\x05SummaryInformation" stream is a property set.
wixl writes into it a new random package code (the revision number, property 9) on each run,
the current time as creation and last-saved time (12, 13), and the language 1033 in the
template (7) whatever the package's language is. set_summary() overwrites these values in
place, in the file's own sectors: each new value has the length of the old one, so no stream
or sector moves and everything else stays byte for byte as wixl wrote it.
"""
import struct

SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")
SUMMARY_STREAM = "\x05SummaryInformation"
END_OF_CHAIN = 0xFFFFFFFE
MAX_SECTOR = 0xFFFFFFFA

PID_TEMPLATE = 7
PID_REVNUMBER = 9
PID_FILETIMES = (11, 12, 13)  # last printed, created, last saved
VT_LPSTR = 30
VT_FILETIME = 64
FILETIME_EPOCH_OFFSET = 11644473600  # seconds from 1601-01-01 to 1970-01-01


class MsiFormatError(Exception):
    pass


class _CompoundFile:
    """Just enough of the compound file format to find the bytes of one stream."""

    def __init__(self, data):
        if len(data) < 512 or data[:8] != SIGNATURE:
            raise MsiFormatError("not an OLE compound file")
        self.data = data
        self.sector_size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_size = 1 << struct.unpack_from("<H", data, 0x20)[0]
        if self.sector_size not in (512, 4096) or self.mini_size != 64:
            raise MsiFormatError("unexpected sector sizes")
        (fat_sectors, first_dir, _, self.cutoff, first_minifat, _, first_difat,
         difat_sectors) = struct.unpack_from("<IIIIIIII", data, 0x2C)
        difat = list(struct.unpack_from("<109I", data, 0x4C))
        next_difat = first_difat
        per_sector = self.sector_size // 4
        for _ in range(difat_sectors):
            words = struct.unpack_from("<%dI" % per_sector, data, self._offset(next_difat))
            difat.extend(words[:-1])
            next_difat = words[-1]
        self.fat = []
        for sector in difat[:fat_sectors]:
            self.fat.extend(struct.unpack_from("<%dI" % per_sector, data, self._offset(sector)))
        self.directory = b"".join(self._sector_bytes(s) for s in self._chain(first_dir))
        root = self._entry(0)
        self.mini_stream = self._runs(self._chain(root[1]), root[2])
        minifat = b"".join(self._sector_bytes(s) for s in self._chain(first_minifat))
        self.minifat = list(struct.unpack("<%dI" % (len(minifat) // 4), minifat))

    def _offset(self, sector):
        offset = (sector + 1) * self.sector_size
        if sector > MAX_SECTOR or offset + self.sector_size > len(self.data):
            raise MsiFormatError("sector %d lies outside the file" % sector)
        return offset

    def _sector_bytes(self, sector):
        offset = self._offset(sector)
        return self.data[offset:offset + self.sector_size]

    def _chain(self, first, table=None):
        table = self.fat if table is None else table
        chain, sector = [], first
        while sector != END_OF_CHAIN:
            if sector >= len(table) or len(chain) > len(table):
                raise MsiFormatError("broken sector chain")
            chain.append(sector)
            sector = table[sector]
        return chain

    def _runs(self, sectors, length):
        """[(file offset, byte count)] of a stream of `length` bytes in these sectors."""
        runs = []
        for sector in sectors:
            if length <= 0:
                break
            take = min(self.sector_size, length)
            runs.append((self._offset(sector), take))
            length -= take
        if length > 0:
            raise MsiFormatError("stream is longer than its sectors")
        return runs

    def _entry(self, index):
        """(name, start sector, size) of a directory entry."""
        raw = self.directory[index * 128:(index + 1) * 128]
        if len(raw) < 128:
            raise MsiFormatError("directory entry %d is missing" % index)
        name_length, = struct.unpack_from("<H", raw, 0x40)
        name = raw[:max(name_length - 2, 0)].decode("utf-16-le", "replace")
        start, size = struct.unpack_from("<IQ", raw, 0x74)
        if self.sector_size == 512:
            size &= 0xFFFFFFFF  # version 3 files keep only the low half
        return name, start, size

    def _mini_offset(self, mini_sector):
        """File offset of a sector of the mini stream."""
        position = mini_sector * self.mini_size
        for offset, count in self.mini_stream:
            if position < count:
                return offset + position
            position -= count
        raise MsiFormatError("mini sector %d lies outside the mini stream" % mini_sector)

    def stream_runs(self, name):
        """[(file offset, byte count)] of a named stream, in stream order."""
        for index in range(len(self.directory) // 128):
            entry_name, start, size = self._entry(index)
            if entry_name != name:
                continue
            if size >= self.cutoff:
                return self._runs(self._chain(start), size)
            runs = []
            for mini_sector in self._chain(start, self.minifat):
                if size <= 0:
                    break
                take = min(self.mini_size, size)
                runs.append((self._mini_offset(mini_sector), take))
                size -= take
            return runs
        raise MsiFormatError("no stream %r" % name)


class _Stream:
    """A stream's bytes, read and written through its runs in the file."""

    def __init__(self, data, runs):
        self.data, self.runs = data, runs
        self.bytes = bytearray(b"".join(bytes(data[o:o + n]) for o, n in runs))

    def write_back(self):
        position = 0
        for offset, count in self.runs:
            self.data[offset:offset + count] = self.bytes[position:position + count]
            position += count


def _properties(stream):
    """{property id: offset of its typed value} of the first section of a property set."""
    if len(stream) < 48 or struct.unpack_from("<H", stream, 0)[0] != 0xFFFE:
        raise MsiFormatError("the summary stream is no property set")
    section, = struct.unpack_from("<I", stream, 44)
    size, count = struct.unpack_from("<II", stream, section)
    if section + 8 + 8 * count > len(stream) or section + size > len(stream):
        raise MsiFormatError("property set section runs past its stream")
    found = {}
    for n in range(count):
        pid, offset = struct.unpack_from("<II", stream, section + 8 + 8 * n)
        if section + offset + 8 > len(stream):
            raise MsiFormatError("property %d lies outside its section" % pid)
        found[pid] = section + offset
    return found


def _string(stream, at):
    vt, length = struct.unpack_from("<II", stream, at)
    if vt != VT_LPSTR or at + 8 + length > len(stream) or length == 0:
        raise MsiFormatError("expected a text property")
    return bytes(stream[at + 8:at + 8 + length - 1])


def _put_string(stream, at, text, what):
    old = _string(stream, at)
    if len(text) != len(old):
        raise MsiFormatError("%s %r cannot replace %r: lengths differ" % (what, text, old))
    stream[at + 8:at + 8 + len(text)] = text


def _format_errors(function):
    """Bounds that the checks above miss still end as MsiFormatError, never as struct.error."""
    def checked(*args, **kwargs):
        try:
            return function(*args, **kwargs)
        except (struct.error, IndexError) as e:
            raise MsiFormatError("damaged file (%s)" % e)
    checked.__doc__ = function.__doc__
    return checked


@_format_errors
def read_summary(data):
    """{"template": str, "revision": str, "times": {pid: FILETIME}} of an .msi's bytes."""
    stream = _Stream(data, _CompoundFile(data).stream_runs(SUMMARY_STREAM)).bytes
    props = _properties(stream)
    result = {"times": {}}
    if PID_TEMPLATE in props:
        result["template"] = _string(stream, props[PID_TEMPLATE]).decode("cp1252")
    if PID_REVNUMBER in props:
        result["revision"] = _string(stream, props[PID_REVNUMBER]).decode("cp1252")
    for pid in PID_FILETIMES:
        if pid in props:
            vt, = struct.unpack_from("<I", stream, props[pid])
            if vt == VT_FILETIME:
                result["times"][pid], = struct.unpack_from("<Q", stream, props[pid] + 4)
    return result


@_format_errors
def set_summary(data, package_code, language, epoch):
    """Overwrites, in the .msi bytes `data` (a bytearray), the package code ("{GUID}"), the
    language of the template ("x64;1033" -> "x64;<language>") and every time stamp (seconds
    since 1970, UTC)."""
    if not (len(package_code) == 38 and package_code[0] == "{" and package_code[-1] == "}"):
        raise MsiFormatError("package code %r is not a braced GUID" % package_code)
    stream = _Stream(data, _CompoundFile(data).stream_runs(SUMMARY_STREAM))
    props = _properties(stream.bytes)
    for pid in (PID_TEMPLATE, PID_REVNUMBER):
        if pid not in props:
            raise MsiFormatError("the summary has no property %d" % pid)
    platform, _, _ = _string(stream.bytes, props[PID_TEMPLATE]).partition(b";")
    _put_string(stream.bytes, props[PID_TEMPLATE], platform + b";" + str(language).encode(),
                "template")
    _put_string(stream.bytes, props[PID_REVNUMBER], package_code.upper().encode(), "package code")
    filetime = (epoch + FILETIME_EPOCH_OFFSET) * 10**7
    for pid in PID_FILETIMES:
        if pid in props:
            vt, = struct.unpack_from("<I", stream.bytes, props[pid])
            if vt != VT_FILETIME:
                raise MsiFormatError("property %d is not a time" % pid)
            struct.pack_into("<Q", stream.bytes, props[pid] + 4, filetime)
    stream.write_back()
