#pragma once
// The program's main routine: the application object, the settings places, the main window,
// then the location entry dialog, then the message loop, and the exit. The window program calls
// it alone; the start-up benchmark's probe calls it with `started`, which runs once the
// window's start-up (FormActivate) is done.

#include <functional>

class TForm1;

int RunMainProgram(int& argc, char** argv, const std::function<void(TForm1&)>& started = {});
