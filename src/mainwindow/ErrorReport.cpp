/*
 * Sorts an escaped exception by rethrowing it and seeing which catch clause takes it, then words
 * the report. Refusals are tested first, so they keep their own message whatever else they derive
 * from.
 */
#include "mainwindow/ErrorReport.h"

#include "base/Errors.h"

#include <typeinfo>

namespace qm {
namespace {

bool is_quiet(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AccessViolationError&) {
        return true;
    } catch (const ConvertError&) {
        return true;
    } catch (const std::invalid_argument&) {
        return true;
    } catch (const InvalidCastError&) {
        return true;
    } catch (const std::bad_cast&) {
        return true;
    } catch (const ListIndexError&) {
        return true;
    } catch (const std::out_of_range&) {
        return true;
    } catch (const InvalidOperationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool is_refusal(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const RefusedError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string with_closing_period(const std::string& message) {
    if (message.empty()) return message;
    // UTF-8 bytes above 127 would be negative as signed char and pass for codes below 46. With the
    // cast, "failed" (last code 100) gains a period, while "failed!" (33) stays as it is.
    auto last = static_cast<unsigned char>(message.back());
    return last <= '.' ? message : message + ".";
}

ErrorReport describe_error(std::exception_ptr error) {
    std::string message = error_message(error);
    if (is_refusal(error)) return {false, message};
    if (is_quiet(error)) return {true, std::string(kInternalErrorPrefix) + "(" + message + ")"};
    // MainWindow::on_application_error turns the "\r" into a line feed for the box.
    return {false, with_closing_period(std::string(kInternalErrorPrefix) + "\r" + message)};
}

}  // namespace qm
