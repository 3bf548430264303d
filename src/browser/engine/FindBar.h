#pragma once
// The find bar over the browser pane: finds as the text is typed, case aside and wrapping round,
// counts the matches, Enter and Shift+Enter for the next and previous one, Escape to close it
// and give the keyboard back to the page.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>

#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitFindController WebKitFindController;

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
    void find_next();
    void find_previous();

    // What the bar says now: "3 件", "見つかりません"...
    std::string count_text() const { return count_.get_text(); }
    Gtk::SearchEntry& entry() { return entry_; }
    // Whether the bar says that only the head of the text is searched.
    bool searches_head_only() const { return head_note_.get_visible(); }

private:
    void on_entry_changed();
    bool on_entry_key_press(GdkEventKey* event);
    static void on_counted(WebKitFindController*, guint count, gpointer self);
    static void on_failed(WebKitFindController*, gpointer self);

    WebKitWebView* view_;
    WebKitFindController* finder_;
    std::function<void()> show_whole_;
    Gtk::SearchEntry entry_;
    Gtk::Label count_;
    Gtk::Label head_note_{"先頭部分だけを検索しています"};
    Gtk::Button show_whole_button_{"すべて表示"};
    Gtk::Button previous_, next_, close_;
    gulong counted_handler_ = 0, failed_handler_ = 0;
};

}  // namespace qm
