// The layout interpreter: compiling a layout text, walking it with repeat counts,
// groups and the restart at the last top-level group, and converting fields in
// both directions. Numbers are rounded to nearest from their exact binary value
// (std::to_chars), ties to even.
#include "records/layout.hpp"

#include "records/run_timing.hpp"
#include "records/stop.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tarnix {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

[[noreturn]] void bad_layout(std::string_view text, const char* why) {
    throw std::invalid_argument("malformed layout " + std::string(text) + ": " + why);
}

} // namespace

// ---------------------------------------------------------------------------
// Compilation

namespace {

using Op = Layout::Op;
using Item = Layout::Item;

// Reads a layout text from left to right into its items: the outer parentheses,
// groups, texts, slashes and descriptors, a repeat count before one descriptor
// becoming an implicit group around it.
class LayoutCompiler {
  public:
    LayoutCompiler(std::string_view text, std::vector<Item>& items, std::string& literals)
        : text_(text), n_(text.size()), items_(items), literals_(literals) {}

    // Compiles the whole text; returns the item where the walk resumes after the
    // final parenthesis: the last top-level group, or the first item.
    int compile() {
        skip();
        if (p_ >= n_ || text_[p_] != '(') bad_layout(text_, "no opening parenthesis");
        ++p_;
        items_.push_back({Op::Open, false, 1});
        open_.push_back(0);
        while (!compile_item()) {}
        skip();
        if (p_ != n_) bad_layout(text_, "text after the closing parenthesis");
        if (expanded_items() > 1e6) bad_layout(text_, "repeats too large");
        return last_top_group_ >= 0 ? last_top_group_ : 1;
    }

  private:
    // The items one pass of the layout walks, every group expanded: nested repeat
    // counts around texts, which take no value, could ask for billions of them.
    double expanded_items() const {
        std::vector<double> times{1.0};
        double n = 0.0;
        for (const Item& it : items_) {
            if (it.op == Op::Open)
                times.push_back(times.back() * it.w);
            else if (it.op == Op::Close || it.op == Op::End)
                times.pop_back();
            else
                n += times.back();
        }
        return n;
    }

    void skip() {
        while (p_ < n_ && (is_blank(text_[p_]) || text_[p_] == ',')) ++p_;
    }

    bool number(int& v) {
        if (p_ >= n_ || text_[p_] < '0' || text_[p_] > '9') return false;
        long x = 0;
        while (p_ < n_ && text_[p_] >= '0' && text_[p_] <= '9') {
            x = x * 10 + (text_[p_] - '0');
            if (x > 100000) bad_layout(text_, "number too large");
            ++p_;
        }
        v = int(x);
        return true;
    }

    // The next item; true once the final parenthesis is read.
    bool compile_item() {
        skip();
        if (p_ >= n_) bad_layout(text_, "no closing parenthesis");
        const char c = text_[p_];
        if (c == ')') {
            ++p_;
            return close_group();
        }
        if (c == '\'' || c == '"') {
            ++p_;
            literal(c);
            return false;
        }
        if (c == '/') {
            ++p_;
            items_.push_back({Op::Slash});
            return false;
        }
        int count = 1;
        const bool has_count = number(count);
        if (p_ >= n_) bad_layout(text_, "descriptor expected");
        if (text_[p_] == '(') {
            ++p_;
            if (open_.size() == 1) last_top_group_ = int(items_.size());
            open_.push_back(int(items_.size()));
            items_.push_back({Op::Open, false, count});
            if (open_.size() > 30) bad_layout(text_, "groups nested too deep");
            return false;
        }
        descriptor(char(text_[p_++] & ~0x20), count, has_count); // upper case for letters
        return false;
    }

    // A closing parenthesis: of a group, or the final one (true).
    bool close_group() {
        const int o = open_.back();
        open_.pop_back();
        if (open_.empty()) {
            Item end{Op::End};
            end.match = o;
            items_.push_back(end);
            return true;
        }
        Item close{Op::Close};
        close.match = o;
        items_[o].match = int(items_.size());
        items_.push_back(close);
        return false;
    }

    // A text in quotes q, a doubled quote standing for one.
    void literal(char q) {
        Item it{Op::Lit};
        it.lit = int(literals_.size());
        for (;;) {
            if (p_ >= n_) bad_layout(text_, "unterminated text");
            if (text_[p_] == q) {
                if (p_ + 1 < n_ && text_[p_ + 1] == q) {
                    literals_.push_back(q);
                    p_ += 2;
                    continue;
                }
                ++p_;
                break;
            }
            literals_.push_back(text_[p_++]);
        }
        it.len = int(literals_.size()) - it.lit;
        items_.push_back(it);
    }

    // Descriptor letter c (upper case) after its repeat count.
    void descriptor(char c, int count, bool has_count) {
        if (c == 'X') {
            if (count > 1000) bad_layout(text_, "too many blanks");
            items_.push_back({Op::X, false, has_count ? count : 1});
            return;
        }
        if (c == 'P') {
            if (count > 40) bad_layout(text_, "scale factor too large");
            items_.push_back({Op::P, false, has_count ? count : 0});
            return;
        }
        Item field{field_op(c)};
        if (!number(field.w)) {
            if (field.op != Op::A) bad_layout(text_, "field width expected");
            field.w = 0; // A without width: the length of the variable
        }
        if (p_ < n_ && text_[p_] == '.') {
            ++p_;
            if (!number(field.d)) bad_layout(text_, "decimals expected");
        } else if (field.op == Op::F || field.op == Op::E) {
            bad_layout(text_, "decimals expected");
        }
        if (field.w > 255 || field.d > 40) bad_layout(text_, "field too wide");
        if (has_count && count != 1) {
            const int o = int(items_.size());
            items_.push_back({Op::Open, true, count});
            items_.push_back(field);
            Item close{Op::Close, true};
            close.match = o;
            items_[o].match = int(items_.size());
            items_.push_back(close);
        } else {
            items_.push_back(field);
        }
    }

    Op field_op(char c) const {
        switch (c) {
        case 'I':
            return Op::I;
        case 'F':
            return Op::F;
        case 'E':
        case 'D':
            return Op::E;
        case 'G':
            return Op::G;
        case 'A':
            return Op::A;
        default:
            bad_layout(text_, "unknown descriptor");
        }
    }

    std::string_view text_;
    std::size_t p_ = 0;
    std::size_t n_;
    std::vector<Item>& items_;
    std::string& literals_;
    std::vector<int> open_;   // the Open items of the groups not yet closed
    int last_top_group_ = -1; // the last group directly inside the outer parentheses
};

} // namespace

Layout::Layout(std::string_view text) : text_(text) {
    restart_ = LayoutCompiler(text, items_, literals_).compile();
}

// ---------------------------------------------------------------------------
// Walking

namespace {

// Steps through the items of a layout, expanding groups; returns every item that
// is not a group parenthesis, and End at the final parenthesis.
class Walker {
  public:
    explicit Walker(const Layout& l) : items_(l.items()), restart_(l.restart()) {}
    const Layout::Item& next() {
        for (;;) {
            const Layout::Item& it = items_[pc_];
            if (it.op == Layout::Op::Open) {
                if (it.w <= 0) {
                    pc_ = it.match + 1;
                    continue;
                }
                open_[sp_] = pc_;
                left_[sp_] = it.w;
                ++sp_;
                ++pc_;
                continue;
            }
            if (it.op == Layout::Op::Close) {
                if (--left_[sp_ - 1] > 0) {
                    pc_ = open_[sp_ - 1] + 1;
                } else {
                    --sp_;
                    ++pc_;
                }
                continue;
            }
            if (it.op != Layout::Op::End) ++pc_;
            return it;
        }
    }
    // After the final parenthesis: resume at the last top-level group.
    void restart() {
        sp_ = 0;
        pc_ = restart_;
    }

  private:
    const std::vector<Layout::Item>& items_;
    int restart_;
    int pc_ = 1;
    int sp_ = 0;
    int open_[32];
    int left_[32];
};

// ---------------------------------------------------------------------------
// Output conversions, each writing exactly w characters at dst.

void stars(char* dst, int w) {
    std::memset(dst, '*', std::size_t(w));
}

// Right-justifies s (length len) in w columns; asterisks when it does not fit.
void right(char* dst, int w, const char* s, int len) {
    if (len > w) {
        stars(dst, w);
        return;
    }
    std::memset(dst, ' ', std::size_t(w - len));
    std::memcpy(dst + (w - len), s, std::size_t(len));
}

bool not_finite(char* dst, int w, double v) {
    if (std::isfinite(v)) return false;
    const char* s = std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
    right(dst, w, s, int(std::strlen(s)));
    return true;
}

void put_int(char* dst, int w, long v) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    right(dst, w, tmp, int(r.ptr - tmp));
}

void put_f(char* dst, int w, int d, double v) {
    if (not_finite(dst, w, v)) return;
    char tmp[360];
    char* q = tmp + 1;
    auto r = std::to_chars(q, tmp + sizeof tmp - 2, std::fabs(v), std::chars_format::fixed, d);
    if (r.ec != std::errc()) {
        stars(dst, w);
        return;
    }
    char* e = r.ptr;
    if (d == 0) *e++ = '.'; // Fw.0 writes its decimal point
    char* s = q;
    int len = int(e - s);
    bool neg = v < 0; // -0.0 is written without a sign
    if (neg) ++len;
    // the zero before the decimal point is dropped when the width does not allow it
    if (len > w && s[0] == '0' && s[1] == '.') {
        ++s;
        --len;
    }
    if (neg) *--s = '-';
    right(dst, w, s, len);
}

// Decimal digits (count digits) and exponent x of |v| = d1.d2d3... * 10^x, rounded.
void sci_digits(double av, int count, char* digits, int& x) {
    char tmp[64];
    if (av == 0) {
        std::memset(digits, '0', std::size_t(count));
        x = 0;
        return;
    }
    auto r = std::to_chars(tmp, tmp + sizeof tmp, av, std::chars_format::scientific, count - 1);
    const char* p = tmp;
    int k = 0;
    digits[k++] = *p++;
    if (*p == '.') ++p;
    while (*p != 'e') digits[k++] = *p++;
    ++p;
    std::from_chars(p[0] == '+' ? p + 1 : p, r.ptr, x);
}

void put_e(char* dst, int w, int d, int scale, double v) {
    if (not_finite(dst, w, v)) return;
    char digits[64];
    int sig = scale > 0 ? d + 1 : d + scale; // significant digits written
    if (sig < 1 || sig > 41 || d > 40 || scale > d + 1) {
        stars(dst, w);
        return;
    }
    int x;
    sci_digits(std::fabs(v), sig, digits, x);
    int e = (v == 0) ? 0 : x + 1 - scale; // exponent of the written mantissa
    char tmp[128];
    char* p = tmp + 1;
    char* s = p;
    if (scale > 0) {
        std::memcpy(p, digits, std::size_t(scale));
        p += scale;
        *p++ = '.';
        std::memcpy(p, digits + scale, std::size_t(d - scale + 1));
        p += d - scale + 1;
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int k = 0; k < -scale; ++k) *p++ = '0';
        std::memcpy(p, digits, std::size_t(sig));
        p += sig;
    }
    int ae = e < 0 ? -e : e;
    if (ae > 999) {
        stars(dst, w);
        return;
    }
    if (ae <= 99) {
        *p++ = 'E';
        *p++ = e < 0 ? '-' : '+';
        *p++ = char('0' + ae / 10);
        *p++ = char('0' + ae % 10);
    } else {
        *p++ = e < 0 ? '-' : '+';
        *p++ = char('0' + ae / 100);
        *p++ = char('0' + ae / 10 % 10);
        *p++ = char('0' + ae % 10);
    }
    bool neg = v < 0;
    int len = int(p - s) + (neg ? 1 : 0);
    if (len > w && scale <= 0) { // the optional leading zero goes first
        ++s;
        --len;
    }
    if (neg) *--s = '-';
    right(dst, w, s, len);
}

void put_g(char* dst, int w, int d, int scale, double v) {
    if (not_finite(dst, w, v)) return;
    int fw = w - 4;
    if (v == 0) {
        if (fw < 1) {
            put_e(dst, w, d, scale, v);
            return;
        }
        put_f(dst, fw, d > 0 ? d - 1 : 0, v);
        std::memset(dst + fw, ' ', 4);
        return;
    }
    if (d > 0 && fw >= 1) {
        char digits[64];
        int x;
        sci_digits(std::fabs(v), d, digits, x);
        int n = x + 1; // digits before the decimal point after rounding
        if (n >= 0 && n <= d) {
            put_f(dst, fw, d - n, v);
            std::memset(dst + fw, ' ', 4);
            return;
        }
    }
    put_e(dst, w, d, scale, v);
}

void put_a(char* dst, int w, std::string_view s) {
    int len = int(s.size());
    if (len >= w) {
        std::memcpy(dst, s.data(), std::size_t(w));
    } else {
        std::memset(dst, ' ', std::size_t(w - len));
        std::memcpy(dst + (w - len), s.data(), std::size_t(len));
    }
}

// One output line under construction.
struct LineBuf {
    static constexpr int cap = 8192;
    char b[cap];
    int n = 0;
    char* room(int w) {
        if (w < 0) w = 0;
        if (n + w > cap) throw std::logic_error("output line too long");
        char* p = b + n;
        n += w;
        return p;
    }
};

// Position in the variable list.
template <class V> struct VarCursor {
    const V* cur;
    const V* end;
    int k = 0;
    VarCursor(const V* b, const V* e) : cur(b), end(e) { skip_empty(); }
    void skip_empty() {
        while (cur != end && cur->count() <= 0) ++cur;
    }
    bool more() const { return cur != end; }
    void advance() {
        if (++k >= cur->count()) {
            k = 0;
            ++cur;
            skip_empty();
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Writing

namespace {

// Formats the variables under the layout, handing every finished line (without
// its end) to emit(text, length).
template <class Emit>
void format_fixed(const Layout& layout, const Out* first, const Out* last, Emit&& emit) {
    LineBuf line;
    VarCursor<Out> v(first, last);
    Walker walk(layout);
    int scale = 0;
    bool converted = false; // a variable was converted since the last restart
    for (;;) {
        const Layout::Item& it = walk.next();
        switch (it.op) {
        case Layout::Op::I:
        case Layout::Op::F:
        case Layout::Op::E:
        case Layout::Op::G:
        case Layout::Op::A: {
            if (!v.more()) goto done;
            const Out& o = *v.cur;
            int w = it.w;
            if (it.op == Layout::Op::A) {
                if (o.kind() != Out::Kind::Text) throw std::logic_error("A field needs text");
                std::string_view s = o.text_at(v.k);
                if (w == 0) w = int(s.size());
                put_a(line.room(w), w, s);
            } else if (o.kind() == Out::Kind::Int) {
                if (it.op != Layout::Op::I && it.op != Layout::Op::G)
                    throw std::logic_error("integer written with a real field: " + layout.text());
                put_int(line.room(w), w, o.int_at(v.k));
            } else if (o.kind() == Out::Kind::Real) {
                double x = o.real_at(v.k);
                char* dst = line.room(w);
                switch (it.op) {
                case Layout::Op::F:
                    put_f(dst, w, it.d, x);
                    break;
                case Layout::Op::E:
                    put_e(dst, w, it.d, scale, x);
                    break;
                case Layout::Op::G:
                    put_g(dst, w, it.d, scale, x);
                    break;
                default:
                    throw std::logic_error("real written with an I field: " + layout.text());
                }
            } else {
                throw std::logic_error("text written with a numeric field: " + layout.text());
            }
            v.advance();
            converted = true;
            break;
        }
        case Layout::Op::X:
            std::memset(line.room(it.w), ' ', std::size_t(it.w));
            break;
        case Layout::Op::Lit: {
            std::string_view s = layout.literal(it);
            std::memcpy(line.room(int(s.size())), s.data(), s.size());
            break;
        }
        case Layout::Op::P:
            scale = it.w;
            break;
        case Layout::Op::Slash:
            emit(line.b, std::size_t(line.n));
            line.n = 0;
            break;
        case Layout::Op::End:
            if (!v.more()) goto done;
            if (!converted) throw std::logic_error("layout without data field: " + layout.text());
            emit(line.b, std::size_t(line.n));
            line.n = 0;
            walk.restart();
            converted = false;
            break;
        default:
            break;
        }
    }
done:
    emit(line.b, std::size_t(line.n));
}

// A record that does not fit the room given to it.
struct SlotOverflow {};

// Formats one record of the reals at p into slot, each line ended by '\n'; returns
// its length, or 0 when it needs more than room characters or cannot be formatted.
std::size_t format_into(char* slot, std::size_t room, const Layout& layout, const double* p,
                        int n) noexcept {
    std::size_t used = 0;
    try {
        const Out row = Out::reals(p, n);
        format_fixed(layout, &row, &row + 1, [slot, room, &used](const char* text, std::size_t k) {
            if (used + k + 1 > room) throw SlotOverflow{};
            std::memcpy(slot + used, text, k);
            used += k;
            slot[used++] = '\n';
        });
    } catch (...) {
        return 0;
    }
    return used;
}

} // namespace

void write_fixed(TextOut& f, const Layout& layout, std::initializer_list<Out> vars) {
    if (!f.is_open()) return; // nothing to format for (the deck's dry pass)
    timing::Scope output(timing::Phase::Output);
    format_fixed(layout, vars.begin(), vars.end(),
                 [&f](const char* text, std::size_t n) { f.put_line(text, n); });
}

void write_real_rows(TextOut& f, const Layout& layout, int rows, int n, int threads, RowOf row_of,
                     const void* ctx) {
    if (!f.is_open()) return;
    timing::Scope output(timing::Phase::Output);
    // Records of n reals each format to the same number of characters: the first
    // tells how many of them a block of the scratch holds. The blocks are formatted
    // on the threads and handed to the file whole, in order.
    static char scratch[1 << 20];
    const std::size_t size = threads > 1 && rows > 1
                                 ? format_into(scratch, sizeof scratch, layout, row_of(ctx, 0), n)
                                 : 0;
    const int block = size > 0 ? int(sizeof scratch / size) : 0;
    int r0 = 0;
    for (; block > 0 && r0 < rows; r0 += block) {
        const int r1 = rows - r0 < block ? rows : r0 + block;
        bool whole = true;
#pragma omp parallel for schedule(static) num_threads(threads) reduction(&& : whole)
        for (int r = r0; r < r1; ++r)
            whole = whole && format_into(scratch + std::size_t(r - r0) * size, size, layout,
                                         row_of(ctx, r), n) == size;
        if (!whole) break; // (not seen) the block goes out record by record
        f.put_lines(scratch, std::size_t(r1 - r0) * size);
    }
    for (; r0 < rows; ++r0) write_fixed(f, layout, {Out::reals(row_of(ctx, r0), n)});
}

void write_free(TextOut& f, std::initializer_list<Out> items) {
    if (!f.is_open()) return;
    timing::Scope output(timing::Phase::Output);
    LineBuf line;
    *line.room(1) = ' ';
    for (const Out& o : items) {
        for (int k = 0; k < o.count(); ++k) {
            switch (o.kind()) {
            case Out::Kind::Text: {
                std::string_view s = o.text_at(k);
                std::memcpy(line.room(int(s.size())), s.data(), s.size());
                break;
            }
            case Out::Kind::Int:
                put_int(line.room(12), 12, o.int_at(k));
                break;
            case Out::Kind::Real:
                put_g(line.room(15), 15, 7, 1, o.real_at(k));
                break;
            }
        }
    }
    f.put_line(line.b, std::size_t(line.n));
}

std::string format_lines(const Layout& layout, std::initializer_list<Out> vars) {
    std::string s;
    TextOut t;
    t.capture(&s, "(memory)");
    write_fixed(t, layout, vars);
    t.flush();
    return s;
}

void format_int(std::string& out, int w, int v) {
    char b[256];
    put_int(b, w, v);
    out.append(b, std::size_t(w));
}
void format_f(std::string& out, int w, int d, double v) {
    char b[256];
    put_f(b, w, d, v);
    out.append(b, std::size_t(w));
}
void format_e(std::string& out, int w, int d, int scale, double v) {
    char b[256];
    put_e(b, w, d, scale, v);
    out.append(b, std::size_t(w));
}
void format_g(std::string& out, int w, int d, int scale, double v) {
    char b[256];
    put_g(b, w, d, scale, v);
    out.append(b, std::size_t(w));
}

// ---------------------------------------------------------------------------
// Reading

namespace {

std::string quoted(std::string_view s) {
    std::string q(1, '"');
    q += s;
    q += '"';
    return q;
}

// How a record is read, for diagnostics: its layout, or free form.
std::string how(const Layout* layout) {
    return layout ? " (layout " + layout->text() + ")" : std::string(" (free-form record)");
}

[[noreturn]] void conversion_error(const TextIn& f, const char* record, const Layout* layout,
                                   const char* item, int item_no, std::string_view field,
                                   const char* why) {
    throw Stop(Status::Input, f.name() + ", line " + std::to_string(f.line_number()) +
                                  ": input conversion error in the " + record + how(layout) + ", " +
                                  item + " " + std::to_string(item_no) + ": " + quoted(field) +
                                  " " + why);
}

// A line of a fixed-column record, just read: a tab in it takes one column, like
// a blank, which is rarely what the writer of the deck meant (an editor shows it
// as several columns). The first one is named.
void warn_tab(const TextIn& f, const char* record, std::string_view line) {
    const std::size_t t = line.find('\t');
    if (t == std::string_view::npos) return;
    f.warn(f.name() + ", line " + std::to_string(f.line_number()) + ", column " +
           std::to_string(t + 1) + " (" + record +
           "): tab in a fixed-column record: a tab counts as one column");
}

[[noreturn]] void eof_error(const TextIn& f, const char* record, const Layout* layout) {
    throw Stop(Status::Input, f.name() + ", after line " + std::to_string(f.line_number()) +
                                  ": end-of-file during read of the " + record + how(layout));
}

// Digits and signs of a numeric field with its blanks removed.
struct Squeezed {
    char s[128];
    int n = 0;
    bool too_long = false;
};

Squeezed squeeze(std::string_view field) {
    Squeezed q;
    for (char c : field) {
        if (is_blank(c)) continue;
        if (q.n >= int(sizeof q.s) - 1) {
            q.too_long = true;
            break;
        }
        q.s[q.n++] = c;
    }
    q.s[q.n] = 0;
    return q;
}

// A real field with an exponent but no decimal point still has the decimals
// its layout implies: "4E-3" in a G10.2 field is 4E-5. Say so with the value read.
void warn_implied_decimals(const TextIn& f, const char* record, const Layout& layout, int field_no,
                           std::string_view field, const Squeezed& q, int d, double v) {
    if (d <= 0 || std::memchr(q.s, '.', std::size_t(q.n))) return;
    bool exponent = false;
    for (int k = 0; k < q.n; ++k) {
        const char c = q.s[k];
        if (c == 'E' || c == 'D' || c == 'e' || c == 'd' || (k > 0 && (c == '+' || c == '-')))
            exponent = true;
    }
    if (!exponent) return;
    char value[40];
    std::snprintf(value, sizeof value, "%.6g", v);
    f.warn(f.name() + ", line " + std::to_string(f.line_number()) + ", " + record + how(&layout) +
           ", field " + std::to_string(field_no) + ": " + quoted(field) +
           " has an exponent but no decimal point, so the layout's " + std::to_string(d) +
           " implied decimals apply: it reads as " + value);
}

// Integer text: optional sign and digits. Returns an error text or nullptr.
const char* parse_int(const char* s, int n, int& out) {
    if (n == 0) {
        out = 0;
        return nullptr;
    }
    int p = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        ++p;
    }
    if (p == n) return "(a sign without digits)";
    long long x = 0;
    for (; p < n; ++p) {
        if (s[p] < '0' || s[p] > '9') return "(not an integer)";
        x = x * 10 + (s[p] - '0');
        if (x > 2147483648LL) return "(integer out of range)";
    }
    if (neg) x = -x;
    if (x > 2147483647LL) return "(integer out of range)";
    out = int(x);
    return nullptr;
}

// Real text: optional sign, digits with an optional point, optional exponent
// (E, D, e or d and a signed integer, or a sign and an integer). Without a point
// the digits are divided by 10**d. Returns an error text or nullptr.
const char* parse_real(const char* s, int n, int d, double& out) {
    if (n == 0) {
        out = 0;
        return nullptr;
    }
    char buf[200];
    int b = 0;
    int p = 0;
    if (s[p] == '+' || s[p] == '-') {
        if (s[p] == '-') buf[b++] = '-';
        ++p;
    }
    int mant_digits = 0;
    bool point = false;
    for (; p < n; ++p) {
        char c = s[p];
        if (c >= '0' && c <= '9') {
            buf[b++] = c;
            ++mant_digits;
        } else if (c == '.' && !point) {
            point = true;
            buf[b++] = '.';
        } else {
            break;
        }
    }
    if (mant_digits == 0) return "(no digits)";
    long exp = 0;
    if (p < n) {
        char c = s[p];
        if (c == 'E' || c == 'D' || c == 'e' || c == 'd') {
            ++p;
        } else if (c != '+' && c != '-') {
            return "(not a number)";
        }
        bool eneg = false;
        if (p < n && (s[p] == '+' || s[p] == '-')) {
            eneg = s[p] == '-';
            ++p;
        }
        if (p == n) return "(exponent without digits)";
        for (; p < n; ++p) {
            if (s[p] < '0' || s[p] > '9') return "(not a number)";
            if (exp < 100000) exp = exp * 10 + (s[p] - '0');
        }
        if (eneg) exp = -exp;
    }
    if (!point) exp -= d;
    buf[b++] = 'e';
    auto r = std::to_chars(buf + b, buf + sizeof buf, exp);
    double v = 0;
    auto res = std::from_chars(buf, r.ptr, v);
    if (res.ec == std::errc::result_out_of_range) {
        if (exp < 0) {
            v = 0; // underflow reads as zero
        } else {
            return "(number out of range)";
        }
    } else if (res.ec != std::errc() || res.ptr != r.ptr) {
        return "(not a number)";
    }
    out = v;
    return nullptr;
}

} // namespace

static void read_fixed_values(TextIn& f, const Layout& layout, const char* record,
                              std::initializer_list<In> vars) {
    std::string_view line;
    if (!f.next_line(line)) eof_error(f, record, &layout);
    warn_tab(f, record, line);
    VarCursor<In> v(vars.begin(), vars.end());
    if (!v.more()) return;
    Walker walk(layout);
    std::size_t col = 0;
    bool converted = false;
    int field_no = 0;
    for (;;) {
        const Layout::Item& it = walk.next();
        switch (it.op) {
        case Layout::Op::I:
        case Layout::Op::F:
        case Layout::Op::E:
        case Layout::Op::G:
        case Layout::Op::A: {
            const In& o = *v.cur;
            int w = it.w;
            if (it.op == Layout::Op::A && w == 0) w = o.text_len();
            std::string_view field;
            if (col < line.size()) field = line.substr(col, std::size_t(w));
            col += std::size_t(w);
            ++field_no;
            if (o.kind() == In::Kind::Text) {
                char* dst = o.text_at(v.k);
                int len = o.text_len();
                // the w characters, blank-padded; the rightmost len when w > len
                char padded[512];
                int pw = w > 512 ? 512 : w;
                std::memset(padded, ' ', std::size_t(pw));
                if (!field.empty())
                    std::memcpy(padded, field.data(),
                                std::min<std::size_t>(field.size(), std::size_t(pw)));
                if (pw >= len) {
                    std::memcpy(dst, padded + (pw - len), std::size_t(len));
                } else {
                    std::memcpy(dst, padded, std::size_t(pw));
                    std::memset(dst + pw, ' ', std::size_t(len - pw));
                }
            } else {
                Squeezed q = squeeze(field);
                if (q.too_long)
                    conversion_error(f, record, &layout, "field", field_no, field,
                                     "(field too long)");
                const char* err;
                if (o.kind() == In::Kind::Int) {
                    if (it.op != Layout::Op::I && it.op != Layout::Op::G)
                        throw std::logic_error("integer read with a real field: " + layout.text());
                    err = parse_int(q.s, q.n, o.int_at(v.k));
                } else {
                    if (it.op == Layout::Op::I)
                        throw std::logic_error("real read with an I field: " + layout.text());
                    err = parse_real(q.s, q.n, it.d, o.real_at(v.k));
                    if (!err)
                        warn_implied_decimals(f, record, layout, field_no, field, q, it.d,
                                              o.real_at(v.k));
                }
                if (err) conversion_error(f, record, &layout, "field", field_no, field, err);
            }
            v.advance();
            converted = true;
            if (!v.more()) return;
            break;
        }
        case Layout::Op::X:
            col += std::size_t(it.w);
            break;
        case Layout::Op::Lit:
            col += std::size_t(it.len);
            break;
        case Layout::Op::Slash:
            if (!f.next_line(line)) eof_error(f, record, &layout);
            warn_tab(f, record, line);
            col = 0;
            break;
        case Layout::Op::End:
            if (!converted) throw std::logic_error("layout without data field: " + layout.text());
            if (!f.next_line(line)) eof_error(f, record, &layout);
            warn_tab(f, record, line);
            col = 0;
            walk.restart();
            converted = false;
            break;
        default:
            break;
        }
    }
}

// `start` becomes the number of the line holding the record's first character
// that is not blank (it is left as it is when there is none).
static void read_free_values(TextIn& f, const char* record, std::initializer_list<In> vars,
                             int& start) {
    std::string_view line;
    if (!f.next_line(line)) eof_error(f, record, nullptr);
    VarCursor<In> v(vars.begin(), vars.end());
    if (!v.more()) return;
    std::size_t p = 0;
    bool at_start = true;     // nothing seen yet on the record's first line
    bool after_comma = false; // the last separator was a comma
    int value_no = 0;
    for (;;) {
        while (p < line.size() && is_blank(line[p])) ++p;
        if (p < line.size() && start == 0) start = f.line_number();
        if (p >= line.size()) {
            // the end of a line counts as a blank; the record goes on
            if (!f.next_line(line)) eof_error(f, record, nullptr);
            p = 0;
            at_start = false; // a comma first on a later line only separates
            continue;
        }
        char c = line[p];
        if (c == ',') {
            ++p;
            if (at_start || after_comma) {
                ++value_no;
                v.advance(); // a null value leaves its variable unchanged
                if (!v.more()) return;
            }
            at_start = false;
            after_comma = true;
            continue;
        }
        if (c == '/') return; // the rest of the variables keep their values
        std::size_t q = p;
        while (q < line.size() && !is_blank(line[q]) && line[q] != ',' && line[q] != '/') ++q;
        std::string_view tok = line.substr(p, q - p);
        p = q;
        at_start = false;
        after_comma = false;
        ++value_no;
        // r*v repeats v r times; r* alone stands for r null values
        long repeat = 1;
        std::string_view val = tok;
        std::size_t star = tok.find('*');
        if (star != std::string_view::npos) {
            int r = 0;
            if (star == 0 || parse_int(tok.data(), int(star), r) || r <= 0 || tok[0] == '+' ||
                tok[0] == '-')
                conversion_error(f, record, nullptr, "value", value_no, tok, "(bad repeat count)");
            repeat = r;
            val = tok.substr(star + 1);
        }
        for (long k = 0; k < repeat; ++k) {
            if (!val.empty()) {
                const In& o = *v.cur;
                const char* err = nullptr;
                if (val.size() > 120) {
                    err = "(value too long)";
                } else if (o.kind() == In::Kind::Int) {
                    err = parse_int(val.data(), int(val.size()), o.int_at(v.k));
                } else if (o.kind() == In::Kind::Real) {
                    err = parse_real(val.data(), int(val.size()), 0, o.real_at(v.k));
                } else {
                    throw std::logic_error("free-form text variable");
                }
                if (err) conversion_error(f, record, nullptr, "value", value_no, tok, err);
            }
            v.advance();
            if (!v.more()) return;
        }
    }
}

void read_fixed(TextIn& f, const Layout& layout, const char* record,
                std::initializer_list<In> vars) {
    const int first_line = f.line_number() + 1;
    read_fixed_values(f, layout, record, vars);
    if (f.sink()) f.sink()->record(record, first_line, vars);
}

void read_free(TextIn& f, const char* record, std::initializer_list<In> vars) {
    const int next_line = f.line_number() + 1;
    int first_line = 0;
    read_free_values(f, record, vars, first_line);
    if (f.sink()) f.sink()->record(record, first_line ? first_line : next_line, vars);
}

} // namespace tarnix
