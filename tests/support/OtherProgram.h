#pragma once
// Another program run beside the test, as a person's other programs run beside Quillmere: its
// output read while this process's main loop keeps answering it (the clipboard, a drag).

#include "support/MainLoop.h"

#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qmtest {

class OtherProgram {
public:
    explicit OtherProgram(const std::vector<std::string>& argv) {
        std::vector<const char*> args;
        for (const std::string& arg : argv) args.push_back(arg.c_str());
        args.push_back(nullptr);
        GError* error = nullptr;
        process_ = g_subprocess_newv(args.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
        if (!process_) {
            error_ = error->message;
            g_error_free(error);
            return;
        }
        out_ = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
    }
    ~OtherProgram() {
        if (process_) {
            g_subprocess_force_exit(process_);
            g_object_unref(process_);
        }
        if (out_) g_object_unref(out_);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    const std::string& error() const { return error_; }

    // The program's next line of output; none at its end or when none came within `timeout`.
    // A line that comes after its wait ran out is the next call's: the read goes on meanwhile.
    std::optional<std::string> read_line(
        std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        if (!out_) return std::nullopt;
        if (!pending_) {
            pending_ = std::make_shared<Line>();
            g_data_input_stream_read_line_async(
                out_, G_PRIORITY_DEFAULT, nullptr,
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    auto* read = static_cast<std::shared_ptr<Line>*>(data);
                    gchar* text = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source),
                                                                       result, nullptr, nullptr);
                    if (text) (*read)->text = text;
                    g_free(text);
                    (*read)->done = true;
                    delete read;
                },
                new std::shared_ptr<Line>(pending_));
        }
        std::shared_ptr<Line> line = pending_;
        if (!run_until([&] { return line->done; }, timeout)) return std::nullopt;
        pending_.reset();
        return line->text;
    }

    // All that the program printed, once it has ended.
    std::string read_all(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::string all;
        while (std::optional<std::string> line = read_line(timeout)) all += *line + "\n";
        return all;
    }

private:
    struct Line {
        bool done = false;
        std::optional<std::string> text;
    };

    GSubprocess* process_ = nullptr;
    std::shared_ptr<Line> pending_;  // the read under way
    GDataInputStream* out_ = nullptr;
    std::string error_;
};

}  // namespace qmtest
