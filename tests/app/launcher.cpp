// kelvaro_launch: starts a program, waits for it and records its exit code. `wine explorer
// /desktop=...` does not hand back the exit code of the program it runs, so the end-to-end
// tests run this launcher inside the virtual desktop instead, and it starts the program there.
//
//   kelvaro_launch STATUSFILE PROGRAM [ARGUMENT...]
//
// STATUSFILE receives "pid <n>" once the program runs, and "pid <n>\nexit <code>" when it has
// ended (each time written whole and renamed into place). "error <n>" means the program could
// not be started (n is GetLastError). The launcher's own exit code is the program's.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void WriteStatus(const std::wstring& path, const std::string& text) {
    std::wstring partial = path + L".part";
    FILE* f = _wfopen(partial.c_str(), L"wb");
    if (!f)
        return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Quotes one argument the way CommandLineToArgvW splits it again.
std::wstring QuoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) {
        std::fputs("usage: kelvaro_launch STATUSFILE PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    std::wstring status = argv[1];
    std::wstring commandLine;
    for (int i = 2; i < argc; ++i) commandLine += (i > 2 ? L" " : L"") + QuoteArgument(argv[i]);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(argv[2], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        WriteStatus(status, "error " + std::to_string(GetLastError()) + "\n");
        return 2;
    }
    std::string started = "pid " + std::to_string(process.dwProcessId) + "\n";
    WriteStatus(status, started);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    WriteStatus(status, started + "exit " + std::to_string(code) + "\n");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
