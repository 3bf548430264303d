#include "favorites/FavoritesRules.h"

#include <glib.h>

#include <memory>

namespace qm {
namespace {

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

GCharPtr CaseFolded(const std::string& s) { return GCharPtr(g_utf8_casefold(s.data(), s.size())); }

bool IsUtf8(const std::string& s) { return g_utf8_validate(s.data(), s.size(), nullptr); }

}  // namespace

std::string DuplicateFolderMessage(const std::string& path) {
    return path + " は" + "\r" + "すでに登録されています。";
}

std::string DeleteFolderQuestion(const std::string& path) {
    return path + "\r" + "を削除します。よろしいですか？";
}

bool SameFolderIgnoringCase(const std::string& a, const std::string& b) {
    if (!IsUtf8(a) || !IsUtf8(b)) return a == b;
    return std::string(CaseFolded(a).get()) == CaseFolded(b).get();
}

int PathColumnWidth(int listOuterWidth, int entries, int scrollBarWidth) {
    constexpr int kFrame = 8;
    constexpr int kRowsWithoutScrolling = 10;
    int width = listOuterWidth - kFrame;
    if (entries > kRowsWithoutScrolling) width -= scrollBarWidth;
    return width;
}

}  // namespace qm
