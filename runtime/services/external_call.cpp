// Calls into system libraries by library and function name. The program thread finds the
// library (already loaded, or loaded for this one call), looks up the function, puts the
// arguments into the process-wide call-argument array and sends CMD_CALL; the interface thread
// makes the call while the sender waits inside SendMessageA. A library this call loaded is
// released right after it, and nothing is cached between calls.
//
// A bare library name ("PSAPI", "msimg32.dll") whose file is in the system folder is loaded
// from there only, so a file of that name beside the program or in the current folder is
// never loaded in its place. Other names ("kvt", a name with a folder) are looked for in the
// program's folder and then the system folder, also after the start-up narrowed the process's
// search to the system folder, so a program's own libraries are still found beside it; the
// current folder and PATH are not searched for them.
#include "runtime/services/external_call.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "runtime/core/command_channel.h"
#include "runtime/core/errors.h"
#include "runtime/core/system_folder.h"

namespace {

constexpr std::size_t kMaxLoadName = 79;  // the longest load name, ".DLL" included

// The part after the last "\" or "/", the name the loaded module goes by.
const char* ModuleName(const RtString& library) {
    const char* name = library.Data();
    for (const char* p = library.Data(); *p; ++p) {
        if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    return name;
}

// The library text, with ".DLL" unless it already ends in a three-letter extension.
std::string LoadName(const RtString& library) {
    std::string name = library.Data();
    std::size_t n = name.size();
    if (!(n >= 4 && name[n - 4] == '.'))
        name += ".DLL";
    return name;
}

// Loads the library of the load name: a system library from the system folder, any other
// from the program's folder or the system folder. Windows 7 without KB2533623 knows no search
// flags (ERROR_INVALID_PARAMETER): there the usual search, which the process has not narrowed
// either.
HMODULE LoadByName(const std::string& loadName) {
    std::string systemFile = SystemFolderFile(loadName.c_str());  // "" for a name with a folder
    if (!systemFile.empty())
        return LoadLibraryFile(systemFile);
    HMODULE module = LoadLibraryExA(loadName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
        module = LoadLibraryA(loadName.c_str());
    return module;
}

}  // namespace

std::int32_t CallExternal(RtString library, RtString function, std::int32_t count,
                          std::initializer_list<RtWord> args) {
    // A count the call-argument array cannot hold is a caller's mistake: no call, no report.
    if (count < 0 || count > kMaxCallArguments)
        return -1;

    RtWord* words = CallArguments();
    std::memset(words, 0, sizeof(RtWord) * kMaxCallArguments);
    std::int32_t given = 0;
    for (RtWord arg : args) {
        if (given == count)
            break;
        words[given++] = arg;
    }

    // A text ending in a separator names no module: there is nothing to look up.
    const char* moduleName = ModuleName(library);
    HMODULE module = *moduleName ? GetModuleHandleA(moduleName) : nullptr;
    bool loadedHere = false;
    if (!module) {
        std::string loadName = LoadName(library);
        // A name longer than the load name may be is not a library that can be loaded.
        if (loadName.size() <= kMaxLoadName)
            module = LoadByName(loadName);
        if (!module) {
            ReportError(ERR_DLL_LOAD, library);
            return -1;
        }
        loadedHere = true;
    }

    FARPROC address = GetProcAddress(module, function.Data());
    if (!address) {
        if (loadedHere)
            FreeLibrary(module);  // the report may return: nothing stays loaded
        ReportError(ERR_DLL_FUNCTION, function);
        return -1;
    }

    CallCommand command{reinterpret_cast<RtWord>(address), count, 0};
    SendCommand(CMD_CALL, reinterpret_cast<LPARAM>(&command));
    Sleep(0);
    // The function's result is 32 bits wide; on x86_64 the upper half of the word is not part
    // of it.
    std::int32_t result = static_cast<std::int32_t>(static_cast<std::uint32_t>(command.result));

    if (loadedHere)
        FreeLibrary(module);
    return result;
}
