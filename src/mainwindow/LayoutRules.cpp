#include "mainwindow/MainWindow.h"

namespace qm {
namespace {

constexpr int kMinPane = 30;  // the splitters' minimum size

}  // namespace

void MainWindow::on_top_panel_size_allocate() {
    // Runs after the top bar's panels are laid out; the box is then given its rule width
    // directly, as its panel places it at its designed width.
    int width = std::max(0, address_panel.get_allocated_width() - 8);
    Gtk::Allocation box = address_box.get_allocation();
    if (box.get_width() == width) return;
    int minimum = 0, natural = 0;
    address_box.get_preferred_width(minimum, natural);
    box.set_width(width);
    address_box.size_allocate(box);
}

void MainWindow::on_left_panel_size_allocate() {
    if (main_paned.get_position() < kMinPane) {
        main_paned.set_position(kMinPane);
        main_paned.queue_draw();
    }
}

void MainWindow::on_tree_panel_size_allocate() {
    if (left_paned.get_position() < kMinPane) {
        left_paned.set_position(kMinPane);
        left_paned.queue_draw();
    }
}

}  // namespace qm
