#pragma once
// Writing the shown page to a file: a web archive (MHTML) or the page's own HTML.

#include <gio/gio.h>

#include <exception>
#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace qm {

enum class PageSaveMode { Mhtml, HtmlOnly };

// Starts writing the page of `view` to `path` and returns; `done` gets null or the error
// (BrowserError) when the file is written. When `cancellable` is cancelled first, `done` is not
// called. Throws BrowserError at once when there is no page to save.
void save_page(WebKitWebView* view, const std::string& path, PageSaveMode mode,
               GCancellable* cancellable, std::function<void(std::exception_ptr)> done);

}  // namespace qm
