/*
 * Turns an error's domain and code into Japanese wording. GLib file errors and errno values are
 * first brought to GIO's codes, so the one table in error_cause serves all three. A code without
 * wording there gives an empty cause, and error_line and error_lines then fall back to the message
 * alone.
 */
#include "base/ErrorText.h"

#include <gio/gio.h>

#include <cerrno>

namespace qm {
namespace {

// GLib's file errors are errno values under other names; GIO's enumeration names them all.
GIOErrorEnum as_io_error(GQuark domain, int code) {
    if (domain == G_IO_ERROR) return static_cast<GIOErrorEnum>(code);
    // A code has meaning only within its domain, so another domain's number must not reach the
    // switch below. The general failure returned here has no wording, which leaves the cause
    // empty.
    if (domain != G_FILE_ERROR) return G_IO_ERROR_FAILED;
    switch (code) {
    case G_FILE_ERROR_EXIST: return G_IO_ERROR_EXISTS;
    case G_FILE_ERROR_ISDIR: return G_IO_ERROR_IS_DIRECTORY;
    case G_FILE_ERROR_ACCES:
    case G_FILE_ERROR_PERM: return G_IO_ERROR_PERMISSION_DENIED;
    case G_FILE_ERROR_NAMETOOLONG: return G_IO_ERROR_FILENAME_TOO_LONG;
    case G_FILE_ERROR_NOENT: return G_IO_ERROR_NOT_FOUND;
    case G_FILE_ERROR_NOTDIR: return G_IO_ERROR_NOT_DIRECTORY;
    case G_FILE_ERROR_ROFS: return G_IO_ERROR_READ_ONLY;
    case G_FILE_ERROR_LOOP: return G_IO_ERROR_TOO_MANY_LINKS;
    case G_FILE_ERROR_NOSPC: return G_IO_ERROR_NO_SPACE;
    case G_FILE_ERROR_NOSYS: return G_IO_ERROR_NOT_SUPPORTED;
    default: return G_IO_ERROR_FAILED;
    }
}

}  // namespace

std::string error_cause(GQuark domain, int code) {
    switch (as_io_error(domain, code)) {
    case G_IO_ERROR_NOT_FOUND: return "ファイルまたはフォルダが見つかりません";
    case G_IO_ERROR_PERMISSION_DENIED: return "アクセスが拒否されました";
    case G_IO_ERROR_TOO_MANY_LINKS: return "シンボリックリンクの段数が多すぎます";
    case G_IO_ERROR_EXISTS: return "同じ名前のファイルまたはフォルダが既にあります";
    case G_IO_ERROR_NOT_DIRECTORY: return "フォルダではありません";
    case G_IO_ERROR_IS_DIRECTORY: return "ファイルではなくフォルダです";
    case G_IO_ERROR_NO_SPACE: return "ディスクの空き容量が足りません";
    case G_IO_ERROR_READ_ONLY: return "読み取り専用の場所です";
    case G_IO_ERROR_FILENAME_TOO_LONG: return "名前が長すぎます";
    case G_IO_ERROR_INVALID_FILENAME: return "名前に使えない文字が含まれています";
    case G_IO_ERROR_NOT_EMPTY: return "フォルダが空ではありません";
    case G_IO_ERROR_NOT_SUPPORTED: return "このアドレスまたは操作には対応していません";
    default: return {};
    }
}

std::string errno_cause(int number) {
    // A used-up disk quota is worded like a full disk, since both mean there is no room left to
    // write.
    if (number == EDQUOT) return error_cause(G_IO_ERROR, G_IO_ERROR_NO_SPACE);
    return error_cause(G_IO_ERROR, g_io_error_from_errno(number));
}

std::string error_line(GQuark domain, int code, const std::string& message) {
    const std::string cause = error_cause(domain, code);
    if (cause.empty()) return message;
    // With an empty message the cause stands alone, without empty brackets; G_FILE_ERROR_NOENT
    // with the message `x` gives the not-found wording followed by ` (x)`.
    return message.empty() ? cause : cause + " (" + message + ")";
}

std::string error_lines(GQuark domain, int code, const std::string& message) {
    const std::string cause = error_cause(domain, code);
    if (cause.empty()) return message;
    return message.empty() ? cause : cause + "\n詳細: " + message;
}

}  // namespace qm
