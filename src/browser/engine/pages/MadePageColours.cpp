#include "browser/engine/pages/MadePageColours.h"

#include "base/Errors.h"

#include <glib.h>

namespace qm {
namespace {

// A slice of colouring, short beside a frame and a key's repeat.
constexpr std::int64_t kSliceMicroseconds = 8'000;

// The world the colours are put in from, apart from the page's own and the find script's.
constexpr const char* kColourWorld = "quillmere-colours";

// Puts the coloured lines in place of the plain ones, on the page marked for this request only:
// a page shown since is left as it is.
constexpr const char* kColourScript = R"(
const code = document.querySelector('pre.code[data-colouring="' + mark + '"]');
if (!code) return false;
const rows = code.querySelectorAll(':scope > .l');
const html = lines.split('\n');
if (rows.length !== html.length - 1) return false;
for (let i = 0; i < rows.length; ++i) rows[i].innerHTML = html[i];
code.removeAttribute('data-colouring');
return true;
)";

// What colouring a character has cost, in microseconds, learnt from the pages coloured so far.
double cost_per_char = 4.0;

std::string marked(std::string page, std::uint64_t request) {
    const std::string from = "<pre class=\"code\">";
    if (const std::size_t at = page.find(from); at != std::string::npos)
        page.replace(at, from.size(),
                     "<pre class=\"code\" data-colouring=\"" + std::to_string(request) + "\">");
    return page;
}

}  // namespace

MadePageColours::MadePageColours(WebKitWebView* view, std::uint64_t request, const FileHead& head,
                                 std::string plain, const std::string& path,
                                 const std::string& mime_type,
                                 std::function<void(const std::string& page)> show)
    : view_(view),
      request_(request),
      head_(head),
      plain_(std::move(plain)),
      colouring_(head.text, path, mime_type),
      show_(std::move(show)),
      started_(g_get_monotonic_time()) {
    const double foreseen = cost_per_char * static_cast<double>(colouring_.coloured_chars());
    if (foreseen < static_cast<double>(kWaitMicroseconds)) {
        source_ =
            g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &MadePageColours::on_idle, this, nullptr);
        return;
    }
    shown_ = true;
    show_(marked(std::move(plain_), request_));
    source_ = g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, kStandMilliseconds,
                                 &MadePageColours::on_stood, this, nullptr);
}

gboolean MadePageColours::on_stood(gpointer self) {
    auto& colours = *static_cast<MadePageColours*>(self);
    colours.source_ =
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &MadePageColours::on_idle, self, nullptr);
    return G_SOURCE_REMOVE;
}

MadePageColours::~MadePageColours() {
    if (source_) g_source_remove(source_);
}

gboolean MadePageColours::on_idle(gpointer self) {
    auto& colours = *static_cast<MadePageColours*>(self);
    bool more = false;
    guarded([&] { more = colours.step(); });
    if (!more) colours.source_ = 0;
    return more ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

bool MadePageColours::step() {
    const std::int64_t now = g_get_monotonic_time();
    std::int64_t deadline = now + kSliceMicroseconds;
    if (!shown_) deadline = std::min(deadline, started_ + kWaitMicroseconds);
    const bool done = colouring_.advance(deadline);
    worked_ += g_get_monotonic_time() - now;
    if (done) {
        if (const std::size_t chars = colouring_.coloured_chars(); chars > 1000)
            cost_per_char = (cost_per_char + static_cast<double>(worked_) / chars) / 2;
        if (shown_) {
            colour_shown_page(colouring_.take_lines());
        } else {
            shown_ = true;
            show_(code_page(head_, colouring_.take_lines()));
        }
        return false;
    }
    if (!shown_ && g_get_monotonic_time() >= started_ + kWaitMicroseconds) {
        shown_ = true;
        show_(marked(std::move(plain_), request_));
    }
    return true;
}

void MadePageColours::colour_shown_page(std::vector<std::string> lines) {
    // The lines go over as one text: the engine takes no lists. A line of HTML holds no line end.
    std::string joined;
    for (const std::string& line : lines) (joined += line) += '\n';
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "lines", "s", joined.c_str());
    g_variant_dict_insert(&arguments, "mark", "s", std::to_string(request_).c_str());
    GVariant* values = g_variant_ref_sink(g_variant_dict_end(&arguments));
    // Nothing waits for the answer: a page shown since has no mark to match.
    webkit_web_view_call_async_javascript_function(view_, kColourScript, -1, values, kColourWorld,
                                                   nullptr, nullptr, nullptr, nullptr);
    g_variant_unref(values);
}

}  // namespace qm
