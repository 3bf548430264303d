#pragma once
// The desktop that DesktopMain.cpp gives its test program before GTK and GIO start: a home of
// its own with a Downloads folder, and a made-up file type ".qmtest" whose default program
// writes each file it is asked to open as one line of a record.

#include <glib.h>

#include <string>

namespace qmtest {

inline std::string TestHome() { return g_getenv("HOME"); }
inline std::string DownloadsFolder() { return TestHome() + "/Downloads"; }
// Where the ".qmtest" program writes what it opened.
inline std::string OpenedRecord() { return TestHome() + "/opened.txt"; }
inline constexpr const char* kRecordedExtension = ".qmtest";

}  // namespace qmtest
