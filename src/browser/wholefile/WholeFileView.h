#pragma once
// The whole of a local file of any size in the pane, as text or as hex: a window onto the
// file that draws only the rows on screen, read for it by LineReader around a byte offset, so
// that the end, or any place the scroll bar is dragged to, shows at once and memory stays that
// of one screen. Line numbers, finding and following the end work off the main thread.

#include "previews/render/CodeColours.h"
#include "previews/text/FileScan.h"
#include "previews/text/LineReader.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/searchentry.h>
#include <pangomm/fontdescription.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace qm {

enum class WholeFileMode { text, hex };

class WholeFileView : public Gtk::Box {
public:
    WholeFileView();
    ~WholeFileView() override;
    WholeFileView(const WholeFileView&) = delete;
    WholeFileView& operator=(const WholeFileView&) = delete;

    // Shows the file at `path` from its head, its text read in `encoding`; `facts` (may be
    // empty) stands above it. Code is coloured by `colours` (may be null).
    void show_file(const std::string& path, const std::string& encoding, WholeFileMode mode,
                   const std::string& facts, std::shared_ptr<CodeColours> colours = nullptr);
    void close_file();
    bool has_file() const { return static_cast<bool>(reader_); }
    const std::string& path() const { return path_; }
    WholeFileMode mode() const { return mode_; }

    void go_to_head();
    void go_to_end();
    // Keeps the view at the end as the file grows; scrolling up ends it.
    void set_following(bool following);
    bool following() const { return following_; }
    void open_find();
    void find_next(bool backwards);

    // The rows chosen with the mouse, as text (whole lines, or hex rows as shown), and Ctrl+C.
    std::string chosen_text() const;
    void copy_chosen();

    // The rows on screen as drawn, their line numbers aside, for tests.
    std::vector<std::string> shown_rows() const;
    // The colours of the code rows on screen, for tests.
    const std::vector<std::vector<ColourRun>>& shown_colours() const { return line_colours_; }
    std::string find_count_text() const { return count_.get_text(); }
    Gtk::SearchEntry& find_entry() { return entry_; }
    Gtk::DrawingArea& area() { return area_; }
    int row_height() const { return row_height_; }
    Gtk::Scrollbar& scrollbar() { return scrollbar_; }
    // Following ended or began by itself.
    sigc::signal<void(bool)>& signal_following_changed() { return following_changed_; }

protected:
    // The view stands over the page: it paints its whole area, so no part of the page shows
    // through around its rows.
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

private:
    struct Work;  // what the workers share with the view, kept alive by both

    bool on_area_draw(const Cairo::RefPtr<Cairo::Context>& cr);
    bool on_area_key_press(GdkEventKey* event);
    bool on_area_scroll(GdkEventScroll* event);
    bool on_area_button_press(GdkEventButton* event);
    bool on_area_motion(GdkEventMotion* event);
    // The offset of the row at `y` (the nearest row on screen).
    std::optional<std::uint64_t> row_offset_at(double y) const;
    bool row_chosen(std::uint64_t offset) const;
    void on_area_size_allocate(Gtk::Allocation& allocation);
    void on_scrollbar_value_changed();
    bool on_entry_key_press(GdkEventKey* event);
    bool on_poll();

    // Text: the byte offset of the top line; hex: the top row.
    void show_from(std::uint64_t top);
    void scroll_rows(std::int64_t rows);
    void reload();
    void colour_lines();
    void update_across(int width);
    void scroll_across(double pixels);
    void update_scrollbar();
    bool at_end() const;
    void start_line_index();
    void start_search();
    void show_match(std::size_t index);
    void measure();
    std::size_t row_count() const;

    std::string path_;
    std::string encoding_;
    WholeFileMode mode_ = WholeFileMode::text;
    std::unique_ptr<LineReader> reader_;
    std::shared_ptr<Work> work_;
    std::uint64_t top_ = 0;
    std::vector<TextLine> lines_;  // text: those on screen, from top_
    std::shared_ptr<CodeColours> colours_;
    std::vector<std::vector<ColourRun>> line_colours_;  // of lines_
    std::vector<std::string> rows_;                     // hex: those on screen
    std::optional<std::uint64_t> top_number_;
    double x_offset_ = 0;
    int widest_ = 0;          // the widest row drawn since the file was shown, in pixels
    double scroll_rest_ = 0;  // smooth scrolling's part of a row
    bool following_ = false;
    // The rows chosen: the first and the last row's offset.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> selection_;
    std::uint64_t selection_anchor_ = 0;
    bool selecting_ = false;
    bool updating_scrollbar_ = false;
    std::string needle_;
    std::vector<std::uint64_t> matches_;
    std::uint64_t match_count_ = 0;
    std::optional<std::size_t> current_match_;

    Pango::FontDescription font_;
    int row_height_ = 16;
    int char_width_ = 8;

    Gtk::Label facts_;
    Gtk::Box find_row_{Gtk::ORIENTATION_HORIZONTAL, 4};
    Gtk::SearchEntry entry_;
    Gtk::Label count_;
    Gtk::Button previous_, next_, close_;
    Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
    Gtk::DrawingArea area_;
    Gtk::Scrollbar scrollbar_;
    Gtk::Scrollbar across_;  // for lines wider than the pane
    sigc::connection poll_;
    sigc::signal<void(bool)> following_changed_;
};

}  // namespace qm
