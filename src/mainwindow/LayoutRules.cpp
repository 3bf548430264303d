/*
 * Holds both splitters to a minimum position whenever their panels are given a new size: a
 * position of 12 is put back to 30, while 30 or more is left alone.
 */
#include "mainwindow/MainWindow.h"

namespace qm {
namespace {

constexpr int kMinPane = 30;  // the splitters' minimum size

}  // namespace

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
