#pragma once
// The program's error kinds, and the two ways a handler meets an error: a catch-all that ends
// it silently, and the application's error hook that reports it.

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace qm {

// The quiet kinds: reported in the status bar rather than in a box, since they come from
// ordinary use (a folder gone, a list index off) and a box for each would only interrupt.
struct AccessViolationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct ConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct InvalidCastError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct ListIndexError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct InvalidOperationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A path the folder tree cannot parse (it names nothing that exists).
struct InvalidPathError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A request the system turned down (a rename to a name in use...): told as it stands, since it
// is no fault of the program's.
struct RefusedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A failing call into the browser engine.
struct BrowserError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The message text of any error: std::exception, Glib::Exception or something else.
std::string error_message(std::exception_ptr error);

// The application's error hook. Until one is installed, errors go to standard error.
void set_application_error_handler(std::function<void(std::exception_ptr)> handler);
void report_error(std::exception_ptr error);

// Runs `work` under a catch-all: a failure ends it silently. True when it finished.
template <class Work>
bool quietly(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        return false;
    }
}

// Runs `work` and hands any error escaping it to the application's error hook; used where an
// event crosses from C code (GTK, WebKit, GIO) into our handlers, so nothing unwinds through C.
template <class Work>
void guarded(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
        report_error(std::current_exception());
    }
}

}  // namespace qm
