#pragma once
// What the command line asks for, decided without a display: the windows to open, what they
// show and what the first one says of the rest; the texts of --help and --version.

#include <string>
#include <vector>

namespace qm {

inline constexpr const char* kApplicationId = QM_APP_ID;
inline constexpr const char* kVersionText = "Quillmere " QM_VERSION;
inline constexpr const char* kHelpText =
    "使い方:\n"
    "  quillmere [オプション…] [場所…]\n"
    "\n"
    "フォルダーのツリーとファイルの一覧、選んだファイルを表示する Web ブラウザーを一つの\n"
    "ウィンドウに並べます。\n"
    "\n"
    "オプション:\n"
    "  -h, --help    この説明を表示して終了する\n"
    "  --version     バージョンを表示して終了する\n"
    "\n"
    "場所にはフォルダーかファイルのパス、file:// の URI、GIO で開けるアドレス（sftp://、\n"
    "smb:// など）を指定できます。場所ごとにウィンドウを一つ開きます。Quillmere が動いて\n"
    "いるときは、そのプログラムが新しいウィンドウを開きます。\n"
    "\n"
    "設定ファイル: ~/.config/quillmere/Quillmere.ini（インストールされたプログラム）、\n"
    "または自分のフォルダーに置いたプログラムの隣の Quillmere.ini\n";

// What the command line asks before any window: these are answered without a display.
enum class EarlyAnswer { none, help, version };
EarlyAnswer early_answer(const std::vector<std::string>& args);

struct WindowLocation {
    std::string path;  // a local folder or file; empty for the start location of a plain start
    std::string uri;   // an address for GIO to mount and show; empty for a local path
    bool operator==(const WindowLocation&) const = default;
};

struct WindowPlan {
    std::vector<WindowLocation> windows;  // never empty
    std::string message;                  // for the first window's status bar
};

// One window for each argument that names an existing folder or file (as written, or against
// `cwd` when given and the argument is relative), a file:// URI being its path, and for each
// other URI; one plain window when none does. Arguments that name nothing are told in the
// message; empty ones are passed over.
WindowPlan plan_windows(const std::vector<std::string>& args, const std::string& cwd);

// A location shown cut to a status bar's length, readable whatever its bytes.
std::string location_for_status(const std::string& location);

std::string missing_locations_message(const std::vector<std::string>& locations);
std::string unshown_location_message(const std::string& uri);
std::string unopened_location_message(const std::string& uri, const std::string& reason);

}  // namespace qm
