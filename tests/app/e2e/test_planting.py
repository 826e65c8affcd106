"""Libraries planted beside Kelvaro.exe: a file with a system library's name in the folder the
program was started from (a download folder, an unpacked archive) must never be loaded.

Windows looks for an imported library in the program's folder before the system folder unless
it is one of the system's known libraries, so Kelvaro imports only known ones and loads the
others from the system folder itself. Wine prefers its built-in libraries to such a file; the
Wine processes of these tests get comctl32=n,b, so Wine searches as Windows does.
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


class PlantedCommonControls(unittest.TestCase):
    """Kelvaro.exe and its help file copied into a folder that also holds a stand-in
    comctl32.dll (tests/support/planted_library.cpp), which notes being loaded in a file
    "comctl32.dll.loaded" beside it and exports the common-control functions the program
    calls, so a program that takes it still runs."""

    def setUp(self):
        build = build_dir()
        self.folder = tempfile.mkdtemp(prefix="kelvaro-planted-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        for name in ("Kelvaro.exe", "Kelvaro.chm"):
            shutil.copy(os.path.join(build, "bin", name), self.folder)
        shutil.copy(os.path.join(build, "tests", "support", "planted.dll"),
                    os.path.join(self.folder, "comctl32.dll"))
        # Overrides set by the caller come first in every Wine process of the session.
        overrides = ";".join(filter(None, ["comctl32=n,b", os.environ.get("WINEDLLOVERRIDES")]))
        patch = mock.patch.dict(os.environ, {"WINEDLLOVERRIDES": overrides})
        patch.start()
        self.addCleanup(patch.stop)
        self.s = Session.start(self, program=os.path.join(self.folder, "Kelvaro.exe"))

    def notes(self):
        """The notes the stand-in left: it names them after the path it was loaded by, whose
        letter case is the loader's ("COMCTL32.dll" for an import)."""
        return [n for n in os.listdir(self.folder) if n.lower() == "comctl32.dll.loaded"]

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


if __name__ == "__main__":
    unittest.main()
