/*
 * Splits the input deck, held whole in memory, into numbered lines, and gathers output lines in a
 * buffer that goes to a file or a string. Input passes from open through assign to next_line,
 * which moves a position along the text. Output passes from put_line or put_lines into buf_ and
 * leaves through write_out, where a failed write throws a Stop and sets failed_, so that the later
 * quiet flush does not try again.
 */
#include "records/text_file.hpp"

#include "records/run_timing.hpp"
#include "records/stop.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tarnix {

void TextIn::open(const std::string& path, const std::string& display_name) {
    name_ = display_name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Stop(Status::Input,
                   "cannot open input file \"" + display_name + "\": " + std::strerror(errno));
    }
    std::ostringstream all;
    all << in.rdbuf();
    // An empty file sets the fail bit of all, not of in, so it is accepted as a deck without
    // lines.
    if (in.bad()) {
        throw Stop(Status::Input, "cannot read input file \"" + display_name + "\"");
    }
    assign(all.str(), display_name);
}

void TextIn::assign(std::string text, const std::string& display_name) {
    data_ = std::move(text);
    name_ = display_name;
    // the byte-order mark some editors put before UTF-8 text is no part of the deck
    if (data_.compare(0, 3, "\xEF\xBB\xBF") == 0) data_.erase(0, 3);
    pos_ = 0;
    line_ = 0;
    open_ = true;
}

// The view points into data_, so it holds only until the next open or assign. For "a\r\nb" the
// first call returns "a" and leaves pos_ at 3.
bool TextIn::next_line(std::string_view& line) {
    // A terminator at the very end of the text therefore yields no extra empty line.
    if (pos_ >= data_.size()) return false;
    std::size_t start = pos_;
    std::size_t end = start;
    while (end < data_.size() && data_[end] != '\n' && data_[end] != '\r') ++end;
    line = std::string_view(data_).substr(start, end - start);
    if (end < data_.size()) {
        // CR and LF together count as one terminator; otherwise each CRLF would add an empty line
        // and shift the line numbers.
        if (data_[end] == '\r' && end + 1 < data_.size() && data_[end + 1] == '\n') ++end;
        ++end;
    }
    pos_ = end;
    ++line_;
    return true;
}

void TextIn::warn(const std::string& message) const {
    // Muting wins even when a string collects the warnings.
    if (muted_) return;
    if (warnings_) {
        *warnings_ += message;
        warnings_->push_back('\n');
    } else {
        std::fprintf(stderr, "tarnix: warning: %s\n", message.c_str());
    }
}

TextOut::~TextOut() {
    // The stream has no buffer of its own, so lines still in buf_ would be lost without this. It
    // must not throw, since an exception leaving a destructor ends the program.
    flush_quietly();
    if (file_) std::fclose(file_);
}

void TextOut::open(const std::string& path, const std::string& display_name) {
    name_ = display_name;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        throw Stop(Status::Output,
                   "cannot create result file \"" + display_name + "\": " + std::strerror(errno));
    }
    // whole lines leave the buffer above in one write: a file cut short by a kill
    // or a crash ends with a complete line
    std::setvbuf(file_, nullptr, _IONBF, 0);
    len_ = 0;
    failed_ = false;
}

void TextOut::capture(std::string* sink, const std::string& display_name) {
    sink_ = sink;
    name_ = display_name;
    len_ = 0;
}

void TextOut::put_line(const char* text, std::size_t n) {
    if (!is_open()) return;
    // The extra 1 is the newline. With 65530 bytes held, a line of 5 just fills the 65536, while
    // one of 6 sends the held lines out first.
    if (len_ + n + 1 > capacity) write_out();
    if (n + 1 > capacity) {
        // a line longer than the buffer goes straight out
        if (sink_) {
            sink_->append(text, n);
            sink_->push_back('\n');
        } else {
            std::memcpy(buf_, text, capacity - 1);
            len_ = capacity - 1;
            write_out();
            std::memcpy(buf_, text + capacity - 1, n - (capacity - 1));
            len_ = n - (capacity - 1);
            buf_[len_++] = '\n';
        }
        return;
    }
    // An empty line may come with a null pointer, which memcpy must not be given.
    if (n > 0) std::memcpy(buf_ + len_, text, n);
    len_ += n;
    buf_[len_++] = '\n';
}

void TextOut::put_lines(const char* text, std::size_t n) {
    if (!is_open()) return;
    // The text already carries its newlines, so none is added and an exact fit stays in the
    // buffer.
    if (len_ + n <= capacity) {
        std::memcpy(buf_ + len_, text, n);
        len_ += n;
        return;
    }
    // more than the buffer holds: what it holds goes out first, then the lines
    write_out();
    write_out(text, n);
}

void TextOut::write_out() {
    const std::size_t n = len_;
    // Emptied before the write, so that a write that throws does not leave the same bytes to be
    // sent again.
    len_ = 0;
    write_out(buf_, n);
}

void TextOut::write_out(const char* text, std::size_t n) {
    if (n == 0) return;
    // Restores the previous phase on every way out, the throw included.
    timing::Scope output(timing::Phase::Output);
    if (sink_) {
        sink_->append(text, n);
        return;
    }
    if (!file_) return;
    std::size_t done = std::fwrite(text, 1, n, file_);
    if (done != n || std::ferror(file_)) {
        failed_ = true;
        throw Stop(Status::Output,
                   "cannot write result file \"" + name_ + "\": " + std::strerror(errno));
    }
}

void TextOut::flush() {
    write_out();
    if (file_ && std::fflush(file_) != 0) {
        failed_ = true;
        throw Stop(Status::Output,
                   "cannot write result file \"" + name_ + "\": " + std::strerror(errno));
    }
}

void TextOut::close() {
    flush();
    if (file_) {
        int rc = std::fclose(file_);
        // Cleared before rc is tested, because fclose releases the stream even when it fails and
        // the destructor would otherwise close it twice.
        file_ = nullptr;
        if (rc != 0) {
            throw Stop(Status::Output,
                       "cannot write result file \"" + name_ + "\": " + std::strerror(errno));
        }
    }
    // With both targets gone is_open() is false, and later lines are dropped.
    sink_ = nullptr;
}

void TextOut::flush_quietly() noexcept {
    try {
        if (!failed_) flush();
    } catch (...) {
        failed_ = true;
    }
}

} // namespace tarnix
