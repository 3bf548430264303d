/*
 * Converts between a list of folders and numbered keys. Folders read from keys 1 and 3 are written
 * back as 1 and 2.
 */
#include "favorites/FavoritesStore.h"

#include "base/Text.h"
#include "ini/IniFile.h"

namespace qm {

std::vector<std::string> read_favorite_folders(const IniFile& ini) {
    std::vector<std::string> folders;
    for (int key = 1; key <= kMaxFavoriteFolders; ++key) {
        std::string value = ini.read_string(kFavoritesSection, std::to_string(key), "");
        if (!trim_control_bytes(value).empty()) folders.push_back(std::move(value));
    }
    return folders;
}

void write_favorite_folders(IniFile& ini, const std::vector<std::string>& folders) {
    // Erasing first keeps old higher keys from surviving when the new list is shorter.
    ini.erase_section(kFavoritesSection);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        ini.write_string(kFavoritesSection, std::to_string(i + 1), folders[i]);
    }
}

}  // namespace qm
