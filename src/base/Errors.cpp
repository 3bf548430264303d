/*
 * Holds one error handler for the whole program and reports errors through it, or on standard
 * error when none is installed or the handler itself throws.
 */
#include "base/Errors.h"

#include <cstdio>
#include <typeinfo>

namespace qm {
namespace {

std::function<void(std::exception_ptr)>& installed_handler() {
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}

}  // namespace

std::string error_message(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void set_application_error_handler(std::function<void(std::exception_ptr)> handler) {
    installed_handler() = std::move(handler);
}

void report_error(std::exception_ptr error) {
    if (installed_handler()) {
        try {
            installed_handler()(error);
            return;
        } catch (...) {
            // From here the handler's own error replaces the one it was given, and that is what
            // gets printed.
            error = std::current_exception();
        }
    }
    std::fprintf(stderr, "quillmere: %s\n", error_message(error).c_str());
}

}  // namespace qm
