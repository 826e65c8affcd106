// kelvaro_probe_hook.dll: lets the probe read the font a control of another process uses.
// Wine answers 0 to WM_GETFONT sent from another process, so the probe installs this DLL's
// hook on the program's interface thread; the system loads the DLL into the program, and when
// the probe sends WM_NULL with the marker below to a control, the hook asks the control for its
// font right there and leaves face, height and weight as window properties on the control
// (the face as a global atom), which the probe reads back across the process boundary.
#include <windows.h>

namespace {
constexpr WPARAM kMarker = 0x4B50464E;  // "KPFN"
}

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ProbeFontHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message && message->message == WM_NULL && message->wParam == kMarker &&
        message->lParam == static_cast<LPARAM>(kMarker)) {
        HWND window = message->hwnd;
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
        LOGFONTA lf = {};
        if (font && GetObjectA(font, sizeof lf, &lf)) {
            SetPropA(window, "KelvaroProbe.Height",
                     reinterpret_cast<HANDLE>(static_cast<INT_PTR>(lf.lfHeight)));
            SetPropA(window, "KelvaroProbe.Weight",
                     reinterpret_cast<HANDLE>(static_cast<INT_PTR>(lf.lfWeight)));
            SetPropA(window, "KelvaroProbe.Face",
                     reinterpret_cast<HANDLE>(static_cast<INT_PTR>(GlobalAddAtomA(lf.lfFaceName))));
        }
        SetPropA(window, "KelvaroProbe.Done", reinterpret_cast<HANDLE>(font ? 1 : 2));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
