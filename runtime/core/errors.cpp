// Error reports. A report builds its box title from the error text of its code followed
// directly by the detail, shows it in a message box owned by the main window (if there is
// one yet) and, for a fatal error or a cancelled warning, ends the program through
// EndProgram. The error level decides which reports show and which end the program.
#include "runtime/core/errors.h"

#include <windows.h>

#include <string>

#include "runtime/core/runtime.h"

namespace {

// Set to 1 by the interface thread at start-up, before the program thread exists; written
// and read afterwards by the program thread only.
std::int32_t g_errorLevel = 1;

const char kBoxText[] =
    "Zeilennummer nicht verf\xFC"
    "gbar.";
const char kAbortTitle[] = "Programm abgebrochen!";

struct ErrorEntry {
    std::int32_t code;
    const char* text;
};

// Texts in Windows-1252; those that expect a detail end in ": ".
const ErrorEntry kErrorTable[] = {
    {ERR_NEGATIVE_SIZE,
     "Negative Fenstergr\xF6\xDF"
     "e!"},
    {ERR_BITMAP_LOAD, "Bitmap nicht ladbar: "},
    {ERR_NEEDS_WINDOW, "Der Befehl setzt ein Fenster vorraus!"},
    {ERR_DLL_LOAD, "Fehler beim Laden der DLL: "},
    {ERR_DLL_FUNCTION, "Funktion in DLL nicht vohanden: "},
    {ERR_WRITE, "Fehler beim Schreiben: "},
};

// Shows one box and returns the button the user chose. The title is sized to the two texts,
// so no detail is too long for it; it is released when the box has closed.
int ShowReport(std::int32_t code, const RtString& detail, UINT flags) {
    std::string title = ErrorText(code);
    title.append(detail.Data(), detail.Size());
    return MessageBoxA(MainWindow(), kBoxText, title.c_str(), flags);
}

}  // namespace

void SetErrorLevel(std::int32_t level) {
    g_errorLevel = level;
}

std::int32_t ErrorLevel() {
    return g_errorLevel;
}

const char* ErrorText(std::int32_t code) {
    for (const ErrorEntry& entry : kErrorTable) {
        if (entry.code == code)
            return entry.text;
    }
    return "";
}

void ReportError(std::int32_t code, RtString detail) {
    if (g_errorLevel == -1)
        return;
    ShowReport(code, detail, MB_ICONHAND);
    EndProgram();
}

void ReportWarning(std::int32_t code, RtString detail) {
    if (g_errorLevel <= 0)
        return;
    if (g_errorLevel == 2) {
        ShowReport(code, detail, MB_ICONHAND);
        EndProgram();
    }
    if (ShowReport(code, detail, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL) {
        MessageBoxA(MainWindow(), kBoxText, kAbortTitle, MB_ICONHAND);
        EndProgram();
    }
}
