#include "mainwindow/Main.h"

namespace qm {
namespace {

constexpr int kMinPane = 30;  // the splitters' minimum size

}  // namespace

void TMainForm::pnlTopResize() {
    // Runs after the top bar's panels are laid out; the box is then given its rule width
    // directly, as its panel places it at its designed width.
    int width = std::max(0, pnlTopClient.get_allocated_width() - 8);
    Gtk::Allocation box = cmbAddr.get_allocation();
    if (box.get_width() == width) return;
    int minimum = 0, natural = 0;
    cmbAddr.get_preferred_width(minimum, natural);
    box.set_width(width);
    cmbAddr.size_allocate(box);
}

void TMainForm::pnlLeftResize() {
    if (splMain.get_position() < kMinPane) {
        splMain.set_position(kMinPane);
        splMain.queue_draw();
    }
}

void TMainForm::pnlLeftTopResize() {
    if (splLeft.get_position() < kMinPane) {
        splLeft.set_position(kMinPane);
        splLeft.queue_draw();
    }
}

}  // namespace qm
