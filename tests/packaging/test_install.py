"""The installer packages under Wine, as an administrator and a user meet them: a silent
installation of the x64 package for all users, the program started through its Start-menu
shortcut showing its window and its help, a silent removal that leaves the user's settings, a
newer package replacing an older one, and the package of the same version for the other
architecture refused (Wine's 64-bit installer installs the x86 package too: its files are
only copied, into the 32-bit Program Files)."""
import os
import unittest

from packaging_support import (UNINSTALL_KEY, WinePrefix, download, fresh_folder,
                               log_property, msi_properties, msi_table, older_version,
                               package_dir, read, read_shortcut, release_tree, versions)

import kelvaro_e2e  # noqa: E402  (packaging_support puts tests/app/e2e on the path)

HELP_TITLE = "Kelvaro - Hilfe Datei"
INSTALL_DIR = "C:\\Program Files\\Kelvaro"
INSTALLED = ("Kelvaro.exe", "Kelvaro.chm", "LICENSE.txt")
E2E_HELPERS = ("kelvaro_probe.exe", "kelvaro_probe_hook.dll", "kelvaro_launch.exe")
SETTINGS = b"[Einstellung]\r\nPixel=750\r\nMeter=150\r\n"


# Where each architecture's package installs, and where its entry of the installed-programs
# list goes (a 32-bit package's in the registry's 32-bit view).
ARCH_INSTALL_DIR = {"x64": INSTALL_DIR, "x86": "C:\\Program Files (x86)\\Kelvaro"}
UNINSTALL_KEYS = {"x64": UNINSTALL_KEY,
                  "x86": UNINSTALL_KEY.replace("\\Software\\", "\\Software\\Wow6432Node\\")}
OTHER_ARCHITECTURE_MESSAGE = ("Kelvaro %s ist bereits installiert, f\u00fcr die andere "
                              "Windows-Architektur (32 oder 64 Bit). Entfernen Sie diese "
                              "Installation zuerst, dann installieren Sie dieses Paket.")


def product_code(msi):
    return msi_properties(msi)["ProductCode"]


class InstalledKelvaro(unittest.TestCase):
    """Install, start from the shortcut, "?", remove: one prefix, in this order."""

    def setUp(self):
        # The session's build folder: the end-to-end harness takes its prefix from there
        # (wineprefix-e2e), its probe and launcher (tests/app/bin) and the folder it starts the
        # program in (bin), which becomes the shortcut's working folder once it is known.
        self.session_dir = fresh_folder(os.path.join(package_dir(), "installed"))
        helpers = os.path.join(self.session_dir, "tests", "app", "bin")
        os.makedirs(helpers)
        built = os.path.join(kelvaro_e2e.build_dir(), "tests", "app", "bin")
        for name in E2E_HELPERS:
            os.symlink(os.path.join(built, name), os.path.join(helpers, name))
        self.prefix = WinePrefix(os.path.join(self.session_dir, "wineprefix-e2e"))
        self.addCleanup(self.prefix.down)
        self.msi = download("first", "x64", "msi")
        self.version = versions(release_tree("first", "x64"))[0]

    def installed_files(self):
        folder = self.prefix.unix_path(INSTALL_DIR)
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def test_install_start_help_and_remove(self):
        code, log = self.prefix.msiexec("/i", self.msi, os.path.join(self.session_dir, "install.log"))
        self.assertEqual(code, 0, log[-3000:])

        # Files: the release build's, in Program Files (the 64-bit folder).
        self.assertEqual(self.installed_files(), sorted(INSTALLED))
        tree = os.path.join(release_tree("first", "x64"), "bin")
        for name in ("Kelvaro.exe", "Kelvaro.chm"):
            self.assertEqual(read(os.path.join(self.prefix.unix_path(INSTALL_DIR), name)),
                             read(os.path.join(tree, name)), name)

        # The entry of the installed-programs list.
        product = product_code(self.msi)
        entry = self.prefix.registry(UNINSTALL_KEY + "\\" + product)
        self.assertIsNotNone(entry, "no entry %s" % product)
        self.assertEqual(entry.get("DisplayName"), "Kelvaro")
        self.assertEqual(entry.get("DisplayVersion"), msi_properties(self.msi)["ProductVersion"])
        self.assertEqual(entry.get("Publisher"), "Kelvaro-Projekt")
        self.assertEqual(entry.get("DisplayIcon"), INSTALL_DIR + "\\Kelvaro.exe,0")

        # The shortcut. The package installs for all users (ALLUSERS 1), for which Windows
        # puts ProgramMenuFolder in the all-users Start menu; Wine's installer resolves that
        # folder to the user's Start menu whatever ALLUSERS says, so the test looks where the
        # installer's log says the folder is.
        self.assertEqual(log_property(log, "ALLUSERS"), "1")
        menu = log_property(log, "ProgramMenuFolder")
        self.assertTrue(menu and menu.endswith("\\Start Menu\\Programs\\"), menu)
        link_file = self.prefix.unix_path(menu + "Kelvaro.lnk")
        link = read_shortcut(link_file)
        self.assertEqual(link["target"], INSTALL_DIR + "\\Kelvaro.exe")
        self.assertEqual((link["working_dir"] or "").rstrip("\\"), INSTALL_DIR)

        # Started from the shortcut's target in its working folder: the session runs the
        # program in its build folder's bin, which is made that folder.
        self.prefix.down()
        os.symlink(self.prefix.unix_path(link["working_dir"]), os.path.join(self.session_dir, "bin"))
        saved = os.environ.get("KELVARO_BUILD_DIR")
        os.environ["KELVARO_BUILD_DIR"] = self.session_dir
        try:
            s = kelvaro_e2e.Session.start(program=self.prefix.unix_path(link["target"]))
        finally:
            if saved is None:
                del os.environ["KELVARO_BUILD_DIR"]
            else:
                os.environ["KELVARO_BUILD_DIR"] = saved
        try:
            window = s.window()
            self.assertEqual((window["class"], window["text"]), ("FENSTER", "Kelvaro " + self.version))
            s.screenshot("installed-kelvaro")
            s.click_control("?")
            viewers = s.wait_until(lambda: s.windows_titled(HELP_TITLE), timeout=30,
                                   what="the help viewer")
            self.assertEqual(len(viewers), 1)
            self.assertTrue(viewers[0]["text"].startswith(HELP_TITLE))
            s.screenshot("installed-help")
            self.assertTrue(s.alive())
        finally:
            s.close()

        # Removal: the user's settings were written by the program, not installed; they stay.
        settings = os.path.join(self.prefix.user_folder(), "AppData", "Roaming", "Kelvaro",
                                "talvisk.ini")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "wb") as f:
            f.write(SETTINGS)
        code, log = self.prefix.msiexec("/x", self.msi, os.path.join(self.session_dir, "remove.log"))
        self.assertEqual(code, 0, log[-3000:])
        self.assertEqual(self.installed_files(), [])
        self.assertFalse(os.path.lexists(link_file))
        self.assertIsNone(self.prefix.registry(UNINSTALL_KEY + "\\" + product))
        self.assertIsNone(self.prefix.registry("HKLM\\Software\\Kelvaro-Projekt\\Kelvaro"))
        self.assertEqual(read(settings), SETTINGS)


class Upgrade(unittest.TestCase):
    def setUp(self):
        folder = fresh_folder(os.path.join(package_dir(), "upgrade"))
        self.folder = folder
        self.prefix = WinePrefix(os.path.join(folder, "wineprefix"))
        self.addCleanup(self.prefix.down)

    def entries(self):
        """{product code: display version} of Kelvaro's entries in the list."""
        found = {}
        for key in self.prefix.subkeys(UNINSTALL_KEY):
            entry = self.prefix.registry(UNINSTALL_KEY + "\\" + key)
            if entry and entry.get("DisplayName") == "Kelvaro":
                found[key] = entry.get("DisplayVersion")
        return found

    def installed_exe(self):
        return read(self.prefix.unix_path(INSTALL_DIR + "\\Kelvaro.exe"))

    def test_newer_replaces_older_and_older_is_refused(self):
        older = download("older", "x64", "msi", older_version())
        newer = download("first", "x64", "msi")
        older_props, newer_props = msi_properties(older), msi_properties(newer)

        code, log = self.prefix.msiexec("/i", older, os.path.join(self.folder, "older.log"))
        self.assertEqual(code, 0, log[-3000:])
        self.assertEqual(self.entries(), {older_props["ProductCode"]: older_props["ProductVersion"]})
        older_exe = self.installed_exe()

        code, log = self.prefix.msiexec("/i", newer, os.path.join(self.folder, "newer.log"))
        self.assertEqual(code, 0, log[-3000:])
        self.assertEqual(self.entries(), {newer_props["ProductCode"]: newer_props["ProductVersion"]})
        newer_exe = read(os.path.join(release_tree("first", "x64"), "bin", "Kelvaro.exe"))
        self.assertEqual(self.installed_exe(), newer_exe)
        self.assertNotEqual(older_exe, newer_exe)

        # Going back is refused and changes nothing.
        code, log = self.prefix.msiexec("/i", older, os.path.join(self.folder, "downgrade.log"))
        self.assertNotEqual(code, 0)
        self.assertEqual(self.entries(), {newer_props["ProductCode"]: newer_props["ProductVersion"]})
        self.assertEqual(self.installed_exe(), newer_exe)


class SameVersionOtherArchitecture(unittest.TestCase):
    """The x64 and x86 packages of one version share the upgrade code and the Start-menu
    shortcut but not the product code: installed side by side they would make two entries,
    and removing either would take the other's shortcut. The second one is refused, whichever
    came first, and the first stays whole."""

    def entries(self, prefix):
        """{product code: display version} of Kelvaro's entries, in both registry views."""
        found = {}
        for key in UNINSTALL_KEYS.values():
            for name in prefix.subkeys(key):
                entry = prefix.registry(key + "\\" + name)
                if entry and entry.get("DisplayName") == "Kelvaro":
                    found[name] = entry.get("DisplayVersion")
        return found

    def test_the_second_architecture_is_refused_and_the_first_stays_whole(self):
        version = versions(release_tree("first", "x64"))[0]
        for first, second in (("x64", "x86"), ("x86", "x64")):
            with self.subTest(first=first, second=second):
                folder = fresh_folder(os.path.join(package_dir(), "architectures-" + first))
                prefix = WinePrefix(os.path.join(folder, "wineprefix"))
                self.addCleanup(prefix.down)
                installed, refused = download("first", first, "msi"), download("first", second, "msi")
                props = msi_properties(installed)

                code, log = prefix.msiexec("/i", installed, os.path.join(folder, "first.log"))
                self.assertEqual(code, 0, log[-3000:])
                menu = log_property(log, "ProgramMenuFolder")
                code, log = prefix.msiexec("/i", refused, os.path.join(folder, "second.log"))
                self.assertNotEqual(code, 0, log[-3000:])
                self.assertEqual(log_property(log, "KELVAROSAMEVERSION"), props["ProductCode"])

                # One entry, the first package's files only, and its shortcut to them.
                self.assertEqual(self.entries(prefix), {props["ProductCode"]: props["ProductVersion"]})
                exe = ARCH_INSTALL_DIR[first] + "\\Kelvaro.exe"
                self.assertEqual(read(prefix.unix_path(exe)),
                                 read(os.path.join(release_tree("first", first), "bin", "Kelvaro.exe")))
                self.assertFalse(os.path.exists(prefix.unix_path(ARCH_INSTALL_DIR[second])))
                link = read_shortcut(prefix.unix_path(menu + "Kelvaro.lnk"))
                self.assertEqual(link["target"], exe)

                # Removing it leaves nothing behind.
                code, log = prefix.msiexec("/x", installed, os.path.join(folder, "remove.log"))
                self.assertEqual(code, 0, log[-3000:])
                self.assertEqual(self.entries(prefix), {})
                self.assertFalse(os.path.lexists(prefix.unix_path(menu + "Kelvaro.lnk")))
                self.assertFalse(os.path.exists(prefix.unix_path(exe)))
                prefix.down()

        # What the refusal says where the installer shows it (Wine logs no message when silent).
        for arch in ("x64", "x86"):
            with self.subTest(arch=arch):
                conditions = {r["Condition"]: r["Description"]
                              for r in msi_table(download("first", arch, "msi"), "LaunchCondition")}
                self.assertEqual(conditions.get("Installed OR NOT KELVAROSAMEVERSION"),
                                 OTHER_ARCHITECTURE_MESSAGE % version)


if __name__ == "__main__":
    unittest.main()
