// Line-oriented text files: the input deck and the result files.
// An input file is read whole when it is opened and handed out line by line with
// its line number, for the diagnostics. A result file collects its lines in a
// fixed buffer and writes them out when the buffer is full, at flush() and when
// it is closed; a failed write stops the run naming the file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tarnix {

class RecordSink;

class TextIn {
  public:
    // Reads the whole file; throws Stop(Status::Input) when it cannot be opened or read.
    void open(const std::string& path, const std::string& display_name);
    // Uses the given text as the file's contents (tests and fuzzing).
    void assign(std::string text, const std::string& display_name);
    // Next line without its terminator (LF, CRLF or CR); false at the end of the file.
    bool next_line(std::string_view& line);
    int line_number() const { return line_; } // number of the line last returned
    bool at_end() const { return pos_ >= data_.size(); }
    const std::string& name() const { return name_; }
    const std::string& text() const { return data_; }
    bool is_open() const { return open_; }
    // Every record read from the file is handed to the sink, when one is set.
    void set_sink(RecordSink* sink) { sink_ = sink; }
    RecordSink* sink() const { return sink_; }

    // A warning about what was read (the run goes on): on standard error as
    // "tarnix: warning: <message>", or collected in *sink after collect_warnings,
    // or dropped after mute_warnings (a deck read a second time).
    void warn(const std::string& message) const;
    void collect_warnings(std::string* sink) { warnings_ = sink; }
    void mute_warnings() { muted_ = true; }

  private:
    RecordSink* sink_ = nullptr;
    std::string data_;
    std::string name_;
    std::size_t pos_ = 0;
    int line_ = 0;
    bool open_ = false;
    std::string* warnings_ = nullptr;
    bool muted_ = false;
};

class TextOut {
  public:
    TextOut() = default;
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;
    ~TextOut();

    // Creates or overwrites the file; throws Stop(Status::Output) naming it on failure.
    void open(const std::string& path, const std::string& display_name);
    // Collects the lines in *sink instead of a file (tests).
    void capture(std::string* sink, const std::string& display_name);
    void put_line(const char* text, std::size_t n);
    void put_line(std::string_view text) { put_line(text.data(), text.size()); }
    // Whole lines, each already ended by '\n': the same as put_line of each one.
    void put_lines(const char* text, std::size_t n);
    void flush();
    // Flushes and closes; errors while closing are reported like write errors.
    void close();
    // Flushes without throwing; used on the way out after another stop.
    void flush_quietly() noexcept;
    bool is_open() const { return file_ != nullptr || sink_ != nullptr; }
    const std::string& name() const { return name_; }

  private:
    void write_out();
    void write_out(const char* text, std::size_t n);
    static constexpr std::size_t capacity = 1 << 16;
    std::FILE* file_ = nullptr;
    std::string* sink_ = nullptr;
    std::string name_;
    std::size_t len_ = 0;
    bool failed_ = false;
    char buf_[capacity];
};

} // namespace tarnix
