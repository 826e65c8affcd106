// The settings store beyond the plain places: a user whose application-data folder is named
// outside the ANSI code page, the old file where file virtualisation put it, and the bytes the
// store leaves in a file (the same the ANSI profile calls write). Scenario processes as in
// settings_test.cpp; "settings_bare_name" comes from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/services/settings.h"
#include "tests/services/service_files.h"
#include "tests/support/scenario.h"

namespace {

const char kSection[] = "Einstellung";
// Windows-1252 texts whose bytes differ from their UTF-8 and UTF-16 forms ("ö", "ß", "€", "Ä").
const char kOldPixel[] =
    "Gr\xF6\xDF"
    "e 5 \x80";
const char kOldMeter[] = "\xC4rger \xDF";

std::wstring ShellFolderW(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// The whole content of a file, "<missing>" when it cannot be opened.
std::string FileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// What a test leaves in the prefix, removed again however the test ends: the files it names
// and the folders of a path it had to make (those only while empty, so nothing that was there
// before goes).
class Scratch {
  public:
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        for (const std::wstring& file : files_) DeleteFileW(file.c_str());
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
            RemoveDirectoryW(it->c_str());
    }
    // Makes every missing folder of `path` ("C:\a\b"); false when one cannot be made.
    bool MakeFolders(const std::wstring& path) {
        for (std::size_t end = path.find(L'\\', 3);; end = path.find(L'\\', end + 1)) {
            std::wstring folder = path.substr(0, end);
            if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
                if (!CreateDirectoryW(folder.c_str(), nullptr))
                    return false;
                folders_.push_back(folder);
            }
            if (end == std::wstring::npos)
                return true;
        }
    }
    // `path` is removed at the end; a file of that name left by an earlier run goes now.
    void File(const std::wstring& path) {
        DeleteFileW(path.c_str());
        files_.push_back(path);
    }
    // A folder the test makes inside a folder of the scratch (removed when empty).
    void Folder(const std::wstring& path) {
        CreateDirectoryW(path.c_str(), nullptr);
        folders_.push_back(path);
    }

  private:
    std::vector<std::wstring> files_;
    std::vector<std::wstring> folders_;
};

// Points the user's roaming application-data folder ("AppData" of the shell folders in the
// user's registry, where the shell looks it up) at another folder for as long as it lives.
// The prefix's values are put back afterwards; a value a killed earlier run left pointing at
// the test's folder is put back to the system's default.
class AppDataOverride {
  public:
    explicit AppDataOverride(const std::wstring& folder) : folder_(folder) {
        for (Value& v : values_) {
            RegCreateKeyExW(HKEY_CURRENT_USER, v.key, 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &v.handle, nullptr);
            if (!v.handle)
                continue;
            wchar_t data[MAX_PATH] = {};
            DWORD size = sizeof data - sizeof(wchar_t);
            v.had = RegQueryValueExW(v.handle, L"AppData", nullptr, &v.type,
                                     reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS;
            v.data = data;
            if (v.had && v.data == folder_)
                v.had = false;  // left by a killed run: the shell makes the default again
        }
        if (!values_[0].had) {
            values_[0].had = true;
            values_[0].type = REG_EXPAND_SZ;
            values_[0].data = L"%USERPROFILE%\\AppData\\Roaming";
        }
    }
    ~AppDataOverride() {
        for (Value& v : values_) {
            if (!v.handle)
                continue;
            if (v.had)
                Set(v.handle, v.type, v.data);
            else
                RegDeleteValueW(v.handle, L"AppData");
            RegCloseKey(v.handle);
        }
    }
    AppDataOverride(const AppDataOverride&) = delete;
    AppDataOverride& operator=(const AppDataOverride&) = delete;

    bool Apply() {
        for (Value& v : values_) {
            if (!v.handle || !Set(v.handle, REG_SZ, folder_))
                return false;
        }
        return true;
    }

  private:
    struct Value {
        explicit Value(const wchar_t* name) : key(name) {}
        const wchar_t* key;
        HKEY handle = nullptr;
        bool had = false;
        DWORD type = REG_SZ;
        std::wstring data;
    };
    static bool Set(HKEY key, DWORD type, const std::wstring& data) {
        DWORD size = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(key, L"AppData", 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                              size) == ERROR_SUCCESS;
    }

    std::wstring folder_;
    Value values_[2] = {
        Value(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders"),
        Value(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")};
};

// Writes the two old values into `path` with the ANSI profile calls, as earlier versions did.
void WriteOldFile(const std::string& path, const char* pixel, const char* meter) {
    ASSERT_TRUE(WritePrivateProfileStringA(kSection, "Pixel", pixel, path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA(kSection, "Meter", meter, path.c_str()));
}

}  // namespace

// Argument: a file text. Writes "Pixel" with bytes outside ASCII and reads it back.
KELVARO_SCENARIO(settings_write_ansi) {
    WriteSetting(ScenarioArgument().c_str(), kSection, "Pixel", kOldPixel);
    Report("pixel", ReadSetting(ScenarioArgument().c_str(), kSection, "Pixel").Data());
}

TEST(SettingsPlaces, ApplicationDataFolderNamedOutsideTheAnsiCodePage) {
    // "Łukasz": "Ł" has no place in Windows-1252, its ANSI form is "?".
    const std::wstring roaming = L"C:\\users\\\u0141ukasz\\AppData\\Roaming";
    const std::string name = "kelvaro-lukasz-" + std::to_string(GetCurrentProcessId()) + ".ini";
    const std::string oldFile = WindowsDirectory() + "\\" + name;
    const std::string referenceFolder = MakeTestDirectory("kvref");
    const std::string reference = referenceFolder + "\\reference.ini";
    const std::wstring appFile = roaming + L"\\Kelvaro\\" + Wide(name);
    Scratch scratch;
    ASSERT_TRUE(scratch.MakeFolders(roaming));
    scratch.Folder(roaming + L"\\Kelvaro");
    scratch.Folder(Wide(referenceFolder));
    for (const std::string& file : {oldFile, reference}) scratch.File(Wide(file));
    scratch.File(appFile);

    WriteOldFile(oldFile, kOldPixel, kOldMeter);
    // What the ANSI profile calls make of the old file and the store's one write: the file the
    // store must leave, byte for byte.
    ASSERT_TRUE(CopyFileA(oldFile.c_str(), reference.c_str(), FALSE));
    ASSERT_TRUE(WritePrivateProfileStringA(kSection, "Pixel", "neu", reference.c_str()));
    {
        AppDataOverride appData(roaming);
        ASSERT_TRUE(appData.Apply());
        ASSERT_EQ(ShellFolderW(CSIDL_APPDATA), roaming);  // the shell now names that folder

        ScenarioProcess p("settings_bare_name", name);
        ASSERT_TRUE(EndsWithCode(p, 10000, 0));  // no "Fehler beim Schreiben" box
        EXPECT_EQ(p.Result("before"), kOldPixel);
        EXPECT_EQ(p.Result("pixel"), "neu");
        EXPECT_EQ(p.Result("meter"), kOldMeter);
    }
    EXPECT_EQ(FileBytes(appFile), FileBytes(Wide(reference)));
    EXPECT_EQ(IniValue(oldFile, kSection, "Pixel"), kOldPixel);  // the old file untouched
}

TEST(SettingsPlaces, OldFileRedirectedIntoTheVirtualStoreIsReadFirst) {
    const std::string name = "kelvaro-virtual-" + std::to_string(GetCurrentProcessId()) + ".ini";
    const std::string windows = WindowsDirectory();
    char local[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local);
    // Where Windows redirects a write to "C:\Windows\x" of a program under virtualisation.
    const std::string virtualFolder = std::string(local) + "\\VirtualStore" + windows.substr(2);
    const std::string virtualFile = virtualFolder + "\\" + name;
    const std::string windowsFile = windows + "\\" + name;
    const std::string appFolder = RoamingAppDataDirectory() + "\\Kelvaro";
    const std::string appFile = appFolder + "\\" + name;
    Scratch scratch;
    ASSERT_TRUE(scratch.MakeFolders(Wide(virtualFolder)));
    ASSERT_TRUE(scratch.MakeFolders(Wide(appFolder)));

    const struct {
        const char* what;
        bool inWindows;  // the Windows directory's own file is there too
    } cases[] = {{"only the redirected file", false}, {"both files", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& file : {virtualFile, windowsFile, appFile})
            scratch.File(Wide(file));
        WriteOldFile(virtualFile, "vs-pixel", "vs-meter");
        if (c.inWindows)
            WriteOldFile(windowsFile, "win-pixel", "win-meter");
        std::string virtualBefore = FileBytes(Wide(virtualFile));
        {
            ScenarioProcess p("settings_bare_name", name);
            ASSERT_TRUE(EndsWithCode(p, 10000, 0));  // no warning box
            EXPECT_EQ(p.Result("before"), "vs-pixel");
            EXPECT_EQ(p.Result("pixel"), "neu");
            EXPECT_EQ(p.Result("meter"), "vs-meter");  // the redirected file was copied
        }
        EXPECT_EQ(IniValue(appFile, kSection, "Meter"), "vs-meter");
        EXPECT_EQ(FileBytes(Wide(virtualFile)), virtualBefore);  // the old files untouched
        if (c.inWindows) {
            EXPECT_EQ(IniValue(windowsFile, kSection, "Pixel"), "win-pixel");
        }
    }
}

// The file keeps the bytes the ANSI profile calls write: Windows-1252, no byte-order mark, for
// a new file and for one that already holds settings (with texts outside ASCII).
TEST(SettingsPlaces, FileHoldsTheBytesOfTheAnsiProfileCalls) {
    const std::string folder = MakeTestDirectory("kvbytes");
    const std::string file = folder + "\\store.ini";
    const std::string reference = folder + "\\reference.ini";
    Scratch scratch;
    scratch.Folder(Wide(folder));
    const struct {
        const char* what;
        bool existing;
    } cases[] = {{"a new file", false}, {"an existing file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& path : {file, reference}) {
            scratch.File(Wide(path));
            if (c.existing) {
                ASSERT_TRUE(WritePrivateProfileStringA("Andere", "Text", kOldMeter, path.c_str()));
                WriteOldFile(path, "alt", kOldMeter);
            }
        }
        ASSERT_TRUE(WritePrivateProfileStringA(kSection, "Pixel", kOldPixel, reference.c_str()));

        ScenarioProcess p("settings_write_ansi", file);
        ASSERT_TRUE(EndsWithCode(p, 10000, 0));
        EXPECT_EQ(p.Result("pixel"), kOldPixel);  // the same bytes come back
        std::string bytes = FileBytes(Wide(file));
        EXPECT_NE(bytes.find(kOldPixel), std::string::npos) << bytes;
        EXPECT_EQ(bytes, FileBytes(Wide(reference)));
    }
}
