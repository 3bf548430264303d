#pragma once
// The colours of a code page, made on the main thread a slice at a time while the loop goes on:
// the page comes with its colours when they take less than a moment, else plain at once and
// coloured in place when they are ready. Colours foreseen to take longer start only once the
// page has stood a moment, so that files passed by with a key held cost nothing to colour.

#include "previews/PreviewPage.h"
#include "previews/render/SourceHighlight.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class MadePageColours {
public:
    // How long the page may wait for its colours before it is shown plain.
    static constexpr std::int64_t kWaitMicroseconds = 50'000;
    // How long a page shown plain stands before its colours are begun.
    static constexpr guint kStandMilliseconds = 120;

    // `plain` is the page of `head` with its lines uncoloured; `show` loads a page into `view`.
    // `request` tells this page's colours from another's.
    MadePageColours(WebKitWebView* view, std::uint64_t request, const FileHead& head,
                    std::string plain, const std::string& path, const std::string& mime_type,
                    std::function<void(const std::string& page)> show);
    // Stops colouring; nothing more is shown.
    ~MadePageColours();
    MadePageColours(const MadePageColours&) = delete;
    MadePageColours& operator=(const MadePageColours&) = delete;

    bool colouring() const { return source_ != 0; }

private:
    static gboolean on_idle(gpointer self);
    static gboolean on_stood(gpointer self);
    bool step();  // false once done
    void colour_shown_page(std::vector<std::string> lines);

    WebKitWebView* view_;
    std::uint64_t request_;
    FileHead head_;
    std::string plain_;
    CodeColouring colouring_;
    std::function<void(const std::string&)> show_;
    std::int64_t started_;
    std::int64_t worked_ = 0;  // in slices, to learn what a character costs
    bool shown_ = false;
    guint source_ = 0;
};

}  // namespace qm
