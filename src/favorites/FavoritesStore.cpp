#include "favorites/FavoritesStore.h"

#include "platform/IniFile.h"

#include <algorithm>

namespace qm {
namespace {

// Blanks and control characters; bytes of multi-byte characters are never blank.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsBlank(const std::string& value) { return std::all_of(value.begin(), value.end(), IsBlankByte); }

}  // namespace

std::vector<std::string> ReadFavoriteFolders(const TIniFile& ini) {
    std::vector<std::string> folders;
    for (int key = 1; key <= kMaxFavoriteFolders; ++key) {
        std::string value = ini.ReadString(kFavoritesSection, std::to_string(key), "");
        if (!IsBlank(value)) folders.push_back(std::move(value));
    }
    return folders;
}

void WriteFavoriteFolders(TIniFile& ini, const std::vector<std::string>& folders) {
    ini.EraseSection(kFavoritesSection);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        ini.WriteString(kFavoritesSection, std::to_string(i + 1), folders[i]);
    }
}

}  // namespace qm
