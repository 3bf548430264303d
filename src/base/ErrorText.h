#pragma once
// The program's own words for why a file operation or a load failed. GIO's and the system's
// messages are in the system's language (English on most machines), so the common causes are
// worded here and the system's text is kept only as the detail.

#include <glib.h>

#include <string>

namespace qm {

// What went wrong, in Japanese: the common causes of `domain`/`code` (GIO's, GLib's file
// errors) worded by the program; empty for any other error.
std::string error_cause(GQuark domain, int code);

// The same for an errno value.
std::string errno_cause(int number);

// The text of `error` as the program shows it on one line: the cause, with the system's message
// after it in brackets; the system's message alone where no cause of ours fits.
std::string error_line(GQuark domain, int code, const std::string& message);

// The same on two lines, for a box: the cause, then "詳細: " and the system's message.
std::string error_lines(GQuark domain, int code, const std::string& message);

}  // namespace qm
