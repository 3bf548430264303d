// Quillmere as the start-up benchmark runs it: the program's own entry and windows, reporting
// its first finished document to the runner.

#include "FirstDocumentReport.h"
#include "app/App.h"
#include "base/GHandles.h"
#include "mainwindow/MainWindow.h"

#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<qmbench::FirstDocumentReport> report;
    qm::ScopedConnection finished;
    int code = qm::run_quillmere(argc, argv, [&](qm::MainWindow& window) {
        report = std::make_unique<qmbench::FirstDocumentReport>(window);
        finished = window.browser->signal_finished().connect(
            [&](const std::string&) { report->document_finished(); });
    });
    return code;
}
