#include "mainwindow/MessageLanguage.h"

#include <glib.h>

#include <clocale>

namespace qm {

std::string language_list_with_japanese(const std::string& current) {
    if (current == "ja" || current.starts_with("ja:") || current.starts_with("ja_")) return current;
    return current.empty() ? "ja" : "ja:" + current;
}

bool locale_ignores_language_list(const std::string& locale) {
    return locale.empty() || locale == "C" || locale == "POSIX";
}

void use_japanese_messages() {
    std::setlocale(LC_ALL, "");
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (locale_ignores_language_list(ctype ? ctype : "")) std::setlocale(LC_CTYPE, "C.UTF-8");
    // The language list (which the engine's web process inherits) names the translations;
    // the messages category only has to be one that reads it.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (locale_ignores_language_list(messages ? messages : "") &&
        !std::setlocale(LC_MESSAGES, "ja_JP.UTF-8"))
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    const char* languages = g_getenv("LANGUAGE");
    g_setenv("LANGUAGE", language_list_with_japanese(languages ? languages : "").c_str(), TRUE);
}

}  // namespace qm
