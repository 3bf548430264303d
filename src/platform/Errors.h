#pragma once
// The program's error kinds, and the two ways a handler meets an error: a catch-all that ends
// it silently, and the application's error hook that reports it.

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace qm {

// The five quiet kinds, reported in the status bar rather than in a box.
struct EAccessViolation : std::runtime_error { using std::runtime_error::runtime_error; };
struct EConvertError : std::runtime_error { using std::runtime_error::runtime_error; };
struct EInvalidCast : std::runtime_error { using std::runtime_error::runtime_error; };
struct EListError : std::runtime_error { using std::runtime_error::runtime_error; };
struct EInvalidOperation : std::runtime_error { using std::runtime_error::runtime_error; };

// A path the folder tree cannot parse (it names nothing that exists).
struct EInvalidPath : std::runtime_error { using std::runtime_error::runtime_error; };
// A failing call into the browser engine.
struct EOleError : std::runtime_error { using std::runtime_error::runtime_error; };

// The message text of any error: std::exception, Glib::Exception or something else.
std::string ErrorMessage(std::exception_ptr error);

// The application's error hook. Until one is installed, errors go to standard error.
void SetApplicationErrorHandler(std::function<void(std::exception_ptr)> handler);
void ReportError(std::exception_ptr error);

// Runs `work` under a catch-all: a failure ends it silently. True when it finished.
template <class Work>
bool Quietly(Work&& work) noexcept {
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
void Guarded(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
        ReportError(std::current_exception());
    }
}

}  // namespace qm
