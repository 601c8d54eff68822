#pragma once
// The program's main routine: the application object, the settings places, the main window,
// then the location entry dialog, then the message loop, and the exit. The window program calls
// it alone; the start-up benchmark's probe calls it with `started`, which runs once the
// window's start-up (FormActivate) is done.

#include <functional>

class TForm1;

// Set to any non-empty value, this environment variable has the program end, the usual way,
// right after its window has shown and its start-up has run. Only the start-up stress runs
// (tools/stress_startup.sh) set it, to start the window program a thousand times unattended.
inline constexpr char QuitWhenStartedVariable[] = "QUILLMAP_QUIT_WHEN_STARTED";

int RunMainProgram(int& argc, char** argv, const std::function<void(TForm1&)>& started = {});
