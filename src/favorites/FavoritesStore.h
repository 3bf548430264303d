#pragma once
// The favourite folders as the settings file keeps them: keys "1" to "20" of one section.

#include <string>
#include <vector>

namespace qm {

class IniFile;

inline constexpr const char* kFavoritesSection = "FavoritesFolders";
inline constexpr int kMaxFavoriteFolders = 20;

// The folders under keys "1" to "20", in key order. Gaps are skipped, and so are values blank
// after trimming bytes up to 32; a kept value is returned exactly as stored.
std::vector<std::string> read_favorite_folders(const IniFile& ini);

// Replaces the section by `folders` under keys "1" to n. Committing the file is the caller's.
void write_favorite_folders(IniFile& ini, const std::vector<std::string>& folders);

}  // namespace qm
