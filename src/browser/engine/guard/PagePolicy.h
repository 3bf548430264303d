#pragma once
// The rules every page shown by the program lives under, in the pane and in the windows it
// opens: a page's alert, confirm and prompt go to the page bar and never block; it prints at
// most once per load the person starts; it opens a window only on a click, one per click; a
// local page reaches the network only when the person allows it; and a page whose web process
// stops answering is ended, so nothing a page does can hold the pane.

#include "base/GHandles.h"
#include "previews/StoppedPage.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitNavigationAction WebKitNavigationAction;
typedef struct _WebKitScriptDialog WebKitScriptDialog;
typedef struct _WebKitPrintOperation WebKitPrintOperation;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitUserMessage WebKitUserMessage;

namespace qm {

class PageBar;

inline constexpr const char* kAllowNetworkLabel = "外部の内容を読み込む";
// Over a local page shown while the page guard does not hold.
inline constexpr const char* kGuardMissingText =
    "保護機能を読み込めなかったため、このページのスクリプトと外部の内容を止めています。";
inline constexpr int kScriptDialogsShown = 3;
// How long a web process may stay unanswering before it is ended.
inline constexpr int kUnresponsiveSeconds = 5;

class PagePolicy {
public:
    struct Hooks {
        // Prints the page as the program's print command does; false lets the engine do it.
        std::function<bool()> print;
        // The web process was ended; the page is to be replaced.
        std::function<void(StopReason)> stopped;
        // A load the program itself asked for has not started yet.
        std::function<bool()> program_request;
        // A text for the status bar.
        std::function<void(const std::string&)> status;
    };

    PagePolicy(WebKitWebView* view, PageBar& bar, Hooks hooks);
    ~PagePolicy();
    PagePolicy(const PagePolicy&) = delete;
    PagePolicy& operator=(const PagePolicy&) = delete;

    // Whether a page may open the window it asks for now: once per click of the person's.
    bool allow_popup(WebKitNavigationAction* action);
    // Ends the web process at once when it does not answer, as a choice of the person's must
    // win over a busy page. True when it was ended.
    bool end_if_unresponsive();
    // The main document at `uri` is about to be shown: while the guard does not hold, a page that
    // is not a web page runs no script.
    void prepare_document(const std::string& uri);
    // The web process of this view told that its guard holds.
    bool guard_holds() const { return guard_holds_; }

private:
    friend struct PagePolicyEvents;

    void on_committed();
    bool on_script_dialog(WebKitScriptDialog* dialog);
    bool on_print(WebKitPrintOperation* operation);
    void count_prints_afresh(WebKitNavigationAction* action);
    bool on_navigation(WebKitPolicyDecision* decision);
    bool on_frame_response(WebKitPolicyDecision* decision);
    bool on_user_message(WebKitUserMessage* message);
    void on_responsive_changed();
    void on_terminated(int reason);
    void on_person_input();
    void on_guard_ready(WebKitUserMessage* message);
    void hold_without_guard();
    void allow_network();
    void end_web_process();
    bool on_watch();
    bool raising_dialogs() const;

    WebKitWebView* view_;
    PageBar& bar_;
    Hooks hooks_;
    std::string document_;  // the address of the document these counts belong to
    int dialogs_ = 0;
    int prints_ = 0;  // since the last load the person started
    bool network_allowed_ = false;
    bool popup_allowed_ = false;  // the person clicked since the last window opened
    bool ended_by_us_ = false;
    bool guard_holds_ = false;
    ScopedConnection watchdog_;
    // The web process is asked every second whether it answers: when the question still open
    // was asked, shared with the answer's callback, which may come after we are gone.
    using OpenQuestion = std::optional<std::chrono::steady_clock::time_point>;
    std::shared_ptr<OpenQuestion> ping_ = std::make_shared<OpenQuestion>();
    ScopedConnection watch_;
    std::chrono::steady_clock::time_point last_dropped_dialog_{};
    std::vector<SignalHandler> handlers_;
};

}  // namespace qm
