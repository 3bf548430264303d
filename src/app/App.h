#pragma once

#include <functional>

namespace qm {

class TMainForm;

// The program entry: creates the windows, runs the message loop until the main window closes
// and returns the exit code. `started`, when given, is called once the main window exists.
int RunQuillmere(int argc, char** argv, const std::function<void(TMainForm&)>& started = {});

// Installs the application's error hook so that an error escaping any gtkmm handler reaches it.
void InstallExceptionHook();

}  // namespace qm
