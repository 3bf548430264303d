#pragma once

#include <functional>

namespace qm {

class MainWindow;

// The program entry: creates the windows, runs the message loop until the main window closes
// and returns the exit code. `started`, when given, is called once the main window exists.
int run_quillmere(int argc, char** argv, const std::function<void(MainWindow&)>& started = {});

}  // namespace qm
