#pragma once
// The desktop that DesktopMain.cpp gives its test program before GTK and GIO start: a home of
// its own with a Downloads folder, and a made-up file type ".qmtest" whose default program
// writes each file it is asked to open as one line of a record.

#include <glib.h>

#include <string>

namespace qmtest {

inline std::string test_home() { return g_getenv("HOME"); }
inline std::string downloads_folder() { return test_home() + "/Downloads"; }
// Where the ".qmtest" program writes what it opened.
inline std::string opened_record() { return test_home() + "/opened.txt"; }
inline constexpr const char* kRecordedExtension = ".qmtest";

}  // namespace qmtest
