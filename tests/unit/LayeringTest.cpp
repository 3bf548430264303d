// The folders under src/ are layers: each may include only itself and the layers below it,
// WebKit is included only by the engine, and a display-free library reaches no toolkit header,
// not even through a header of ours. This reads the #include lines of the real tree.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each layer with the layers it may include, bottom up. A folder's own layer is always allowed.
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"base", {}},
    {"ini", {"base"}},
    {"widgets", {"base"}},
    {"resources", {"base"}},
    {"settings", {"ini", "base"}},
    {"folders", {"ini", "base"}},
    {"folders/views", {"folders", "widgets", "base"}},
    {"previews", {"base"}},
    {"previews/render", {"previews", "base"}},
    {"browser", {"previews", "previews/render", "ini", "widgets", "base"}},
    {"browser/engine", {"browser", "previews", "previews/render", "ini", "widgets", "base"}},
    {"favorites", {"ini", "widgets", "base"}},
    {"mainwindow/commands", {"widgets", "resources", "base"}},
    {"mainwindow",
     {"mainwindow/commands", "settings", "folders", "folders/views", "previews", "browser",
      "favorites", "widgets", "resources", "ini", "base"}},
    {"app",
     {"mainwindow", "mainwindow/commands", "settings", "folders", "folders/views", "previews",
      "previews/render", "browser", "browser/engine", "favorites", "widgets", "resources", "ini",
      "base"}},
};

// Headers of the toolkit and the engine, by the folder they are included from.
const std::regex kToolkit(
    R"(^(gtkmm|gdkmm|pangomm|atkmm|gtk|gdk|webkit2|libsoup|JavaScriptCore)\b)");
// Matched against the include path from its start. The word boundary ends the name there:
// `webkit2/webkit2.h` matches, `webkit2gtk/x.h` would not.
const std::regex kEngine(R"(^(webkit2|libsoup|JavaScriptCore|jsc)\b)");

// The layer a file under src/ belongs to: its folder, or its parent folder for sub-layers
// that are not listed.
std::string layer_of(const std::string& relative) {
    std::string folder = fs::path(relative).parent_path().generic_string();
    // Climbs until a listed folder is found, so the longest listed one wins: `folders/views/X.h`
    // is in `folders/views`, while `previews/text/FileScan.h` climbs from `previews/text` to
    // `previews`. The path has to be relative; its parents then end in the empty string, whereas
    // the parent of `/` is `/` again.
    while (!folder.empty() && !kAllowed.count(folder))
        folder = fs::path(folder).parent_path().generic_string();
    // Empty for a file directly under src/ or in a folder with no listed parent.
    return folder;
}

struct Include {
    std::string target;
    // Tells ours from theirs: a quoted path is looked up under src/, one in angle brackets is only
    // matched against the toolkit and engine patterns.
    bool quoted;
};

// Reads the text without preprocessing, so an include under an `#if` counts whether or not it is
// compiled. One behind `//` does not, since only blanks may stand before the `#`. A file that
// can't be opened gives an empty list.
std::vector<Include> includes_of(const fs::path& file) {
    static const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    std::smatch m;
    while (std::getline(in, text)) {
        // Both groups are copied out as strings because the match points into `text`, which the
        // next getline overwrites.
        if (std::regex_search(text, m, line)) found.push_back({m[2].str(), m[1].str() == "\""});
    }
    return found;
}

// Every broken rule under `src`, one line each. `logic` lists the sources (relative to `src`)
// of the display-free libraries.
std::vector<std::string> violations(const fs::path& src, const std::set<std::string>& logic) {
    std::vector<std::string> found;
    // Filled completely before any rule is checked, because an include may name a file the
    // directory walk has yet to reach. Being sorted, it also keeps the report in a steady order.
    std::map<std::string, std::vector<Include>> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".h" || ext == ".cpp") {
            // The key is the path from src/ with forward slashes, the same spelling an include
            // must use. `#include "Errors.h"` next to base/Errors.h would therefore be reported as
            // not held.
            files[fs::relative(entry.path(), src).generic_string()] = includes_of(entry.path());
        }
    }
    for (const auto& [file, list] : files) {
        const std::string layer = layer_of(file);
        // Leaving here also protects the lookup below: kAllowed.at() throws for a layer that is
        // not listed.
        if (layer.empty()) {
            found.push_back(file + ": in no layer");
            continue;
        }
        for (const Include& include : list) {
            if (!include.quoted) {
                if (std::regex_search(include.target, kEngine) && layer != "browser/engine") {
                    found.push_back(file + ": WebKit outside browser/engine: " + include.target);
                }
                continue;
            }
            if (!files.count(include.target)) {
                found.push_back(file + ": includes what src/ does not hold: " + include.target);
                continue;
            }
            const std::string target = layer_of(include.target);
            // Only the direct include is judged, and permission is not inherited: each set in
            // kAllowed names all the layers it may use. For base/Text.cpp including
            // mainwindow/MainWindow.h, the set of `base` is empty, so the edge is reported.
            if (target != layer && !kAllowed.at(layer).count(target)) {
                found.push_back(file + " (" + layer + ") includes " + include.target + " (" +
                                target + ")");
            }
        }
    }
    // A display-free source reaches no toolkit header through any header of ours.
    for (const std::string& source : logic) {
        std::vector<std::string> pending{source};
        // Fresh for each source, so a header shared by two sources is followed for both and each
        // gets its own report. Within one walk it ends include cycles.
        std::set<std::string> seen;
        while (!pending.empty()) {
            // Copied, not referenced: pop_back() destroys the element, and the report below still
            // needs the name.
            std::string file = pending.back();
            pending.pop_back();
            // A name that src/ does not hold has no includes to follow; where a file under src/
            // includes it, the layer check has already reported it.
            if (!seen.insert(file).second || !files.count(file)) continue;
            for (const Include& include : files.at(file)) {
                if (include.quoted) {
                    pending.push_back(include.target);
                } else if (std::regex_search(include.target, kToolkit)) {
                    found.push_back(source + ": display-free, yet reaches " + include.target +
                                    " through " + file);
                }
            }
        }
    }
    return found;
}

std::set<std::string> logic_sources() {
    std::set<std::string> sources;
    // The build supplies both macros: this one names a file with one source path per line. If it
    // can't be read the set stays empty, which the size check in TheSourceTreeKeepsItsLayers
    // catches.
    std::ifstream in(QM_LOGIC_SOURCES);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty())
            sources.insert(fs::relative(line, QM_SOURCE_DIR "/src").generic_string());
    }
    return sources;
}

std::string joined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const std::string& line : lines) out << line << '\n';
    return out.str();
}

TEST(Layering, TheSourceTreeKeepsItsLayers) {
    const std::set<std::string> logic = logic_sources();
    // With an empty list the display-free check would loop over nothing and pass, so the list
    // itself is tested first.
    ASSERT_GT(logic.size(), 10u) << "the list of display-free sources was not generated";
    const std::vector<std::string> found = violations(QM_SOURCE_DIR "/src", logic);
    EXPECT_TRUE(found.empty()) << joined(found);
}

struct BrokenEdge {
    // Used unchanged as the test's name, so it may hold no spaces or punctuation.
    const char* name;
    const char* file;
    const char* text;
    // Whether the new file is also listed as a display-free source, which adds the transitive
    // toolkit check.
    bool logic;
    const char* expected;  // part of the report
};

class LayeringFindsABrokenEdge : public ::testing::TestWithParam<BrokenEdge> {};

TEST_P(LayeringFindsABrokenEdge, AndNamesIt) {
    const BrokenEdge& edge = GetParam();
    qmtest::TempDir dir;
    const fs::path src = fs::path(dir.path()) / "src";
    auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((src / file).parent_path());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before violations() reads it. The folders are made first because a stream does not
        // create them.
        std::ofstream(src / file) << text;
    };
    write("base/Errors.h", "#pragma once\n#include <string>\n");
    write("widgets/Icons.h", "#pragma once\n#include <gtkmm/image.h>\n");
    write("browser/Browser.h", "#pragma once\n#include \"base/Errors.h\"\n");
    write("mainwindow/MainWindow.h", "#pragma once\n#include \"widgets/Icons.h\"\n");
    std::set<std::string> logic{"base/Errors.h"};
    // The starting tree must be clean, or the one finding expected below could not be put down to
    // the new file. Icons.h may include gtkmm here, as nothing display-free reaches it yet.
    EXPECT_TRUE(violations(src, logic).empty()) << joined(violations(src, logic));

    write(edge.file, edge.text);
    if (edge.logic) logic.insert(edge.file);
    const std::vector<std::string> found = violations(src, logic);
    // Exactly one, so an edge must break a single rule; the assertion also guards found[0].
    ASSERT_EQ(found.size(), 1u) << joined(found);
    EXPECT_NE(found[0].find(edge.expected), std::string::npos) << found[0];
}

// Each row breaks one rule and keeps the others. Zoom.cpp, for example, may include widgets from
// browser, so its layers are in order; only the walk from Zoom.cpp through widgets/Icons.h to
// gtkmm/image.h makes the report.
const BrokenEdge kBrokenEdges[] = {
    {"LowerIncludesHigher", "base/Text.cpp", "#include \"mainwindow/MainWindow.h\"\n", false,
     "(base) includes mainwindow/MainWindow.h"},
    {"SiblingsDoNotMeet", "widgets/Look.cpp", "#include \"browser/Browser.h\"\n", false,
     "(widgets) includes browser/Browser.h"},
    {"WebKitOutsideTheEngine", "browser/Pane.cpp", "#include <webkit2/webkit2.h>\n", false,
     "WebKit outside browser/engine"},
    {"GtkmmInALogicLibrary", "browser/History.cpp", "#include <gtkmm/box.h>\n", true,
     "display-free, yet reaches gtkmm/box.h"},
    {"GtkmmThroughAHeaderOfOurs", "browser/Zoom.cpp", "#include \"widgets/Icons.h\"\n", true,
     "reaches gtkmm/image.h through widgets/Icons.h"},
    {"TestSupportInTheProduct", "mainwindow/Fake.cpp", "#include \"support/FakeBrowser.h\"\n",
     false, "does not hold: support/FakeBrowser.h"},
};

INSTANTIATE_TEST_SUITE_P(Edges, LayeringFindsABrokenEdge, ::testing::ValuesIn(kBrokenEdges),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
