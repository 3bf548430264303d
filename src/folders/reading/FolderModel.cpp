#include "folders/reading/FolderModel.h"

#include <algorithm>
#include <utility>

namespace qm {

FolderModel::FolderModel(Reports reports)
    : reports_(std::move(reports)),
      rows_({[this](int row) { reports_.added(row); }, [this](int row) { reports_.changed(row); },
             [this](int row) { reports_.removed(row); }}) {}

void FolderModel::show(const std::string& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    read_afresh_ = true;
    reader_.cancel();
    items_reader_.cancel();
    changed_names_.clear();
    reported_while_checking_.reset();
    read_again_after_this_ = false;
    // Reading from now on, so that a view showing no rows meanwhile takes the folder as not in.
    reading_ = !folder_.empty();
    rows_.clear();
    whole_ = true;
    reports_.replaced(false);
    if (folder_.empty()) {
        watch_.stop();
        return;
    }
    // Read once the watch is in place, so that no change falls between the two.
    watch_.watch(
        folder_, [this](FolderChanges changes) { on_watch_report(std::move(changes)); },
        [this] { read(); });
}

void FolderModel::set_kinds(ItemKinds kinds) {
    if (kinds == kinds_) return;
    kinds_ = kinds;
    read_again();
}

void FolderModel::read_again() {
    if (folder_.empty()) return;
    reports_.reading_again();
    read();
}

void FolderModel::read() {
    reported_while_checking_.reset();
    read_again_after_this_ = false;
    items_reader_.cancel();
    changed_names_.clear();
    reading_ = true;
    // A folder shown afresh shows its first rows at once; one read again keeps its rows until
    // the new ones are all there.
    FolderReader::Done first;
    FolderReader::Counted counted;
    if (rows_.empty()) {
        first = [this](FolderListing part) { on_first_rows(std::move(part)); };
        counted = [this](std::size_t count) {
            if (reading_ && !whole_) reports_.expected(count);
        };
    }
    reader_.start(
        folder_, kinds_, [this](FolderListing listing) { on_listing(std::move(listing)); },
        FolderReader::ReadWith::fastest, std::move(first), std::move(counted));
}

void FolderModel::on_first_rows(FolderListing part) {
    if (!rows_.empty() || !reading_) return;
    const std::size_t expected = part.expected_entries;
    rows_.take(part);
    whole_ = false;
    reports_.first_rows(std::max(rows_.size(), expected));
}

void FolderModel::on_listing(FolderListing listing) {
    reading_ = false;
    const bool readable = listing.readable;
    const int error = listing.error;
    const bool afresh = std::exchange(read_afresh_, false);
    const bool after_first_rows = !std::exchange(whole_, true);
    reports_.reading_in();
    // Read again with other kinds of items or after the watch lost track: the rows that stay
    // keep their places.
    if (!after_first_rows && rows_.take_as_changes(listing, kMostRowChanges)) {
        reports_.changes_done(true);
    } else {
        rows_.take(listing);
        reports_.replaced(after_first_rows);
    }
    if (!readable) reports_.unreadable(error, afresh);
    after_reading();
}

void FolderModel::after_reading() {
    if (reading_) return;  // a view's report started another reading
    if (read_again_after_this_)
        read_again();
    else if (!items_reader_.busy())
        // Reported while the folder was read: the reading may or may not have seen the change.
        read_changed_items();
}

void FolderModel::on_watch_report(FolderChanges changes) {
    if (changes.check_all) {
        check_every_item();
        return;
    }
    // The folder's ".hidden" file names items to hide, whose rows change with it.
    if (!kinds_.contains(ItemKind::hidden) && changes.names.count(".hidden")) check_every_item();
    if (reported_while_checking_)
        reported_while_checking_->insert(changes.names.begin(), changes.names.end());
    if (changes.whole_folder || read_again_after_this_) {
        if (reading_)
            read_again_after_this_ = true;
        else
            read_again();
        return;
    }
    changed_names_.merge(changes.names);
    if (!reading_ && !items_reader_.busy()) read_changed_items();
}

void FolderModel::check_every_item() {
    if (folder_.empty()) return;
    if (reading_) {
        read_again_after_this_ = true;
        return;
    }
    reported_while_checking_.emplace();
    reader_.start(folder_, kinds_, [this](FolderListing now) { on_check(std::move(now)); });
}

void FolderModel::on_check(FolderListing now) {
    std::set<std::string> reported =
        std::exchange(reported_while_checking_, std::nullopt).value_or(std::set<std::string>{});
    if (now.readable) {
        // Their own reading, later than this one, has the items reported meanwhile, or will.
        std::set<std::string> differing;
        FolderListing changed = rows_.differences(std::move(now), reported, differing);
        if (!differing.empty()) rows_.apply(differing, std::move(changed));
    }
    reports_.changes_done(false);
}

// Only the items named are read again, on a worker, and their rows added, removed or changed
// where they stand.
void FolderModel::read_changed_items() {
    if (changed_names_.empty()) return;
    std::set<std::string> names = std::exchange(changed_names_, {});
    items_reader_.start_items(folder_, names, kinds_, [this, names](FolderListing now) {
        if (now.readable) apply_changed_items(names, std::move(now));
        if (reading_) return;
        if (read_again_after_this_)
            read_again();
        else
            read_changed_items();
    });
}

void FolderModel::apply_changed_items(const std::set<std::string>& names, FolderListing now) {
    rows_.apply(names, std::move(now));
    reports_.changes_done(false);
}

}  // namespace qm
