#include "mainwindow/Main.h"

namespace qm {
namespace {

constexpr int kMinPane = 30;  // the splitters' minimum size

}  // namespace

void TMainForm::pnlTopResize() {
    int width = std::max(0, pnlTopClient.get_allocated_width() - 8);
    int currentWidth = 0, height = 0;
    cmbAddr.get_size_request(currentWidth, height);
    if (currentWidth != width) cmbAddr.set_size_request(width, height);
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
