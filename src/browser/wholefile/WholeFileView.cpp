/*
 * Shows a file as text lines or hex rows by reading just the screenful at top_, which is a byte
 * offset in text mode and a row number in hex mode. Scrolling, finding and resizing end in
 * show_from, which reads the rows, sets the scrollbar and queues a redraw. Line counting and
 * searching run on worker threads and report back through a shared Work, whose view pointer is
 * cleared when the file is closed. A timer polls for changes; show_file and close_file begin and
 * end that whole state.
 */
#include "browser/wholefile/WholeFileView.h"

#include "base/Errors.h"
#include "previews/text/HexLayout.h"

#include <gio/gio.h>
#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/clipboard.h>
#include <pangomm/attrlist.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <functional>

namespace qm {
namespace {

// How often the file is looked at for appends, shrinking or replacement.
constexpr unsigned kPollMilliseconds = 250;
constexpr int kMargin = 4;

struct OffMainJob {
    // Both closures stay in the task's data until the task is freed, so what they capture lives
    // past the end of done.
    std::function<void()> job, done;
};

// Runs `job` on GIO's worker pool and `done` on the main thread after it.
void run_off_main(std::function<void()> job, std::function<void()> done) {
    GTask* task = g_task_new(
        nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer) {
            // GTask delivers this callback in the main context that was the default where the task
            // was made, so run_off_main has to be called on the main thread.
            guarded(static_cast<OffMainJob*>(g_task_get_task_data(G_TASK(result)))->done);
        },
        nullptr);
    g_task_set_task_data(task, new OffMainJob{std::move(job), std::move(done)},
                         [](gpointer data) { delete static_cast<OffMainJob*>(data); });
    g_task_run_in_thread(task, [](GTask* self, gpointer, gpointer data, GCancellable*) {
        guarded(static_cast<OffMainJob*>(data)->job);
        g_task_return_boolean(self, TRUE);
    });
    // The running task holds a reference of its own; this drops the creator's.
    g_object_unref(task);
}

// Changes only the bytes A to Z, so multi-byte UTF-8 characters pass through and the length is
// kept. on_area_draw relies on that when it applies offsets found in the lowered text to the
// original.
std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// At most `columns` characters of `text`: what lies past the pane's right edge is not shaped.
std::string visible_part(const std::string& text, std::size_t columns) {
    // A text of at most that many bytes cannot have more characters, so short lines skip the walk.
    if (text.size() <= columns) return text;
    const char* end = text.data() + text.size();
    const char* at = text.data();
    for (std::size_t n = 0; n < columns && at < end; ++n) at = g_utf8_find_next_char(at, end);
    return std::string(text.data(), at ? at : end);
}

}  // namespace

// What a file's background jobs share with the view. Jobs hold it by shared_ptr, so it outlives
// close_file. A worker watches cancelled, while view and the two indexing flags are used on the
// main thread.
struct WholeFileView::Work {
    std::atomic<bool> cancelled{false};
    LineIndex index;
    WholeFileView* view = nullptr;  // null once the view has let this file go
    bool indexing = false;
    bool index_again = false;
    // Belongs to the latest search alone, so starting another stops that one without touching the
    // line index.
    std::shared_ptr<std::atomic<bool>> search_cancelled;
};

WholeFileView::WholeFileView() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    set_name("whole-file-view");
    get_style_context()->add_class("background");
    facts_.set_xalign(0);
    facts_.set_margin_start(6);
    facts_.set_margin_top(2);
    facts_.set_margin_bottom(4);
    facts_.set_line_wrap(true);
    facts_.set_no_show_all(true);
    pack_start(facts_, Gtk::PACK_SHRINK);

    entry_.set_placeholder_text("ファイル全体を検索");
    previous_.set_image_from_icon_name("go-up-symbolic", Gtk::ICON_SIZE_MENU);
    previous_.set_tooltip_text("前を検索");
    next_.set_image_from_icon_name("go-down-symbolic", Gtk::ICON_SIZE_MENU);
    next_.set_tooltip_text("次を検索");
    close_.set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_MENU);
    close_.set_tooltip_text("閉じる");
    for (Gtk::Button* button : {&previous_, &next_, &close_}) button->set_relief(Gtk::RELIEF_NONE);
    find_row_.set_margin_start(4);
    find_row_.pack_start(entry_, Gtk::PACK_SHRINK);
    find_row_.pack_start(previous_, Gtk::PACK_SHRINK);
    find_row_.pack_start(next_, Gtk::PACK_SHRINK);
    find_row_.pack_start(count_, Gtk::PACK_SHRINK);
    find_row_.pack_end(close_, Gtk::PACK_SHRINK);
    // The children are shown before no-show-all is set, so open_find needs to show just the row
    // itself.
    find_row_.show_all();
    find_row_.set_no_show_all(true);
    find_row_.hide();
    pack_start(find_row_, Gtk::PACK_SHRINK);

    area_.set_can_focus(true);
    area_.add_events(Gdk::KEY_PRESS_MASK | Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK |
                     Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
    area_.get_accessible()->set_name("ファイルの内容");
    auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    rows->pack_start(area_, Gtk::PACK_EXPAND_WIDGET);
    rows->pack_start(scrollbar_, Gtk::PACK_SHRINK);
    scrollbar_.set_orientation(Gtk::ORIENTATION_VERTICAL);
    across_.set_orientation(Gtk::ORIENTATION_HORIZONTAL);
    body_.pack_start(*rows, Gtk::PACK_EXPAND_WIDGET);
    body_.pack_start(across_, Gtk::PACK_SHRINK);
    pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
    body_.show_all();
    // scroll_across sets the adjustment and leaves x_offset_ and the redraw to this handler.
    across_.get_adjustment()->signal_value_changed().connect([this] {
        x_offset_ = across_.get_adjustment()->get_value();
        area_.queue_draw();
    });

    area_.signal_draw().connect(sigc::mem_fun(*this, &WholeFileView::on_area_draw));
    area_.signal_key_press_event().connect(sigc::mem_fun(*this, &WholeFileView::on_area_key_press));
    area_.signal_scroll_event().connect(sigc::mem_fun(*this, &WholeFileView::on_area_scroll));
    area_.signal_button_press_event().connect(
        sigc::mem_fun(*this, &WholeFileView::on_area_button_press));
    area_.signal_motion_notify_event().connect(
        sigc::mem_fun(*this, &WholeFileView::on_area_motion));
    area_.signal_button_release_event().connect([this](GdkEventButton*) {
        selecting_ = false;
        return false;
    });
    area_.signal_size_allocate().connect(
        sigc::mem_fun(*this, &WholeFileView::on_area_size_allocate));
    scrollbar_.get_adjustment()->signal_value_changed().connect(
        sigc::mem_fun(*this, &WholeFileView::on_scrollbar_value_changed));
    entry_.signal_search_changed().connect([this] { guarded([&] { start_search(); }); });
    // Connected ahead of the entry's own handler, which would otherwise see Enter and Escape
    // first.
    entry_.signal_key_press_event().connect(
        sigc::mem_fun(*this, &WholeFileView::on_entry_key_press), false);
    previous_.signal_clicked().connect([this] { find_next(true); });
    next_.signal_clicked().connect([this] { find_next(false); });
    close_.signal_clicked().connect([this] {
        find_row_.hide();
        area_.grab_focus();
    });
    measure();
}

// A job may still be running; after close_file its finishing step finds a null view and does not
// reach for this object.
WholeFileView::~WholeFileView() { close_file(); }

bool WholeFileView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    get_style_context()->render_background(cr, 0, 0, get_allocated_width(), get_allocated_height());
    return Gtk::Box::on_draw(cr);
}

// Sets the cell size that scrolling and painting count in. The width is that of one digit; the
// height comes from a sample with descending letters and a multi-byte character, so mixed text
// fits in a row. Neither falls below 1, as both are used as divisors.
void WholeFileView::measure() {
    font_ = area_.get_style_context()->get_font();
    font_.set_family("Monospace");
    auto layout = area_.create_pango_layout("0");
    layout->set_font_description(font_);
    int width = 0, height = 0;
    layout->get_pixel_size(width, height);
    char_width_ = std::max(width, 1);
    layout->set_text("0gy\xe6\x97\xa5");
    layout->get_pixel_size(width, height);
    row_height_ = std::max(height, 1);
}

// Opens a file afresh: old state goes first, then the reader and the Work are made, then the first
// screen is shown and counting starts. path and encoding may refer to path_ and encoding_
// themselves, as in on_poll, so close_file must leave those two members alone.
void WholeFileView::show_file(const std::string& path, const std::string& encoding,
                              WholeFileMode mode, const std::string& facts,
                              std::shared_ptr<CodeColours> colours) {
    close_file();
    colours_ = mode == WholeFileMode::text ? std::move(colours) : nullptr;
    path_ = path;
    encoding_ = encoding;
    mode_ = mode;
    reader_ = std::make_unique<LineReader>(path, encoding);
    work_ = std::make_shared<Work>();
    work_->view = this;
    facts_.set_text(facts);
    facts_.set_visible(!facts.empty());
    x_offset_ = 0;
    widest_ = 0;
    across_.get_adjustment()->set_value(0);
    show_from(0);
    // The first screen is on view before counting ends; the reload after the job brings its line
    // numbers.
    start_line_index();
    poll_ = Glib::signal_timeout().connect([this] { return on_poll(); }, kPollMilliseconds);
}

// Drops the file and its jobs without waiting for them. It may be called with no file open: the
// Work block is then skipped and the rest resets what is already empty.
void WholeFileView::close_file() {
    poll_.disconnect();
    if (work_) {
        work_->cancelled = true;
        if (work_->search_cancelled) *work_->search_cancelled = true;
        // The jobs hold the Work themselves, so resetting it here frees nothing they still use.
        work_->view = nullptr;
        work_.reset();
    }
    reader_.reset();
    colours_.reset();
    line_colours_.clear();
    lines_.clear();
    rows_.clear();
    matches_.clear();
    match_count_ = 0;
    current_match_.reset();
    selection_.reset();
    selecting_ = false;
    needle_.clear();
    count_.set_text("");
    top_ = 0;
    top_number_.reset();
    if (following_) {
        following_ = false;
        following_changed_.emit(false);
    }
}

// Whole rows that fit, at least one: 405 pixels at 20 a row give 20, and a widget without a height
// yet gives 1.
std::size_t WholeFileView::row_count() const {
    return static_cast<std::size_t>(std::max(1, area_.get_allocated_height() / row_height_));
}

// Reads and shows the screen that starts at top. In text mode the offset has to be the start of a
// line as the reader gives it, which is why callers that begin from an arbitrary byte go through
// line_start first.
void WholeFileView::show_from(std::uint64_t top) {
    if (!reader_) return;
    const std::size_t rows = row_count();
    if (mode_ == WholeFileMode::hex) {
        const std::uint64_t total = hex_row_count(reader_->size());
        // Stops where the last row reaches the bottom: of 100 rows with 30 on screen, top_ is at
        // most 70. The test before the subtraction keeps the unsigned value from wrapping when the
        // file is shorter than the screen.
        top_ = std::min(top, total > rows ? total - rows : 0);
        const std::string bytes = reader_->bytes_at(top_ * kHexRowBytes, rows * kHexRowBytes);
        const int digits = hex_offset_digits(reader_->size());
        rows_.clear();
        for (std::size_t at = 0; at < bytes.size(); at += kHexRowBytes)
            rows_.push_back(hex_row(top_ * kHexRowBytes + at,
                                    std::string_view(bytes).substr(at, kHexRowBytes), digits));
    } else {
        top_ = top;
        lines_ = reader_->lines_from(top_, rows);
        // The last screen is always full: the end stands at the bottom.
        if (lines_.size() < rows && top_ > 0) {
            // Read from the end backwards instead. With top_ at 0 the file is simply shorter than
            // the screen, and this is skipped.
            lines_ = reader_->lines_before(reader_->size(), rows);
            top_ = lines_.empty() ? 0 : lines_.front().offset;
        }
        // When the index has no number for this offset, the gutter stays blank.
        top_number_ = work_ ? work_->index.line_number(*reader_, top_) : std::nullopt;
        colour_lines();
    }
    update_scrollbar();
    area_.queue_draw();
}

void WholeFileView::reload() { show_from(top_); }

// Code is coloured a screen at a time; a screen of very long lines (minified code) stays plain.
void WholeFileView::colour_lines() {
    // Cleared first, so an early return or an oversized screen leaves it empty, which on_area_draw
    // takes as plain text.
    line_colours_.clear();
    if (!colours_) return;
    std::vector<std::string> texts;
    std::size_t bytes = 0;
    for (const TextLine& line : lines_) {
        bytes += line.text.size();
        texts.push_back(line.text);
    }
    // The limit of 262,144 bytes is for the screen's lines together, not for one line.
    if (bytes <= 256 * 1024) line_colours_ = colours_->colour(texts);
}

// Judged by what is on view: in text mode by the end of the last line read, in hex mode by the
// rows that fit below top_. With no file open the answer is true.
bool WholeFileView::at_end() const {
    if (!reader_) return true;
    if (mode_ == WholeFileMode::hex) return top_ + row_count() >= hex_row_count(reader_->size());
    return lines_.empty() || lines_.back().end >= reader_->size();
}

void WholeFileView::go_to_head() { show_from(0); }

void WholeFileView::go_to_end() {
    if (!reader_) return;
    if (mode_ == WholeFileMode::hex) {
        // This is one past the last row; show_from pulls it back to a full last screen.
        show_from(hex_row_count(reader_->size()));
        return;
    }
    // Lines vary in length, so the top of the last screen is found by reading backwards from the
    // end.
    const auto last = reader_->lines_before(reader_->size(), row_count());
    show_from(last.empty() ? 0 : last.front().offset);
}

void WholeFileView::scroll_rows(std::int64_t rows) {
    if (!reader_ || rows == 0) return;
    // Moving back by hand ends following, or the next growth of the file would pull the view down
    // again.
    if (rows < 0 && following_) {
        following_ = false;
        following_changed_.emit(false);
    }
    if (mode_ == WholeFileMode::hex) {
        // For a positive count this conversion wraps, but back is then not used. Going back 5 from
        // row 2 stops at 0.
        const auto back = static_cast<std::uint64_t>(-rows);
        show_from(rows > 0 ? top_ + static_cast<std::uint64_t>(rows)
                           : (top_ > back ? top_ - back : 0));
        return;
    }
    if (rows > 0) {
        if (at_end()) return;
        // The end of the last line passed is the start of the new top line. Near the end this may
        // leave less than a screenful, which show_from corrects.
        const auto next = reader_->lines_from(top_, static_cast<std::size_t>(rows));
        if (!next.empty()) show_from(next.back().end);
    } else {
        const auto before = reader_->lines_before(top_, static_cast<std::size_t>(-rows));
        if (!before.empty()) show_from(before.front().offset);
    }
}

void WholeFileView::update_scrollbar() {
    auto adjustment = scrollbar_.get_adjustment();
    // configure raises value_changed, which would otherwise come back as a scroll by the user.
    updating_scrollbar_ = true;
    const std::size_t rows = row_count();
    if (mode_ == WholeFileMode::hex) {
        const double total =
            static_cast<double>(std::max<std::uint64_t>(hex_row_count(reader_->size()), 1));
        adjustment->configure(static_cast<double>(top_), 0, total, 1, static_cast<double>(rows),
                              static_cast<double>(rows));
    } else {
        // Text is measured in bytes, as the number of lines may not be known yet. With 10,000
        // bytes, top_ at 4,000 and the last shown line ending at 5,000, the page is 1,000 bytes,
        // and a step with 25 rows is 40.
        const double upper = static_cast<double>(std::max<std::uint64_t>(reader_->size(), 1));
        const double page =
            lines_.empty() ? upper
                           : std::max<double>(1, static_cast<double>(lines_.back().end - top_));
        const double value = at_end() ? upper - page : static_cast<double>(top_);
        adjustment->configure(value, 0, upper, page / static_cast<double>(rows), page, page);
    }
    updating_scrollbar_ = false;
}

void WholeFileView::on_scrollbar_value_changed() {
    if (updating_scrollbar_ || !reader_) return;
    guarded([&] {
        auto adjustment = scrollbar_.get_adjustment();
        const double value = adjustment->get_value();
        // The half unit absorbs rounding in the doubles. A thumb short of the bottom means the
        // user has left the end, so following stops.
        if (following_ && value + adjustment->get_page_size() < adjustment->get_upper() - 0.5) {
            following_ = false;
            following_changed_.emit(false);
        }
        if (mode_ == WholeFileMode::hex) {
            show_from(static_cast<std::uint64_t>(value));
        } else if (value + adjustment->get_page_size() >= adjustment->get_upper() - 0.5) {
            go_to_end();
        } else {
            // The thumb can land in the middle of a line, so the offset is taken back to that
            // line's start.
            show_from(reader_->line_start(static_cast<std::uint64_t>(value)));
        }
    });
}

void WholeFileView::on_area_size_allocate(Gtk::Allocation&) {
    // A view standing at the end stays there when the height changes. With top_ at 0 the rows are
    // read again from the head, which keeps a short file at its first line.
    if (reader_) guarded([&] { at_end() && top_ > 0 ? go_to_end() : reload(); });
}

// Does not emit following_changed_, unlike the places where the view itself ends following.
// Turning it off leaves the rows where they are.
void WholeFileView::set_following(bool following) {
    following_ = following;
    if (following) go_to_end();
}

bool WholeFileView::on_poll() {
    if (!reader_) return false;
    bool keep = true;
    guarded([&] {
        switch (reader_->refresh()) {
        case LineReader::Change::none: break;
        case LineReader::Change::restarted:
            // Another file now, or a shorter one: what was counted and found no longer holds.
            {
                // Saved because show_file resets following_ by way of close_file.
                const bool following = following_;
                const std::string facts = facts_.get_text();
                show_file(path_, encoding_, mode_, facts);  // with a timer of its own
                // show_file has already started a new timer, so this one ends by returning false.
                keep = false;
                following_ = following;
                if (!needle_.empty()) start_search();
            }
            break;
        case LineReader::Change::grown:
            // Appended bytes leave earlier offsets valid, so the index is extended and top_ can be
            // kept.
            start_line_index();
            if (following_)
                go_to_end();
            else
                reload();
            break;
        }
    });
    return keep;
}

// Counts lines in the background, one job at a time. Requests made during a job are remembered in
// index_again, and however many come, one further run follows with the size known by then.
void WholeFileView::start_line_index() {
    if (!work_ || mode_ != WholeFileMode::text) return;
    if (work_->indexing) {
        work_->index_again = true;
        return;
    }
    work_->indexing = true;
    auto work = work_;
    // The worker gets copies, because reader_ is used on the main thread and may be replaced while
    // the job runs.
    const std::string path = path_;
    const std::uint64_t size = reader_->size();
    const std::size_t unit = reader_->unit();
    const bool big_endian = reader_->encoding() == "UTF-16BE";
    run_off_main(
        [work, path, size, unit, big_endian] {
            work->index.extend(path, size, unit, big_endian, work->cancelled);
        },
        [work] {
            // Has to come before start_line_index, which would otherwise just set index_again once
            // more and return.
            work->indexing = false;
            WholeFileView* view = work->view;
            if (!view) return;
            if (std::exchange(work->index_again, false)) view->start_line_index();
            view->reload();
        });
}

void WholeFileView::open_find() {
    find_row_.show();
    entry_.grab_focus();
    entry_.select_region(0, -1);
}

// Replaces the previous search by the entry's present text. matches_ and current_match_ are
// cleared together, because on_area_draw uses the one as an index into the other without a check.
void WholeFileView::start_search() {
    if (!work_) return;
    if (work_->search_cancelled) *work_->search_cancelled = true;
    needle_ = entry_.get_text();
    matches_.clear();
    match_count_ = 0;
    current_match_.reset();
    area_.queue_draw();
    if (needle_.empty()) {
        count_.set_text("");
        return;
    }
    count_.set_text("検索中...");
    // Each search has a flag of its own, so a late result from an older search is recognised and
    // dropped even while a newer one is running.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    work_->search_cancelled = cancelled;
    // Written by the worker and read in the finishing step after it, so the two do not touch it at
    // the same time.
    auto found = std::make_shared<FoundText>();
    auto work = work_;
    run_off_main(
        [found, cancelled, path = path_, needle = needle_, encoding = encoding_] {
            *found = find_in_file(path, needle, encoding, *cancelled);
        },
        [found, cancelled, work] {
            WholeFileView* view = work->view;
            if (!view || *cancelled) return;
            view->matches_ = std::move(found->offsets);
            view->match_count_ = found->count;
            if (view->matches_.empty()) {
                view->count_.set_text("見つかりません");
                return;
            }
            // The first match on or after the place on view.
            const auto next =
                std::lower_bound(view->matches_.begin(), view->matches_.end(), view->top_);
            // When none lies further on, the search wraps round to the first match.
            view->show_match(next == view->matches_.end()
                                 ? 0
                                 : static_cast<std::size_t>(next - view->matches_.begin()));
        });
}

// Makes a match current and scrolls it to about a third of the way down, so that the text before
// it is seen too. An index out of range is ignored.
void WholeFileView::show_match(std::size_t index) {
    if (!reader_ || index >= matches_.size()) return;
    current_match_ = index;
    const std::uint64_t at = matches_[index];
    if (following_) {
        following_ = false;
        following_changed_.emit(false);
    }
    const std::size_t above = row_count() / 3;
    if (mode_ == WholeFileMode::hex) {
        // With 30 rows on screen above is 10: a match in row 50 puts row 40 on top, and one in row
        // 4 puts row 0 there.
        const std::uint64_t row = at / kHexRowBytes;
        show_from(row > above ? row - above : 0);
    } else {
        const std::uint64_t start = reader_->line_start(at);
        // Counts back by real lines, as their lengths differ. At the head there are none, and the
        // match's own line becomes the top.
        const auto context = reader_->lines_before(start, above);
        show_from(context.empty() ? start : context.front().offset);
    }
    count_.set_text(std::to_string(index + 1) + " / " + std::to_string(match_count_) + " 件");
}

void WholeFileView::find_next(bool backwards) {
    if (matches_.empty()) return;
    const std::size_t n = matches_.size();
    std::size_t index = 0;
    // Wraps at both ends: with 5 matches, forwards from 4 gives 0, and backwards from 0 gives (0 +
    // 5 - 1) % 5 = 4. Adding n first keeps the unsigned value from going below 0.
    if (current_match_)
        index = backwards ? (*current_match_ + n - 1) % n : (*current_match_ + 1) % n;
    show_match(index);
}

bool WholeFileView::on_entry_key_press(GdkEventKey* event) {
    // The mask drops lock keys such as Caps Lock, which would make the comparison with Shift alone
    // fail.
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
        // The entry reports changes after a short delay; Enter within it starts the search at once
        // instead of stepping through old matches.
        if (entry_.get_text() != needle_)
            start_search();
        else
            find_next(modifiers == GDK_SHIFT_MASK);
        return true;
    }
    if (event->keyval == GDK_KEY_Escape) {
        find_row_.hide();
        area_.grab_focus();
        return true;
    }
    return false;
}

// Gives the file offset of the row at height y, clamped to the rows on view. With rows 20 pixels
// high, y = 45 is row 2; a y above the area is row 0, and one below it is the last row.
std::optional<std::uint64_t> WholeFileView::row_offset_at(double y) const {
    if (mode_ == WholeFileMode::hex ? rows_.empty() : lines_.empty()) return std::nullopt;
    const std::size_t shown = mode_ == WholeFileMode::hex ? rows_.size() : lines_.size();
    const auto row =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0.0, y) / row_height_), shown - 1);
    return mode_ == WholeFileMode::hex ? (top_ + row) * kHexRowBytes : lines_[row].offset;
}

// Rows are chosen whole with the mouse, from the row pressed to the row the pointer is on
// (Shift extends what was chosen), and Ctrl+C copies them.
bool WholeFileView::on_area_button_press(GdkEventButton* event) {
    area_.grab_focus();
    // A double click sends further events of other types, which are not handled here.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
    const auto offset = row_offset_at(event->y);
    if (!offset) return false;
    // The anchor stays put on Shift, so the range can grow to either side of the row first
    // pressed.
    if (!(event->state & GDK_SHIFT_MASK) || !selection_) selection_anchor_ = *offset;
    // Holds the start offsets of the first and last chosen rows, both included. Being offsets and
    // not screen rows, they stay right when the view scrolls.
    selection_ =
        std::pair(std::min(selection_anchor_, *offset), std::max(selection_anchor_, *offset));
    selecting_ = true;
    area_.queue_draw();
    return true;
}

bool WholeFileView::on_area_motion(GdkEventMotion* event) {
    if (!selecting_) return false;
    guarded([&] {
        // Past the top or the bottom, the rows move under the pointer.
        if (event->y < 0) scroll_rows(-1);
        if (event->y >= area_.get_allocated_height()) scroll_rows(1);
        // Looked up after the scrolling, so it names the row that is now at the edge.
        if (const auto offset = row_offset_at(event->y)) {
            selection_ = std::pair(std::min(selection_anchor_, *offset),
                                   std::max(selection_anchor_, *offset));
            area_.queue_draw();
        }
    });
    return true;
}

bool WholeFileView::row_chosen(std::uint64_t offset) const {
    return selection_ && offset >= selection_->first && offset <= selection_->second;
}

std::string WholeFileView::chosen_text() const {
    std::string text;
    if (!reader_ || !selection_) return text;
    // However many rows are chosen, what is copied stays within bounds.
    constexpr std::size_t kMaxCopy = 16 * 1024 * 1024;
    const auto [first, last] = *selection_;
    if (mode_ == WholeFileMode::hex) {
        const int digits = hex_offset_digits(reader_->size());
        // The size is tested before a row is added, so the text can pass the limit by at most one
        // row.
        for (std::uint64_t at = first; at <= last && text.size() < kMaxCopy; at += kHexRowBytes)
            text += hex_row(at, reader_->bytes_at(at, kHexRowBytes), digits) + "\n";
        return text;
    }
    for (std::uint64_t at = first; at <= last && text.size() < kMaxCopy;) {
        const auto lines = reader_->lines_from(at, 256);
        if (lines.empty()) break;
        for (const TextLine& line : lines) {
            if (line.offset > last || text.size() >= kMaxCopy) return text;
            // A continued line is a further piece of a long one. The newline put after the piece
            // before is taken back, so "abc" and "def" are copied as "abcdef" on one line.
            if (line.continued && !text.empty() && text.back() == '\n') text.pop_back();
            text += line.text + "\n";
        }
        at = lines.back().end;
    }
    return text;
}

void WholeFileView::copy_chosen() {
    const std::string text = chosen_text();
    if (!text.empty()) Gtk::Clipboard::get()->set_text(text);
}

bool WholeFileView::on_area_scroll(GdkEventScroll* event) {
    double rows = 0;
    double columns = 0;
    switch (event->direction) {
    case GDK_SCROLL_UP: rows = -3; break;
    case GDK_SCROLL_DOWN: rows = 3; break;
    case GDK_SCROLL_LEFT: columns = -8; break;
    case GDK_SCROLL_RIGHT: columns = 8; break;
    case GDK_SCROLL_SMOOTH:
        rows = event->delta_y * 3;
        columns = event->delta_x * 8;
        break;
    }
    if (event->state & GDK_SHIFT_MASK) std::swap(rows, columns);
    guarded([&] {
        if (columns != 0) {
            scroll_across(columns * char_width_);
        }
        // Carries the part of a row not yet moved: two events of 0.6 rows give 0 and then 1, with
        // 0.2 left over. The cast cuts towards zero, so scrolling up works in the same way.
        scroll_rest_ += rows;
        const auto whole = static_cast<std::int64_t>(scroll_rest_);
        scroll_rest_ -= static_cast<double>(whole);
        scroll_rows(whole);
    });
    return true;
}

bool WholeFileView::on_area_key_press(GdkEventKey* event) {
    if (!reader_) return false;
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    // One row less than fits, so the last row of one page is the first of the next: 30 rows give
    // 29. The floor of 2 keeps the step at 1 or more.
    const auto page = static_cast<std::int64_t>(std::max<std::size_t>(row_count(), 2) - 1);
    bool handled = true;
    guarded([&] {
        switch (event->keyval) {
        case GDK_KEY_Up: scroll_rows(-1); break;
        case GDK_KEY_Down: scroll_rows(1); break;
        case GDK_KEY_Page_Up: scroll_rows(-page); break;
        case GDK_KEY_Page_Down:
        case GDK_KEY_space: scroll_rows(page); break;
        case GDK_KEY_Home:
            // go_to_head does not pass through scroll_rows, so following is ended here.
            if (following_) {
                following_ = false;
                following_changed_.emit(false);
            }
            go_to_head();
            break;
        case GDK_KEY_End: go_to_end(); break;
        case GDK_KEY_Left: scroll_across(-8.0 * char_width_); break;
        case GDK_KEY_Right: scroll_across(8.0 * char_width_); break;
        case GDK_KEY_F3: find_next(modifiers == GDK_SHIFT_MASK); break;
        case GDK_KEY_c:
        case GDK_KEY_C:
        case GDK_KEY_Insert:
            if (modifiers == GDK_CONTROL_MASK)
                copy_chosen();
            else
                handled = false;
            break;
        case GDK_KEY_f:
        case GDK_KEY_F:
            if (modifiers == GDK_CONTROL_MASK)
                open_find();
            else
                handled = false;
            break;
        case GDK_KEY_Escape:
            // With the find row closed the key counts as unhandled and goes on to other handlers.
            if (find_row_.get_visible())
                find_row_.hide();
            else
                handled = false;
            break;
        default: handled = false;
        }
    });
    return handled;
}

std::vector<std::string> WholeFileView::shown_rows() const {
    if (mode_ == WholeFileMode::hex) return rows_;
    std::vector<std::string> rows;
    std::optional<std::uint64_t> number = top_number_;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // The first row already has top_number_, and a continued piece shares the number of its
        // line.
        if (i > 0 && number && !lines_[i].continued) ++*number;
        const bool numbered = number && !lines_[i].continued;
        rows.push_back((numbered ? std::to_string(*number) + " " : std::string()) + lines_[i].text);
    }
    return rows;
}

// Paints from what show_from left behind. In text mode the lines go first and the gutter is filled
// in beside them afterwards. Both modes note the widest row on the way, which is why update_across
// comes last.
bool WholeFileView::on_area_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    const int width = area_.get_allocated_width();
    const int height = area_.get_allocated_height();
    cr->set_source_rgb(1, 1, 1);
    cr->paint();
    if (!reader_) return true;
    auto layout = area_.create_pango_layout("");
    layout->set_font_description(font_);
    // Counts the characters from a line's start to the right edge, with two to spare for those cut
    // by the edges: 800 pixels at 8 each, not scrolled, give 102.
    const auto columns = static_cast<std::size_t>((x_offset_ + width) / char_width_) + 2;
    const bool has_match = current_match_.has_value();
    const std::uint64_t match = has_match ? matches_[*current_match_] : 0;
    const std::string needle = lower_ascii(needle_);

    if (mode_ == WholeFileMode::hex) {
        const int digits = hex_offset_digits(reader_->size());
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const double y = static_cast<double>(i * row_height_);
            const std::uint64_t offset = (top_ + i) * kHexRowBytes;
            // Tested before the match, so a chosen row hides the mark of a match in it.
            if (row_chosen(offset)) {
                cr->set_source_rgb(0.78, 0.86, 0.97);
                cr->rectangle(0, y, width, row_height_);
                cr->fill();
            } else if (has_match && match >= offset && match < offset + kHexRowBytes) {
                cr->set_source_rgb(1.0, 0.93, 0.55);
                cr->rectangle(0, y, width, row_height_);
                cr->fill();
            }
            Pango::AttrList attributes;
            auto grey = Pango::Attribute::create_attr_foreground(0x7000, 0x7000, 0x7000);
            // Attribute ranges count bytes. The offset digits at the front are grey; blue starts
            // at the text column and, having no end index, runs to the end of the row.
            grey.set_end_index(static_cast<unsigned>(digits));
            attributes.insert(grey);
            auto blue = Pango::Attribute::create_attr_foreground(0x1a00, 0x4a00, 0x9000);
            blue.set_start_index(static_cast<unsigned>(hex_text_column(digits)));
            attributes.insert(blue);
            layout->set_text(rows_[i]);
            layout->set_attributes(attributes);
            widest_ = std::max(widest_, kMargin + static_cast<int>(rows_[i].size()) * char_width_);
            cr->set_source_rgb(0.1, 0.1, 0.1);
            cr->move_to(kMargin - x_offset_, y);
            layout->show_in_cairo_context(cr);
        }
        update_across(width);
        return true;
    }

    // The gutter is as wide as the largest number on screen, six digits at least.
    std::optional<std::uint64_t> number = top_number_;
    // This is a little past the last number on screen, so the gutter may be a digit too wide but
    // not too narrow. From 999,990 with 30 lines it is 1,000,020, and at 8 pixels a character the
    // gutter is (7 + 1) * 8 + 4 = 68.
    const std::uint64_t last_number = number ? *number + lines_.size() : 0;
    const int gutter =
        (std::max<int>(6, static_cast<int>(std::to_string(last_number).size())) + 1) * char_width_ +
        kMargin;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const TextLine& line = lines_[i];
        const double y = static_cast<double>(i * row_height_);
        if (i > 0 && number && !line.continued) ++*number;
        if (row_chosen(line.offset)) {
            cr->set_source_rgb(0.78, 0.86, 0.97);
            cr->rectangle(gutter, y, width - gutter, row_height_);
            cr->fill();
        } else if (has_match && match >= line.offset && match < line.end) {
            cr->set_source_rgb(1.0, 0.97, 0.75);
            cr->rectangle(gutter, y, width - gutter, row_height_);
            cr->fill();
        }
        const std::string text = visible_part(line.text, columns);
        Pango::AttrList attributes;
        if (i < line_colours_.size()) {
            for (const ColourRun& run : line_colours_[i]) {
                // Runs are offsets into the full line, while text may be cut. Stopping at the
                // first run past the cut relies on their coming in order of start.
                if (run.start >= text.size()) break;
                const auto start = static_cast<unsigned>(run.start);
                const auto end = static_cast<unsigned>(std::min(run.end, text.size()));
                // Pango takes 16-bit colour parts: 0.5 becomes 32767.
                const auto scaled = [](double part) { return static_cast<guint16>(part * 65535); };
                std::vector<Pango::Attribute> looks;
                if (run.coloured)
                    looks.push_back(Pango::Attribute::create_attr_foreground(
                        scaled(run.red), scaled(run.green), scaled(run.blue)));
                if (run.bold)
                    looks.push_back(Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD));
                if (run.italic)
                    looks.push_back(Pango::Attribute::create_attr_style(Pango::STYLE_ITALIC));
                for (Pango::Attribute& look : looks) {
                    look.set_start_index(start);
                    look.set_end_index(end);
                    attributes.insert(look);
                }
            }
        }
        if (!needle.empty()) {
            const std::string lowered = lower_ascii(text);
            // Marks do not overlap: "aa" in "aaaa" is marked at 0 and 2.
            for (std::size_t at = lowered.find(needle); at != std::string::npos;
                 at = lowered.find(needle, at + needle.size())) {
                auto mark = Pango::Attribute::create_attr_background(0xff00, 0xdd00, 0x3300);
                mark.set_start_index(static_cast<unsigned>(at));
                mark.set_end_index(static_cast<unsigned>(at + needle.size()));
                attributes.insert(mark);
            }
        }
        layout->set_text(text);
        layout->set_attributes(attributes);
        {
            // A line cut at the pane's edge is wider still: there is always more to its right.
            int text_width = 0, text_height = 0;
            layout->get_pixel_size(text_width, text_height);
            const int more = text.size() < line.text.size() ? width : 0;
            widest_ = std::max(widest_, gutter + 2 * kMargin + text_width + more);
        }
        // The clip stops a line scrolled to the left from running into the gutter; restore ends it
        // before the next row's background is filled.
        cr->save();
        cr->rectangle(gutter, 0, width - gutter, height);
        cr->clip();
        cr->set_source_rgb(0.1, 0.1, 0.1);
        cr->move_to(gutter + kMargin - x_offset_, y);
        layout->show_in_cairo_context(cr);
        cr->restore();
    }
    cr->set_source_rgb(0.95, 0.95, 0.95);
    cr->rectangle(0, 0, gutter, height);
    cr->fill();
    number = top_number_;
    Pango::AttrList none;
    // The layout is shared, and the last line's colours would otherwise carry over to the numbers.
    layout->set_attributes(none);
    cr->set_source_rgb(0.45, 0.45, 0.45);
    // Counts again from the top by the same rule as the loop above; without a top number nothing
    // is written in the gutter.
    for (std::size_t i = 0; i < lines_.size() && number; ++i) {
        if (i > 0 && !lines_[i].continued) ++*number;
        if (lines_[i].continued) continue;
        layout->set_text(std::to_string(*number));
        int text_width = 0, text_height = 0;
        layout->get_pixel_size(text_width, text_height);
        cr->move_to(gutter - kMargin - text_width, static_cast<double>(i * row_height_));
        layout->show_in_cairo_context(cr);
    }
    update_across(width);
    return true;
}

// Fits the horizontal scrollbar to the widest row painted since the file was opened. widest_ does
// not shrink when such a row scrolls away, so the range stays steady while moving up and down.
void WholeFileView::update_across(int width) {
    auto adjustment = across_.get_adjustment();
    const double upper = std::max(widest_, width);
    // Runs at the end of a paint, so nothing is set unless a size changed. When the pane has grown
    // the offset is pulled back: with upper at 1,000 and a width of 900, an offset of 300 becomes
    // 100.
    if (adjustment->get_upper() != upper || adjustment->get_page_size() != width)
        adjustment->configure(std::min(x_offset_, upper - width), 0, upper, char_width_ * 4.0,
                              width * 0.9, width);
    across_.set_visible(widest_ > width);
}

void WholeFileView::scroll_across(double pixels) {
    auto adjustment = across_.get_adjustment();
    // Setting the value runs the handler connected in the constructor, which updates x_offset_ and
    // redraws. The inner max keeps the upper bound of clamp from falling below the lower one.
    adjustment->set_value(
        std::clamp(x_offset_ + pixels, 0.0,
                   std::max(0.0, adjustment->get_upper() - adjustment->get_page_size())));
}

}  // namespace qm
