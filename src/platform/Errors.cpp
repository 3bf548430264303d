/*
 * Turns exceptions of any type into text and passes reported ones to one replaceable handler, with
 * standard error as the fallback.
 */
#include "platform/Errors.h"

#include <cstdio>
#include <typeinfo>

namespace qm {
namespace {

// A function-local static is built on first use, so a handler can be installed during static
// initialization too.
std::function<void(std::exception_ptr)>& Handler() {
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}

}  // namespace

std::string ErrorMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void SetApplicationErrorHandler(std::function<void(std::exception_ptr)> handler) {
    Handler() = std::move(handler);
}

void ReportError(std::exception_ptr error) {
    if (Handler()) {
        try {
            Handler()(error);
            return;
        } catch (...) {
            // When the handler itself throws, its error replaces the one being reported and goes
            // to standard error.
            error = std::current_exception();
        }
    }
    std::fprintf(stderr, "quillmere: %s\n", ErrorMessage(error).c_str());
}

}  // namespace qm
