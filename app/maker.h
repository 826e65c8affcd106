// The maker's names and the application's fixed file names: the one place for the web site
// the "WWW" button opens, the help file the "?" button opens, the copyright line and the
// settings file that keeps the scale between runs.
#pragma once

// "WWW": a window whose title begins with the domain name counts as the web site being open.
constexpr const char kMakerDomain[] = "kelvaro.example";
constexpr const char kMakerWebAddress[] = "https://www.kelvaro.example/";
constexpr const char kCopyrightLine[] = "\xA9 2026 Kelvaro-Projekt";

// "?": the help viewer's title begins with the help project's title.
constexpr const char kHelpFile[] = "Kelvaro.chm";
constexpr const char kHelpTitlePrefix[] = "Kelvaro - Hilfe Datei";

// The scale lives in "talvisk.ini", a bare name that the settings store keeps in
// %APPDATA%\Kelvaro; until that file exists, the Windows directory's file of the same name is
// still read (its copy in %LOCALAPPDATA%\VirtualStore, where file virtualisation put it,
// first). The key names are swapped with respect to what they hold: "Pixel" keeps the
// metres, "Meter" the pixels.
constexpr const char kSettingsFile[] = "talvisk.ini";
constexpr const char kSettingsSection[] = "Einstellung";
constexpr const char kMetreKey[] = "Pixel";
constexpr const char kPixelKey[] = "Meter";
// "Linie=0" turns off the line drawn over the screen while measuring; any other value, or no
// key at all, leaves it on. The program only reads this key and never writes it.
constexpr const char kLineKey[] = "Linie";
constexpr const char kLineOff[] = "0";
// "Strasse=0" turns off the road following at the stop click ("Stra\xDF" "e folgen" in the system
// menu); any other value, or no key, leaves it on. Written only when the user flips the switch.
constexpr const char kRoadKey[] = "Strasse";
constexpr const char kRoadOff[] = "0";
constexpr const char kRoadOn[] = "1";
constexpr const char kRoadSwitchText[] =
    "Stra\xDF"
    "e folgen";
