#pragma once
// Where the browser's loads stand between a request and the engine's load events, in the order
// WebKitBrowser.h gives them: which request the engine's next events belong to, whether a made
// page is on its way in place of a response the engine was told to ignore, and whether the
// document on view (or on its way) is the made page naming a file.

#include <optional>
#include <string>
#include <utility>

namespace qm {

class LoadState {
public:
    enum class Request {
        under_way,  // the engine has started the load asked for last
        asked,      // a load was asked for and has not started yet
    };
    enum class Response {
        engine,            // the engine shows what it receives
        replacing,         // a made page is on its way in place of an ignored response
        ignored_load_end,  // that response's load failed; its end is not passed on
    };
    enum class Document {
        other,        // the engine's rendering, or a made page of a file's content
        naming_page,  // the made page naming a file the engine cannot show
    };

    // A new request: the load it asks for has not started and shows no naming page so far.
    // `asked` is the address a page ended for not answering gives way to; nothing keeps the one
    // asked for before.
    void begin(std::optional<std::string> asked) {
        request_ = Request::asked;
        next_ = Document::other;
        if (asked) asked_address_ = std::move(*asked);
    }
    // The engine is to load again for the request there is, as after a page was ended.
    void expect_load() { request_ = Request::asked; }
    // The document on its way is the page naming a file.
    void expect_naming_page() { next_ = Document::naming_page; }
    // The response was ignored and a made page is on its way in its place.
    void replace_response(Document page = Document::other) {
        replacing_ = true;
        if (page == Document::naming_page) next_ = page;
    }

    void on_started() { request_ = Request::under_way; }
    void on_committed() {
        replacing_ = false;
        shown_ = std::exchange(next_, Document::other);
    }
    // True when the failure is the ignored response's, ended by the engine for our page:
    // `interrupted` says it was ended by the policy change.
    bool on_failed(bool interrupted) {
        if (!std::exchange(replacing_, false) || !interrupted) return false;
        ignored_end_ = true;
        return true;
    }
    // True when the finished load is the ignored response's, which the program must not hear.
    bool on_finished() { return std::exchange(ignored_end_, false); }

    Request request() const { return request_; }
    bool asked() const { return request_ == Request::asked; }
    Response response() const {
        return replacing_     ? Response::replacing
               : ignored_end_ ? Response::ignored_load_end
                              : Response::engine;
    }
    Document shown() const { return shown_; }
    // The address asked for last, while it has not started ("" for history and reloads).
    const std::string& asked_address() const { return asked_address_; }

private:
    Request request_ = Request::under_way;
    // Kept apart: a new page may be on its way before the ignored load's end has come.
    bool replacing_ = false;
    bool ignored_end_ = false;
    Document next_ = Document::other;
    Document shown_ = Document::other;
    std::string asked_address_;
};

}  // namespace qm
