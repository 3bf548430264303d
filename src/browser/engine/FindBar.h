#pragma once
// The find bar over the browser pane: finds as the text is typed, case and the width of letters
// and kana aside (PageFindScript.h), marks every match, counts them, Enter and Shift+Enter for the
// next and previous one, wrapping round, Escape to close it and give the keyboard back to the page.

#include "base/GHandles.h"

#include <gio/gio.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>

#include <cstdint>
#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace qm {

class FindBar : public Gtk::Box {
public:
    // `show_whole` shows the whole of a text page of which only the head is on view.
    FindBar(WebKitWebView* view, std::function<void()> show_whole);
    ~FindBar() override;
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;

    // Shows the bar with the keyboard in its entry, its text selected for typing over.
    void open(bool headOnly);
    // Hides the bar, ends the search's highlighting and gives the keyboard back to the page.
    void close();
    // Searches the page anew for what the bar holds, when it is open: another page has come.
    void search_again();
    void find_next();
    void find_previous();

    // What the bar says now: "3 件", "見つかりません"...
    std::string count_text() const { return count_.get_text(); }
    Gtk::SearchEntry& entry() { return entry_; }
    // Whether the bar says that only the head of the text is searched.
    bool searches_head_only() const { return head_note_.get_visible(); }

private:
    void on_entry_changed();
    void name_entry_icons();
    bool on_entry_key_press(GdkEventKey* event);
    // Runs the page's find script (PageFindScript.h); its answer comes to on_counted unless a
    // newer search has been asked for meanwhile.
    void run(const char* op, const std::string& needle = {}, int delta = 0);
    static void on_answered(GObject* view, GAsyncResult* result, gpointer call);
    void on_counted(int count);

    WebKitWebView* view_;
    std::function<void()> show_whole_;
    GObjectRef<GCancellable> cancellable_;
    std::uint64_t searches_ = 0;  // the newest search asked for
    Gtk::SearchEntry entry_;
    Gtk::Label count_;
    Gtk::Label head_note_{"先頭部分だけを検索しています"};
    Gtk::Button show_whole_button_{"すべて表示"};
    Gtk::Button previous_, next_, close_;
};

}  // namespace qm
