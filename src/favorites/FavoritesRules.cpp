/*
 * Builds the texts about a given folder and works out the column width, from the arguments alone.
 */
#include "favorites/FavoritesRules.h"

namespace qm {

std::string duplicate_folder_message(const std::string& path) {
    return path + " は" + "\r" + "すでに登録されています。";
}

std::string delete_folder_question(const std::string& path) {
    return path + "\r" + "を削除します。よろしいですか？";
}

int path_column_width(int list_outer_width, int entries, int scroll_bar_width) {
    constexpr int kFrame = 8;
    constexpr int kRowsWithoutScrolling = 10;
    int width = list_outer_width - kFrame;
    // With a width of 300 and a 15 pixel bar, ten entries give 292 and eleven give 277.
    if (entries > kRowsWithoutScrolling) width -= scroll_bar_width;
    return width;
}

}  // namespace qm
