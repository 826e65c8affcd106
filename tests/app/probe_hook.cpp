// kelvaro_probe_hook.dll: lets the probe read the font a control of another process uses.
// Wine answers 0 to WM_GETFONT sent from another process, so the probe installs this DLL's
// hook on the program's interface thread; the system loads the DLL into the program, and when
// the probe sends WM_NULL with the marker below to a control, the hook asks the control for its
// font right there and leaves face, height and weight as window properties on the control
// (the face as a global atom), which the probe reads back across the process boundary. With
// the second marker it reads the last item of the window's system menu the same way (its text
// as an atom, whether it is checked), since a system menu cannot be read from another process.
#include <windows.h>

namespace {
constexpr WPARAM kMarker = 0x4B50464E;      // "KPFN"
constexpr WPARAM kMenuMarker = 0x4B50534D;  // "KPSM"

void ReadLastSystemMenuItem(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    const int count = menu ? GetMenuItemCount(menu) : 0;
    if (count <= 0) {
        SetPropA(window, "KelvaroProbe.MenuDone", reinterpret_cast<HANDLE>(2));
        return;
    }
    char text[128] = {};
    GetMenuStringA(menu, count - 1, text, sizeof text, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, count - 1, MF_BYPOSITION);
    SetPropA(window, "KelvaroProbe.MenuText",
             reinterpret_cast<HANDLE>(static_cast<INT_PTR>(GlobalAddAtomA(text))));
    SetPropA(window, "KelvaroProbe.MenuChecked",
             reinterpret_cast<HANDLE>(static_cast<INT_PTR>((state & MF_CHECKED) ? 1 : 0)));
    SetPropA(window, "KelvaroProbe.MenuDone", reinterpret_cast<HANDLE>(1));
}
}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ProbeFontHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message && message->message == WM_NULL &&
        message->wParam == kMenuMarker && message->lParam == static_cast<LPARAM>(kMenuMarker))
        ReadLastSystemMenuItem(message->hwnd);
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
