#pragma once
// What the settings file keeps of the window: its bounds and state, the splitters, the view
// toggles and the last folder. Read and written through the one settings table, so that the
// reading and the writing never drift apart.

#include <string>

namespace qm {

class IniFile;

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

struct Layout {
    Bounds bounds;
    bool maximized = false;
    int tree_width = 193;  // the left panes' width
    int list_top = 141;    // the folder tree's height above the file list
    bool tool_bar = true;
    bool status_bar = true;
    bool hidden_files = false;
    std::string last_folder;  // empty when none is remembered
};

// The screen and window measures that the restore rules clamp against.
struct LayoutLimits {
    int screen_width = 0;
    int screen_height = 0;
    int menu_and_bars_height = 0;  // menu, tool bar and status bar together
};

// The layout kept in `path`, each value clamped by its restore rule. Without a file, the
// designed layout centred on the screen. The last folder is kept only if it still exists.
Layout read_layout(const std::string& path, const LayoutLimits& limits);
// The same from the file's content, read already.
Layout read_layout(const IniFile& ini, const LayoutLimits& limits);

// Writes the layout's keys into `path` and commits the file; the favourite folders and any
// other section are kept. A folder name that holds a line break cannot be stored and is left
// out, so that the rest of the layout is still saved.
void write_layout(const std::string& path, const Layout& layout);

}  // namespace qm
