#pragma once
// Writing the shown document to a file: a page as a web archive (MHTML) or its own HTML; any
// other document as a copy of its bytes.

#include <gio/gio.h>

#include <exception>
#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace qm {

// Copy: a local file's own bytes, or a web resource's as loaded.
enum class PageSaveMode { Mhtml, HtmlOnly, Copy };

// Starts writing the page of `view` to `path` and returns; `done` gets null or the error
// (BrowserError) when the file is written. When `cancellable` is cancelled first, `done` is not
// called. Throws BrowserError at once when there is no page to save.
void save_page(WebKitWebView* view, const std::string& path, PageSaveMode mode,
               GCancellable* cancellable, std::function<void(std::exception_ptr)> done);

}  // namespace qm
