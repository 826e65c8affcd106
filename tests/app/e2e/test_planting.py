"""Libraries planted beside Kelvaro.exe: a file with a system library's name in the folder the
program was started from (a download folder, an unpacked archive) must never be loaded.

Windows looks for an imported library in the program's folder before the system folder unless
it is one of the system's known libraries, so Kelvaro imports only known ones and loads the
others from the system folder itself; libraries that the system's own libraries load later by
bare name come from the system folder only, since Kelvaro narrows the search at start-up. Wine
prefers its built-in libraries to such a file; the Wine processes of these tests get
<name>=n,b for the planted library, so Wine searches as Windows does.
"""
import os
import shutil
import subprocess
import tempfile
import unittest
from unittest import mock

from kelvaro_e2e import Session, build_dir

START_MESSAGE = "Meldung: Linksklick zum starten!"

# The system's known libraries (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs
# on Windows 7 to 11): always taken from the system folder, whatever lies beside a program.
KNOWN_LIBRARIES = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll",
    "gdi32.dll", "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll",
    "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll",
    "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "wldap32.dll", "ws2_32.dll",
}


def imported_libraries(program):
    """The libraries a Windows program imports, from its import table (lower case)."""
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", program], stdout=subprocess.PIPE,
                          text=True, check=True).stdout
    return {line.split(":", 1)[1].strip().lower() for line in dump.splitlines()
            if line.strip().startswith("DLL Name:")}


class Imports(unittest.TestCase):
    def test_kelvaro_imports_only_known_libraries(self):
        imports = imported_libraries(os.path.join(build_dir(), "bin", "Kelvaro.exe"))
        self.assertIn("user32.dll", imports)  # the table was read
        self.assertEqual(imports - KNOWN_LIBRARIES, set())


class PlantedBesideKelvaro:
    """Kelvaro.exe and its help file copied into a folder that also holds the stand-in
    (tests/support/planted_library.cpp) under the name of the system library LIBRARY, which
    notes being loaded in a file "<LIBRARY>.loaded" beside it. The session's Wine processes
    get <LIBRARY>=n,b. Mixed into test cases."""

    LIBRARY = None

    def setUp(self):
        build = build_dir()
        self.folder = tempfile.mkdtemp(prefix="kelvaro-planted-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        for name in ("Kelvaro.exe", "Kelvaro.chm"):
            shutil.copy(os.path.join(build, "bin", name), self.folder)
        shutil.copy(os.path.join(build, "tests", "support", "planted.dll"),
                    os.path.join(self.folder, self.LIBRARY))
        # Overrides set by the caller come first in every Wine process of the session.
        self.override = self.LIBRARY.rsplit(".", 1)[0] + "=n,b"
        overrides = ";".join(filter(None, [self.override, os.environ.get("WINEDLLOVERRIDES")]))
        patch = mock.patch.dict(os.environ, {"WINEDLLOVERRIDES": overrides})
        patch.start()
        self.addCleanup(patch.stop)
        self.s = Session.start(self, program=os.path.join(self.folder, "Kelvaro.exe"))

    def notes(self):
        """The notes the stand-in left: it names them after the path it was loaded by, whose
        letter case is the loader's ("COMCTL32.dll" for an import)."""
        note = self.LIBRARY + ".loaded"
        return [n for n in os.listdir(self.folder) if n.lower() == note]


class PlantedCommonControls(PlantedBesideKelvaro, unittest.TestCase):
    """A stand-in comctl32.dll that exports the common-control functions the program calls, so
    a program that takes it still runs."""

    LIBRARY = "comctl32.dll"

    def test_the_planted_library_is_not_loaded_and_kelvaro_runs(self):
        s = self.s
        self.assertIn("comctl32=n,b", s.env["WINEDLLOVERRIDES"])
        texts = [c["text"] for c in s.controls()]
        self.assertEqual(len(texts), 13)
        for text in ("Messung starten!", "Ma\u00dfstab setzen", "WWW", "?", "0,000 km",
                     "Meldung: keine Meldung"):
            self.assertIn(text, texts)
        s.click_control("Messung starten!")
        s.wait_text(START_MESSAGE)
        s.screenshot("planted-comctl32")
        self.assertEqual(self.notes(), [], "Kelvaro loaded the planted comctl32.dll")
        self.assertTrue(s.alive())


class PlantedThemeLibrary(PlantedBesideKelvaro, unittest.TestCase):
    """uxtheme.dll is none of the known libraries and none of Kelvaro's imports: the window
    system loads it by bare name once the program runs (seen under Wine), so only
    the narrowed search keeps a copy beside the program out."""

    LIBRARY = "uxtheme.dll"

    def test_the_planted_library_is_not_loaded_while_kelvaro_works(self):
        s = self.s
        self.assertIn(self.override, s.env["WINEDLLOVERRIDES"])
        # Started: the settings read from the application-data folder the shell names, the
        # window and its controls drawn; then measuring starts.
        self.assertEqual(len(s.controls()), 13)
        s.click_control("Messung starten!")
        s.wait_text(START_MESSAGE)
        s.screenshot("planted-uxtheme")
        self.assertEqual(self.notes(), [], "Kelvaro loaded the planted uxtheme.dll")
        self.assertTrue(s.alive())


if __name__ == "__main__":
    unittest.main()
