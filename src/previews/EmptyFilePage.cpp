/*
 * Builds the page for an empty file from its path alone, without opening the file.
 */
#include "previews/EmptyFilePage.h"

#include "base/GHandles.h"
#include "base/Text.h"
#include "previews/PageHtml.h"

#include <glib.h>

namespace qm {

std::string empty_file_page(const std::string& path) {
    GCharPtr base(g_path_get_basename(path.c_str()));
    // Escaped once here, because the same text goes into both the page title and the heading.
    const std::string name = escape_html(display_file_name(base.get()));
    const std::string body =
        "<h1>" + name + "</h1>\n<p>このファイルは空です（0 バイト）。</p>\n<table>\n" +
        "<tr><th>場所</th><td>" + escape_html(display_file_name(parent_folder(path))) +
        "</td></tr>\n</table>\n";
    return made_page_html({name, "default-src 'none'; style-src 'unsafe-inline'", made_page_style(),
                           "class=\"empty\""},
                          body);
}

}  // namespace qm
