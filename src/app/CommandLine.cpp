/*
 * Sorts command-line arguments into windows to open and words to show, without needing a display.
 * plan_windows tries an argument as a path first and as a URI second, and gathers those that name
 * nothing into one message. The message builders pass each location through location_for_status,
 * so that a long or badly encoded name stays readable.
 */
#include "app/CommandLine.h"

#include "base/FileSystem.h"
#include "base/GHandles.h"
#include "base/Text.h"

#include <glib.h>

namespace qm {
namespace {

constexpr glong kShownCharacters = 120;

bool exists(const std::string& path) { return directory_exists(path) || file_exists(path); }

}  // namespace

EarlyAnswer early_answer(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        // What follows `--` is not read as an option, so `-- --help` answers none.
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all")
            return EarlyAnswer::help;
        if (arg == "--version") return EarlyAnswer::version;
    }
    return EarlyAnswer::none;
}

WindowPlan plan_windows(const std::vector<std::string>& args, const std::string& cwd) {
    WindowPlan plan;
    std::vector<std::string> missing;
    for (const std::string& arg : args) {
        if (arg.empty()) continue;
        const std::string path =
            cwd.empty() || g_path_is_absolute(arg.c_str()) ? arg : join_path(cwd, arg);
        // Tried before the URI reading, so an existing file named `a:b` opens as a file rather
        // than as an address of scheme `a`.
        if (exists(path)) {
            plan.windows.push_back({path, ""});
            continue;
        }
        const GCharPtr scheme(g_uri_parse_scheme(arg.c_str()));
        if (!scheme) {
            missing.push_back(arg);
        } else if (g_ascii_strcasecmp(scheme.get(), "file") == 0) {
            const GCharPtr local(g_filename_from_uri(arg.c_str(), nullptr, nullptr));
            if (local && exists(local.get()))
                plan.windows.push_back({local.get(), ""});
            else
                missing.push_back(arg);
        } else {
            plan.windows.push_back({"", arg});
        }
    }
    // When no argument could be found, this plain window is also the one that carries the message.
    if (plan.windows.empty()) plan.windows.push_back({});
    if (!missing.empty()) plan.message = missing_locations_message(missing);
    return plan;
}

std::string location_for_status(const std::string& location) {
    const GCharPtr readable(g_filename_display_name(location.c_str()));
    // Counted in characters, not bytes, so a Japanese name is not split mid-letter: 120 pass
    // whole, 121 become 120 and an ellipsis.
    if (g_utf8_strlen(readable.get(), -1) <= kShownCharacters) return readable.get();
    const GCharPtr cut(g_utf8_substring(readable.get(), 0, kShownCharacters));
    return std::string(cut.get()) + "…";
}

std::string missing_locations_message(const std::vector<std::string>& locations) {
    std::string names;
    for (const std::string& location : locations)
        names += (names.empty() ? "「" : "、「") + location_for_status(location) + "」";
    return names + "は見つかりません。";
}

std::string unshown_location_message(const std::string& uri) {
    return "「" + location_for_status(uri) + "」はローカルのパスがないため表示できません。";
}

std::string unopened_location_message(const std::string& uri, const std::string& reason) {
    return "「" + location_for_status(uri) + "」を開けません。(" + reason + ")";
}

}  // namespace qm
