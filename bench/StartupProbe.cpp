// Quillmere as the start-up benchmark runs it: the program's own entry and windows, reporting
// its first finished document to the runner.

#include "FirstDocumentReport.h"
#include "app/App.h"
#include "mainwindow/Main.h"

#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<qmbench::FirstDocumentReport> report;
    sigc::connection documentComplete;
    int code = qm::RunQuillmere(argc, argv, [&](qm::TMainForm& form) {
        report = std::make_unique<qmbench::FirstDocumentReport>(form);
        documentComplete = form.WebBrowser->DocumentComplete.connect(
            [&](const std::string&) { report->DocumentComplete(); });
    });
    documentComplete.disconnect();
    return code;
}
