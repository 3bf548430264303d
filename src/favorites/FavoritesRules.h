#pragma once
// The favourites editor's rules that need no widget: its messages, the duplicate test and the
// width of its one list column.

#include <string>

namespace qm {

inline constexpr const char* kFolderLimitMessage = "登録できるフォルダは20個までです。";
inline constexpr const char* kFolderPickerTitle = "フォルダを選択して下さい。";

// "<path> は", a line break, "すでに登録されています。"
std::string duplicate_folder_message(const std::string& path);
// "<path>", a line break, "を削除します。よろしいですか？"
std::string delete_folder_question(const std::string& path);

// The list shows its entries without a horizontal scroll bar: the column is the list's outer
// width less its frame, less a vertical scroll bar once more than ten entries are listed.
int path_column_width(int list_outer_width, int entries, int scroll_bar_width);

}  // namespace qm
