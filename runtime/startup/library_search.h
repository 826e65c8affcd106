// Where the process looks for libraries that are loaded after it started.
//
// System libraries that the program's own imports load later (the window system's theme and
// input libraries, the shell's and COM's helpers) are looked for by bare name. By default
// Windows searches the program's folder and the current folder for them before the system
// folder, so a file of such a name left in a download folder, or in the folder the program
// was started from, would run inside the program. The executable narrows that search as the
// first thing it does.
#pragma once

// Libraries loaded by bare name from now on come from the system folder only, and the current
// folder is no longer searched. Where the system lacks the narrowing (Windows 7 without its
// security update KB2533623) only the current folder is dropped. Callers' own libraries keep
// being found by CallExternal, which names the program's folder itself.
void SearchLibrariesInSystemFolderOnly();
