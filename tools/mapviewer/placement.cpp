// The frame around the client area comes from AdjustWindowRectEx, the scroll bars' widths
// from the system metrics. A horizontal bar takes height, which can make a vertical bar
// necessary, which takes width: the checks run in that order.
#include "tools/mapviewer/placement.h"

#include <algorithm>

RECT WindowPlace(int pictureWidth, int pictureHeight, DWORD style, DWORD exStyle) {
    RECT work;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;

    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    long long width = static_cast<long long>(pictureWidth) + (frame.right - frame.left);
    long long height = static_cast<long long>(pictureHeight) + (frame.bottom - frame.top);

    bool horizontalBar = width > workWidth;
    if (horizontalBar)
        height += GetSystemMetrics(SM_CYHSCROLL);
    if (height > workHeight) {
        width += GetSystemMetrics(SM_CXVSCROLL);
        if (!horizontalBar && width > workWidth)
            height += GetSystemMetrics(SM_CYHSCROLL);
    }
    return RECT{work.left, work.top,
                work.left + static_cast<int>(std::min<long long>(width, workWidth)),
                work.top + static_cast<int>(std::min<long long>(height, workHeight))};
}
