// The settings store against real INI files in the Wine prefix, in scenario processes (its
// write failures report through the runtime's message boxes).
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/errors.h"
#include "runtime/services/settings.h"
#include "tests/services/service_files.h"
#include "tests/support/scenario.h"

namespace {

const char kSection[] = "Einstellung";

// 300 characters that differ along the way, so a wrong cut shows.
std::string LongValue() {
    std::string value;
    for (int i = 0; i < 300; ++i) value += static_cast<char>('a' + i % 26);
    return value;
}

std::string Read(const std::string& file, const char* key) {
    return ReadSetting(file.c_str(), kSection, key).Data();
}

}  // namespace

// Argument: a folder. Reads of missing files, a value too long for the buffer, an empty value.
KELVARO_SCENARIO(settings_values) {
    std::string folder = ScenarioArgument();
    Report("missing", "[" + Read(folder + "\\missing.ini", "Pixel") + "]");
    Report("missing_bare",
           "[" + Read("kelvaro-none-" + std::to_string(GetCurrentProcessId()) + ".ini", "Pixel") +
               "]");

    std::string longFile = folder + "\\long.ini";
    WriteSetting(longFile.c_str(), kSection, "Pixel", LongValue().c_str());
    Report("long", Read(longFile, "Pixel"));

    std::string emptyFile = folder + "\\empty.ini";
    WriteSetting(emptyFile.c_str(), kSection, "Meter", "");
    Report("empty", "[" + Read(emptyFile, "Meter") + "]");
    Report("done", 1);
}

// Argument: a file text the write cannot succeed with.
KELVARO_SCENARIO(settings_write_fails) {
    WriteSetting(ScenarioArgument().c_str(), kSection, "Pixel", "1000");
    Report("returned", 1);
}

// Argument: a bare file name. Reads it, writes one key, reads both keys back.
KELVARO_SCENARIO(settings_bare_name) {
    std::string name = ScenarioArgument();
    Report("before", Read(name, "Pixel"));
    WriteSetting(name.c_str(), kSection, "Pixel", "neu");
    Report("pixel", Read(name, "Pixel"));
    Report("meter", Read(name, "Meter"));
}

// Argument: a bare file name. One read.
KELVARO_SCENARIO(settings_read_pixel) {
    Report("pixel", Read(ScenarioArgument(), "Pixel"));
}

TEST(Settings, MissingLongAndEmptyValuesWithoutWarnings) {
    std::string folder = MakeTestDirectory("kvset");
    ScenarioProcess p("settings_values", folder);
    // A warning box would hold the scenario: it must run through on its own.
    ASSERT_TRUE(EndsWithCode(p, 10000, 0));
    ASSERT_EQ(p.Result("done"), "1");
    EXPECT_EQ(p.Result("missing"), "[]");
    EXPECT_EQ(p.Result("missing_bare"), "[]");
    EXPECT_EQ(p.Result("long"), LongValue().substr(0, 255));
    EXPECT_EQ(p.Result("empty"), "[]");

    // A file text with a folder is used as given; the empty value is stored as a key.
    std::string longFile = folder + "\\long.ini";
    std::string emptyFile = folder + "\\empty.ini";
    EXPECT_EQ(IniValue(longFile, kSection, "Pixel").size(), 300u);
    EXPECT_EQ(IniValue(emptyFile, kSection, "Meter"), "");
    EXPECT_FALSE(FileExists(RoamingAppDataDirectory() + "\\Kelvaro\\long.ini"));

    DeleteFileA(longFile.c_str());
    DeleteFileA(emptyFile.c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST(Settings, FailedWriteWarnsWithTheFileTextAndGoesOnAfterOk) {
    std::string folder = MakeTestDirectory("kvwrite");
    // A folder that does not exist, and a file text that names a folder.
    for (const std::string& file : {folder + "\\no-such-folder\\talvisk.ini", folder}) {
        SCOPED_TRACE(file);
        ScenarioProcess p("settings_write_fails", file);
        ASSERT_TRUE(p.Started());
        std::string title = "Fehler beim Schreiben: " + file;
        HWND box = WaitForWindow(p.ProcessId(), "#32770", title.c_str(), 5000);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(p.Result("returned"), "");  // held by the box
        ASSERT_TRUE(PressDialogButton(box, IDOK));
        EXPECT_TRUE(p.WaitForResult("returned", 5000));
        ASSERT_TRUE(EndsWithCode(p, 5000, 0));
    }
    RemoveDirectoryA(folder.c_str());
}

TEST(Settings, CancelInTheWriteWarningEndsTheProgram) {
    std::string file = "C:\\kelvaro-no-such-folder\\talvisk.ini";
    ScenarioProcess p("settings_write_fails", file);
    ASSERT_TRUE(p.Started());
    std::string title = "Fehler beim Schreiben: " + file;
    HWND box = WaitForWindow(p.ProcessId(), "#32770", title.c_str(), 5000);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(PressDialogButton(box, IDCANCEL));
    HWND end = WaitForWindow(p.ProcessId(), "#32770", "Programm abgebrochen!", 5000);
    ASSERT_NE(end, nullptr);
    ASSERT_TRUE(PressDialogButton(end, IDOK));
    ASSERT_TRUE(EndsWithCode(p, 5000, 0));
    EXPECT_EQ(p.Result("returned"), "");
}

TEST(Settings, BareNameLivesInApplicationDataAndFallsBackToTheWindowsDirectory) {
    std::string name = "kelvaro-test-" + std::to_string(GetCurrentProcessId()) + ".ini";
    std::string folder = RoamingAppDataDirectory() + "\\Kelvaro";
    std::string appFile = folder + "\\" + name;
    std::string oldFile = WindowsDirectory() + "\\" + name;
    ASSERT_FALSE(FileExists(appFile));
    RemoveDirectoryA(folder.c_str());  // only when empty: nobody's settings go
    bool folderWasThere = DirectoryExists(folder);

    // Settings saved in the Windows directory before.
    ASSERT_TRUE(WritePrivateProfileStringA(kSection, "Pixel", "alt-pixel", oldFile.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA(kSection, "Meter", "alt-meter", oldFile.c_str()));
    {
        ScenarioProcess p("settings_bare_name", name);
        ASSERT_TRUE(EndsWithCode(p, 10000, 0));  // no warning box
        EXPECT_EQ(p.Result("before"), "alt-pixel");
        EXPECT_EQ(p.Result("pixel"), "neu");
        EXPECT_EQ(p.Result("meter"), "alt-meter");  // the key not written yet is kept
    }
    if (folderWasThere)
        std::printf("note: %s existed before the test\n", folder.c_str());
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(IniValue(appFile, kSection, "Pixel"), "neu");
    EXPECT_EQ(IniValue(oldFile, kSection, "Pixel"), "alt-pixel");  // the old file untouched

    // Once the application-data file exists, it wins over the Windows directory.
    ASSERT_TRUE(WritePrivateProfileStringA(kSection, "Pixel", "anders", oldFile.c_str()));
    {
        ScenarioProcess p("settings_read_pixel", name);
        ASSERT_TRUE(p.Started());
        ASSERT_TRUE(p.WaitExit(10000, nullptr));
        EXPECT_EQ(p.Result("pixel"), "neu");
    }
    // Without the old file, a bare name is still written.
    DeleteFileA(oldFile.c_str());
    DeleteFileA(appFile.c_str());
    {
        ScenarioProcess p("settings_bare_name", name);
        ASSERT_TRUE(p.Started());
        ASSERT_TRUE(p.WaitExit(10000, nullptr));
        EXPECT_EQ(p.Result("before"), "");
        EXPECT_EQ(p.Result("pixel"), "neu");
        EXPECT_EQ(p.Result("meter"), "");
    }
    EXPECT_EQ(IniValue(appFile, kSection, "Pixel"), "neu");
    EXPECT_FALSE(FileExists(oldFile));

    DeleteFileA(appFile.c_str());
    DeleteFileA(oldFile.c_str());
    if (!folderWasThere)
        RemoveDirectoryA(folder.c_str());
}

namespace {

// A file this process holds open with no sharing: every other open of it fails with a sharing
// violation until the handle is closed. The tests run as root here, and Wine lets root read a
// file without permissions, so a chmod 000 file would still be copied; the Wine server refuses
// an open that the sharing mode forbids, for root too, as Windows does.
class HeldFile {
  public:
    explicit HeldFile(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Held())
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_;
};

// Files in `folder` whose names match `pattern`.
int CountFiles(const std::string& folder, const char* pattern) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

}  // namespace

TEST(Settings, OldFileThatCannotBeCopiedIsNotReplacedByOneWithASingleKey) {
    std::string name = "kelvaro-held-" + std::to_string(GetCurrentProcessId()) + ".ini";
    std::string folder = RoamingAppDataDirectory() + "\\Kelvaro";
    std::string appFile = folder + "\\" + name;
    std::string oldFile = WindowsDirectory() + "\\" + name;
    // Wine reuses process ids: files of an earlier run that stopped half-way may be there.
    DeleteFileA(appFile.c_str());
    DeleteFileA(oldFile.c_str());
    ASSERT_TRUE(WritePrivateProfileStringA(kSection, "Pixel", "alt-pixel", oldFile.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA(kSection, "Meter", "alt-meter", oldFile.c_str()));
    int temporariesBefore = CountFiles(folder, "kv*.tmp");

    HeldFile held(oldFile);
    ASSERT_TRUE(held.Held());
    {
        ScenarioProcess p("settings_bare_name", name);
        ASSERT_TRUE(p.Started());
        // The write fails with the warning instead of starting a file without "Meter".
        std::string title = "Fehler beim Schreiben: " + name;
        HWND box = WaitForWindow(p.ProcessId(), "#32770", title.c_str(), 5000);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(FileExists(appFile));
        ASSERT_TRUE(PressDialogButton(box, IDOK));
        ASSERT_TRUE(EndsWithCode(p, 5000, 0));
        EXPECT_EQ(p.Result("pixel"), "");  // nothing was written anywhere
    }
    EXPECT_FALSE(FileExists(appFile));
    EXPECT_EQ(CountFiles(folder, "kv*.tmp"), temporariesBefore);  // no half copy left behind

    // Once the old file can be read again, the next write copies it and keeps both keys.
    held.Release();
    {
        ScenarioProcess p("settings_bare_name", name);
        ASSERT_TRUE(EndsWithCode(p, 10000, 0));  // no warning box
        EXPECT_EQ(p.Result("before"), "alt-pixel");
        EXPECT_EQ(p.Result("pixel"), "neu");
        EXPECT_EQ(p.Result("meter"), "alt-meter");
    }
    EXPECT_EQ(IniValue(appFile, kSection, "Meter"), "alt-meter");
    EXPECT_EQ(CountFiles(folder, "kv*.tmp"), temporariesBefore);

    DeleteFileA(appFile.c_str());
    DeleteFileA(oldFile.c_str());
}
