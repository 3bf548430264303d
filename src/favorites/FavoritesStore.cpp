#include "favorites/FavoritesStore.h"

#include "ini/IniFile.h"

#include <algorithm>

namespace qm {
namespace {

// Blanks and control characters; bytes of multi-byte characters are never blank.
bool is_blank_byte(char c) { return static_cast<unsigned char>(c) <= 32; }

bool is_blank(const std::string& value) { return std::all_of(value.begin(), value.end(), is_blank_byte); }

}  // namespace

std::vector<std::string> read_favorite_folders(const IniFile& ini) {
    std::vector<std::string> folders;
    for (int key = 1; key <= kMaxFavoriteFolders; ++key) {
        std::string value = ini.read_string(kFavoritesSection, std::to_string(key), "");
        if (!is_blank(value)) folders.push_back(std::move(value));
    }
    return folders;
}

void write_favorite_folders(IniFile& ini, const std::vector<std::string>& folders) {
    ini.erase_section(kFavoritesSection);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        ini.write_string(kFavoritesSection, std::to_string(i + 1), folders[i]);
    }
}

}  // namespace qm
