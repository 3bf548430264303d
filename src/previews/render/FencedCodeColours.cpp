/*
 * Turns a page's fenced code blocks into coloured lines, in slices of work bounded by a time
 * budget. A fence's language name becomes a GtkSourceView language, and that a made-up file name
 * or MIME type, because highlighted_lines finds its language from those. colour_for copies the
 * untouched text between blocks and then the coloured lines into out_; from_ marks how far page_
 * has been dealt with, and next_ the block to come. It is called until it returns true, and
 * take_page then adds the rest of the page.
 */
#include "previews/render/FencedCodeColours.h"

#include "previews/render/SourceHighlight.h"

#include <gtksourceview/gtksource.h>

#include <algorithm>
#include <string_view>

namespace qm {
namespace {

// The names people write on fences that are not GtkSourceView's own ids.
struct Alias {
    std::string_view fence, id;
};
// The fences are in lower case because the name looked up is lowered first. Order matters: the
// search goes on with the new id after a match, so "python2" stays "python" just because the
// "python" row stands above it; further down, that row would turn it into "python3".
constexpr Alias kAliases[] = {
    {"javascript", "js"},
    {"node", "js"},
    {"mjs", "js"},
    {"jsx", "js"},
    {"ts", "typescript"},
    {"tsx", "typescript-jsx"},
    {"py", "python3"},
    {"python", "python3"},
    {"py3", "python3"},
    {"python2", "python"},
    {"bash", "sh"},
    {"shell", "sh"},
    {"zsh", "sh"},
    {"console", "sh"},
    {"shellscript", "sh"},
    {"c++", "cpp"},
    {"cc", "cpp"},
    {"cxx", "cpp"},
    {"hpp", "cpp"},
    {"h", "c"},
    {"cs", "c-sharp"},
    {"csharp", "c-sharp"},
    {"c#", "c-sharp"},
    {"rb", "ruby"},
    {"rs", "rust"},
    {"yml", "yaml"},
    {"md", "markdown"},
    {"golang", "go"},
    {"kt", "kotlin"},
    {"ps1", "powershell"},
    {"pwsh", "powershell"},
    {"patch", "diff"},
    {"docker", "dockerfile"},
    {"make", "makefile"},
    {"mk", "makefile"},
    {"tex", "latex"},
    {"pl", "perl"},
    {"hs", "haskell"},
    {"objective-c", "objc"},
    {"vim", "vimscript"},
    {"htm", "html"},
    {"xhtml", "html"},
    {"svg", "xml"},
    {"plist", "xml"},
    {"jsonc", "json"},
    {"sqlite", "sql"},
    {"psql", "sql"},
    {"conf", "ini"},
    {"cfg", "ini"},
    {"el", "scheme"},
    {"lisp", "commonlisp"},
    {"f90", "fortran"},
};

// The language belongs to GtkSourceView's manager, so callers do not free it; null when neither an
// id nor a name matches.
GtkSourceLanguage* language_named(const std::string& fence) {
    GtkSourceLanguageManager* languages = gtk_source_language_manager_get_default();
    std::string id;
    for (char c : fence) id += static_cast<char>(g_ascii_tolower(c));
    for (const Alias& alias : kAliases)
        if (alias.fence == id) id = alias.id;
    if (GtkSourceLanguage* language =
            gtk_source_language_manager_get_language(languages, id.c_str()))
        return language;
    // By the name the language goes by: "Objective-C", "Visual Basic".
    for (const gchar* const* ids = gtk_source_language_manager_get_language_ids(languages);
         ids && *ids; ++ids) {
        GtkSourceLanguage* language = gtk_source_language_manager_get_language(languages, *ids);
        if (g_ascii_strcasecmp(gtk_source_language_get_name(language), fence.c_str()) == 0)
            return language;
    }
    return nullptr;
}

}  // namespace

// The two strings are written just before true is returned; on false they keep what they held.
bool fence_language_file(const std::string& fence, std::string& name, std::string& mime_type) {
    GtkSourceLanguage* language = language_named(fence);
    if (!language) return false;
    GtkSourceLanguageManager* languages = gtk_source_language_manager_get_default();
    const std::string id = gtk_source_language_get_id(language);
    // The colouring finds its language from a file's name and type: one that leads back here.
    auto leads_here = [&](const char* file, const char* type) {
        GtkSourceLanguage* found =
            gtk_source_language_manager_guess_language(languages, file, type);
        return found && id == gtk_source_language_get_id(found);
    };
    // A glob serves as a file name once its stars are filled in: "*.py" becomes "x.py". Each
    // candidate is tried first, since a glob may belong to several languages and lead to another
    // one.
    if (gchar** globs = gtk_source_language_get_globs(language)) {
        for (gchar** glob = globs; *glob; ++glob) {
            std::string file = *glob;
            if (file.find_first_of("?[") != std::string::npos) continue;
            std::replace(file.begin(), file.end(), '*', 'x');
            if (leads_here(file.c_str(), nullptr)) {
                name = file;
                mime_type.clear();
                g_strfreev(globs);
                return true;
            }
        }
        g_strfreev(globs);
    }
    if (gchar** types = gtk_source_language_get_mime_types(language)) {
        for (gchar** type = types; *type; ++type) {
            if (leads_here(nullptr, *type)) {
                name = "code";
                mime_type = *type;
                g_strfreev(types);
                return true;
            }
        }
        g_strfreev(types);
    }
    return false;
}

FencedCodeColouring::FencedCodeColouring(std::string page, std::vector<FencedCode> code)
    : page_(std::move(page)), code_(std::move(code)) {
    out_.reserve(page_.size() + page_.size() / 4);
}

FencedCodeColouring::~FencedCodeColouring() = default;

bool FencedCodeColouring::colour_for(std::chrono::milliseconds budget) {
    const auto end = std::chrono::steady_clock::now() + budget;
    // Written afresh in one pass: a note of megabytes is not moved once per block.
    while (next_ < code_.size()) {
        // The index moves on before the checks, so a block passed over is not tried again.
        const FencedCode& block = code_[next_++];
        std::string name, mime_type;
        // A block that overlaps what is already copied, or reaches past the page, is passed over.
        // from_ stays put, so its original text goes out with the next stretch copied.
        if (block.begin < from_ || block.end > page_.size() || block.begin > block.end ||
            !fence_language_file(block.language, name, mime_type))
            continue;
        GtkSourceLanguageManager* languages = gtk_source_language_manager_get_default();
        if (GtkSourceLanguage* language = gtk_source_language_manager_guess_language(
                languages, name.c_str(), mime_type.empty() ? nullptr : mime_type.c_str())) {
            const std::string id = gtk_source_language_get_id(language);
            if (!kept_.count(id))
                kept_[id] = GObjectRef<GObject>::adopt(
                    G_OBJECT(gtk_source_buffer_new_with_language(language)));
        }
        // With from_ at 300 and a block from 500 to 600, bytes 300 to 499 are copied as they are,
        // the coloured lines follow, and from_ becomes 600.
        out_.append(page_, from_, block.begin - from_);
        bool first = true;
        for (const std::string& line : highlighted_lines(block.text, name, mime_type)) {
            if (!first) out_ += '\n';
            out_ += line;
            first = false;
        }
        // The last line's end is kept as md4c wrote it.
        if (block.text.ends_with('\n')) out_ += '\n';
        from_ = block.end;
        // The clock is read after a whole block, since highlighted_lines runs to the end of its
        // text: one long block can outlast the budget.
        if (std::chrono::steady_clock::now() >= end) break;
    }
    return next_ >= code_.size();
}

// To be called once, as the strings are moved out. A page without code blocks is handed back
// uncopied.
std::string FencedCodeColouring::take_page() {
    if (code_.empty()) return std::move(page_);
    out_.append(page_, from_, std::string::npos);
    kept_.clear();
    return std::move(out_);
}

}  // namespace qm
