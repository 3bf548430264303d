// The conversion of office documents, with a stand-in for LibreOffice that writes down how it
// was run: the cache, the arguments it gets, and the end of its whole process group when the
// time runs out or the person moves on.
#include "previews/documents/DocumentConversion.h"
#include "previews/documents/DocumentPage.h"

#include "base/GHandles.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using qmtest::read_file;
using qmtest::TempDir;
using qmtest::write_file;

namespace {

// A newline at the end adds no empty last line, so "1\n2\n" gives two lines and an empty text
// gives none; runs() relies on this to count one run per line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Whether any process of group `group` still runs (a zombie has ended).
bool group_runs(int group) {
    // Linux keeps a folder in /proc for each process, named by its number; entries with any other
    // character in their name are passed over.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = read_file(entry.path().string() + "/stat");
        // The second field of stat is the program's name in parentheses and may itself hold spaces
        // or a ')'. Reading on from the last ')' keeps the fields in step: after "12 (a) b) S 1
        // 12" come state S, parent 1 and group 12.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0, processGroup = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &processGroup) ==
                3 &&
            processGroup == group && state != 'Z')
            return true;
    }
    return false;
}

// Each test gets its own folder, so the converter's logs start out absent. Except where a test
// sets the options itself, make_converter() has to come before a conversion, as it fills in the
// program and the cache folder.
class DocumentConversion : public ::testing::Test {
protected:
    // A converter that logs its arguments and its process, then does as `mode` says: "ok" writes
    // a PDF where it is told, "hang" waits on a child of its own, "nothing" writes nothing.
    void make_converter(const std::string& mode) {
        // The path is pasted between single quotes in the script, so it must not contain one.
        const std::string log = dir.path();
        // The process number is appended while the arguments are overwritten, so "pids" covers the
        // runs so far and "args" only the last. "outdir-mode" is opened after both are written, so
        // once it exists they can be read. The sleep stays in the shell's own group, so ending the
        // shell alone would leave it running. The shell's printf turns "%%" into one "%", which
        // makes the PDF 14 bytes long.
        write_file(program,
                   "#!/bin/sh\n"
                   "echo $$ >> '" +
                       log +
                       "/pids'\n"
                       "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                       log +
                       "/args'\n"
                       "out=; prev=\n"
                       "for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=$a; prev=$a; done\n"
                       "stat -c %a \"$out\" > '" +
                       log +
                       "/outdir-mode'\n"
                       "case " +
                       mode +
                       " in\n"
                       "ok) printf '%%PDF-1.4 made\\n' > \"$out/made.pdf\";;\n"
                       "hang) sleep 1000 & wait;;\n"
                       "esac\n");
        // The script is started as a program in its own right, which needs the execute bit.
        g_chmod(program.c_str(), 0755);
        options.program = program;
        options.cache_dir = dir / "cache";
    }
    int runs() const { return static_cast<int>(lines_of(read_file(dir / "pids")).size()); }
    // The script logs its own process number, which is also the group's number only if it was
    // started as leader of a new group. At least one run must have been logged, as back() needs a
    // line.
    int last_group() const { return std::stoi(lines_of(read_file(dir / "pids")).back()); }

    // Declared before `program`, whose initial value is built from it; members are initialised in
    // the order of declaration.
    TempDir dir;
    std::string program = dir / "fake-soffice";
    qm::ConversionOptions options;
};

TEST_F(DocumentConversion, ConvertsOnceForEachStateOfTheFile) {
    make_converter("ok");
    const std::string doc = dir / "報告.docx";
    write_file(doc, "first");
    auto first = qm::convert_document(doc, options, nullptr);
    EXPECT_EQ(first.outcome, qm::ConversionOutcome::converted);
    EXPECT_EQ(read_file(first.pdf_path), "%PDF-1.4 made\n");
    EXPECT_EQ(qm::cached_document_pdf(doc, options), first.pdf_path);

    auto second = qm::convert_document(doc, options, nullptr);
    EXPECT_EQ(second.outcome, qm::ConversionOutcome::cached);
    EXPECT_EQ(second.pdf_path, first.pdf_path);
    // The outcome alone could claim the cache while the work was done again; the converter's own
    // log shows that it was not started.
    EXPECT_EQ(runs(), 1);

    // The file changed: its PDF is made anew.
    write_file(doc, "second, longer");
    // The new text differs in length too, 14 bytes against 5, so the two states can be told apart
    // even if both writes get the same modification time. Asking the cache starts no conversion,
    // which is why runs() is 2 and not 3 below.
    EXPECT_EQ(qm::cached_document_pdf(doc, options), "");
    EXPECT_EQ(qm::convert_document(doc, options, nullptr).outcome,
              qm::ConversionOutcome::converted);
    EXPECT_EQ(runs(), 2);
    // Nothing is left of the work but the PDFs and the profile.
    for (const auto& entry : std::filesystem::directory_iterator(options.cache_dir))
        EXPECT_FALSE(entry.path().filename().string().starts_with("convert-")) << entry.path();
}

TEST_F(DocumentConversion, RunsTheConverterWithAPrivateProfileAndTheFileAsAnAbsolutePath) {
    make_converter("ok");
    // A name that reads like an option, given as a relative path.
    std::filesystem::create_directory(dir / "sub");
    // The name starts just like the profile option that the converter gets as its first argument,
    // so passing it on unchanged could have it taken for a setting.
    write_file(dir / "sub/-env:x.odt", "text");
    // The working folder belongs to the whole process. It is put back before the first ASSERT,
    // which would leave the test early and let later tests run in a folder that is gone.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir / "sub");
    auto result = qm::convert_document("-env:x.odt", options, nullptr);
    std::filesystem::current_path(cwd);
    ASSERT_EQ(result.outcome, qm::ConversionOutcome::converted);

    const auto args = lines_of(read_file(dir / "args"));
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args.back(), dir / "sub/-env:x.odt");
    EXPECT_EQ(args[0], "-env:UserInstallation=file://" + options.cache_dir + "/profile-0");
    auto outdir = std::find(args.begin(), args.end(), "--outdir");
    ASSERT_NE(outdir, args.end());
    // The iterator points at the flag, so [1] is its value, the next argument.
    EXPECT_TRUE(outdir[1].starts_with(options.cache_dir + "/convert-")) << outdir[1];
    // The script notes the mode while it runs, because the working folder is removed once the
    // conversion ends.
    EXPECT_EQ(read_file(dir / "outdir-mode"), "700\n");
    for (const char* flag : {"--headless", "--norestore", "--convert-to"})
        EXPECT_NE(std::find(args.begin(), args.end(), flag), args.end()) << flag;
    // The setting has to be in the profile that the first argument names, or the converter would
    // not read it.
    const std::string settings =
        read_file(options.cache_dir + "/profile-0/user/registrymodifications.xcu");
    EXPECT_NE(settings.find("DisableMacrosExecution"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(stat(options.cache_dir.c_str(), &status), 0);
    // The mask drops the bits for the file type and leaves the permissions: all for the owner,
    // none for others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(DocumentConversion, EndsTheConvertersWholeGroupWhenTimeRunsOutOrThePersonMovesOn) {
    make_converter("hang");
    const std::string doc = dir / "big.xlsx";
    write_file(doc, "cells");
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "moved on" : "time ran out");
        // No log exists before the first round; by the second it holds the first round's run, so
        // the count has to be compared with the one from before.
        const int before = std::filesystem::exists(dir / "pids") ? runs() : 0;
        qm::ConversionOptions these = options;
        // Each round leaves one way to end: ten minutes is far beyond the 20 seconds waited for
        // below, so only the cancelling can stop that run, while 300 ms pass with nobody
        // cancelling.
        these.timeout = cancelled ? std::chrono::minutes(10) : std::chrono::milliseconds(300);
        qm::GObjectRef<GCancellable> cancel =
            qm::GObjectRef<GCancellable>::adopt(g_cancellable_new());
        qm::ConversionResult result;
        // The conversion blocks its caller until it ends, so it runs on a thread of its own while
        // this one cancels it. `result` is written there and may be read only after the join.
        std::thread worker([&] { result = qm::convert_document(doc, these, cancel.get()); });
        if (cancelled) {
            // Cancelling before the converter has started would test only an early return, not the
            // end of a running group.
            ASSERT_TRUE(qmtest::run_until(
                [&] { return std::filesystem::exists(dir / "outdir-mode") && runs() > before; },
                std::chrono::seconds(20)));
            g_cancellable_cancel(cancel.get());
        }
        worker.join();
        EXPECT_EQ(result.outcome,
                  cancelled ? qm::ConversionOutcome::cancelled : qm::ConversionOutcome::timed_out);
        EXPECT_EQ(result.pdf_path, "");
        // Killed at once; the kernel takes its moment to end the converter's last child.
        EXPECT_TRUE(
            qmtest::run_until([&] { return !group_runs(last_group()); }, std::chrono::seconds(20)));
        EXPECT_EQ(qm::cached_document_pdf(doc, options), "");
        // Otherwise the second round would find the first one's file and not wait for its own
        // converter to get that far. Removing a file that is not there does no harm.
        std::filesystem::remove(dir / "outdir-mode");
    }
}

TEST_F(DocumentConversion, SaysWhenThereIsNoConverterOrItMadeNothing) {
    const std::string doc = dir / "a.doc";
    write_file(doc, "words");
    // Set by hand, as make_converter() has not run yet in this test.
    options.cache_dir = dir / "cache";
    options.program = dir / "no-such-soffice";
    EXPECT_EQ(qm::office_program(options), "");
    EXPECT_EQ(qm::convert_document(doc, options, nullptr).outcome,
              qm::ConversionOutcome::not_installed);
    // "nothing" matches no branch of the script's case, so the script ends with status 0. The
    // failure has to be seen from the missing PDF, not from the exit status.
    make_converter("nothing");
    EXPECT_EQ(qm::convert_document(doc, options, nullptr).outcome, qm::ConversionOutcome::failed);
    EXPECT_EQ(qm::convert_document(dir / "missing.doc", options, nullptr).outcome,
              qm::ConversionOutcome::failed);
}

TEST_F(DocumentConversion, KeepsTheCacheWithinItsBoundDroppingTheLeastRecentlyShown) {
    make_converter("ok");
    // Two take 28 bytes and three take 42, so the third conversion has to drop one.
    options.cache_bytes = 40;  // two of the stand-in's PDFs of 14 bytes, not three
    std::vector<std::string> pdfs;
    for (const char* name : {"1.docx", "2.docx", "3.docx"}) {
        write_file(dir / name, name);
        pdfs.push_back(qm::convert_document(dir / name, options, nullptr).pdf_path);
        // Each older by a minute than the next, as if shown then.
        for (std::size_t i = 0; i < pdfs.size(); ++i) {
            // A PDF that has been dropped has no time to set, and last_write_time() would throw.
            // After the third conversion this passes over the first.
            if (!std::filesystem::exists(pdfs[i])) continue;
            // With two PDFs the ages are 2 and 1 minutes, with three 3, 2 and 1. Conversions this
            // quick could leave times too close to order, so the times are set outright.
            const auto age = std::chrono::minutes(static_cast<int>(pdfs.size() - i));
            std::filesystem::last_write_time(pdfs[i],
                                             std::filesystem::file_time_type::clock::now() - age);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(pdfs[0]));
    EXPECT_TRUE(std::filesystem::exists(pdfs[1]));
    EXPECT_TRUE(std::filesystem::exists(pdfs[2]));
}

TEST(OfficeDocument, IsKnownByItsName) {
    // The ending counts in either case, as "A.DOC" shows.
    for (const char* name : {"/d/a.docx", "/d/A.DOC", "/d/b.odt", "/d/c.ods", "/d/d.odp",
                             "/d/e.xlsx", "/d/f.xls", "/d/g.pptx"})
        EXPECT_TRUE(qm::is_office_document(name)) << name;
    // Only an ending of the last part of the path counts: ".docx" is a hidden file without one,
    // "docx" has no dot, and in the last path the ending belongs to the folder.
    for (const char* name : {"/d/a.pdf", "/d/.docx", "/d/docx", "/d.docx/a.txt"})
        EXPECT_FALSE(qm::is_office_document(name)) << name;
}

}  // namespace

namespace {

TEST(DocumentPage, NamesTheFileAndSaysWhatHappenedInJapanese) {
    // The angle brackets would be read as a tag if a page took the name in unescaped.
    const std::string file = "/d/<見積>.docx";
    const struct {
        std::string page;
        std::vector<const char*> said;
    } cases[] = {
        {qm::converting_page(file), {"変換中", "&lt;見積&gt;.docx"}},
        {qm::document_problem_page(file, qm::ConversionOutcome::not_installed),
         {"LibreOffice",
          "sudo apt install libreoffice-writer-nogui libreoffice-calc-nogui "
          "libreoffice-impress-nogui",
          "&lt;見積&gt;.docx"}},
        {qm::document_problem_page(file, qm::ConversionOutcome::timed_out),
         {"30 秒以内に終わらなかった", "&lt;見積&gt;.docx"}},
        {qm::document_problem_page(file, qm::ConversionOutcome::failed),
         {"変換できませんでした", "&lt;見積&gt;.docx"}},
    };
    for (const auto& c : cases) {
        for (const char* text : c.said) EXPECT_NE(c.page.find(text), std::string::npos) << text;
        // Every page must carry the policy that lets it load nothing by default.
        EXPECT_NE(c.page.find("default-src 'none'"), std::string::npos);
        // Finding the escaped name does not rule out a second, raw copy elsewhere in the page, so
        // that is looked for too.
        EXPECT_EQ(c.page.find("<見積>"), std::string::npos);
    }
}

}  // namespace
