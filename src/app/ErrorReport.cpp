/*
 * Turns an error into a report: its text, and whether it is quiet. IsQuiet rethrows the error to
 * sort it by type; quiet text puts the message in parentheses, other text puts it after "\r" and
 * closes it with a period.
 */
#include "app/ErrorReport.h"

#include "platform/Errors.h"

#include <typeinfo>

namespace qm {
namespace {

bool IsQuiet(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAccessViolation&) {
        return true;
    } catch (const EConvertError&) {
        return true;
    } catch (const std::invalid_argument&) {
        return true;
    } catch (const EInvalidCast&) {
        return true;
    } catch (const std::bad_cast&) {
        return true;
    } catch (const EListError&) {
        return true;
    } catch (const std::out_of_range&) {
        return true;
    } catch (const EInvalidOperation&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string WithClosingPeriod(const std::string& message) {
    if (message.empty()) return message;
    // Without the unsigned cast, a UTF-8 byte such as 0xE3 would be negative where char is signed
    // and count as below '.'.
    auto last = static_cast<unsigned char>(message.back());
    return last <= '.' ? message : message + ".";
}

ErrorReport DescribeError(std::exception_ptr error) {
    std::string message = ErrorMessage(error);
    if (IsQuiet(error)) return {true, std::string(kInternalErrorPrefix) + "(" + message + ")"};
    return {false, WithClosingPeriod(std::string(kInternalErrorPrefix) + "\r" + message)};
}

}  // namespace qm
