// What the viewer tells the user when it cannot show a picture (a German message box that
// names the file, and the same text on standard error) and the exit code it then ends with.
#pragma once
#include "tools/mapviewer/picture.h"

enum ExitCode : int {
    kExitShown = 0,       // the picture was shown and the window closed
    kExitUsage = 1,       // no file named on the command line, or more than one
    kExitCannotOpen = 2,  // the file is missing or cannot be opened
    kExitNotShown = 3,    // not a picture the viewer can show, or too large
    kExitNoViewer = 4,    // no imaging component, or no window
};

// Each writes its message, shows it in a box and returns the exit code to end with.
int ReportUsage();
int ReportLoadFailure(LoadResult result, const wchar_t* path);
int ReportNoWindow();
