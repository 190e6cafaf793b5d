// Record layouts: the notation in which every input record and every listing and
// result line is given, e.g. (' ' 1P 10E10.2) or (2I5 (10G10.2)). A Layout is
// compiled once from its text (layouts are constants next to the code that uses
// them) and then drives read_fixed and write_fixed. Free-form records (values
// separated by blanks or commas) are read by read_free.
#pragma once

#include "records/text_file.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

// One variable (or a strided run of array elements) written by write_fixed.
class Out {
  public:
    enum class Kind : std::uint8_t { Int, Real, Text };
    Out(int v) : kind_(Kind::Int), n_(scalar) { iv_ = v; }
    Out(double v) : kind_(Kind::Real), n_(scalar) { dv_ = v; }
    // A single text value.
    Out(std::string_view s) : kind_(Kind::Text), n_(1), stride_(0), elem_(int(s.size())) {
        cp_ = s.data();
    }
    Out(const char* s) : Out(std::string_view(s)) {}
    // n integers at p, p + stride, ...
    static Out ints(const int* p, int n, int stride = 1) {
        Out o(0);
        o.n_ = n;
        o.stride_ = stride;
        o.ip_ = p;
        return o;
    }
    // n reals at p, p + stride, ...
    static Out reals(const double* p, int n, int stride = 1) {
        Out o(0.0);
        o.n_ = n;
        o.stride_ = stride;
        o.dp_ = p;
        return o;
    }
    // n text elements of elem characters each, stored one after another at p.
    static Out text(const char* p, int n, int elem) {
        Out o{std::string_view{}};
        o.n_ = n;
        o.elem_ = elem;
        o.stride_ = elem;
        o.cp_ = p;
        return o;
    }

    Kind kind() const { return kind_; }
    int count() const { return n_ == scalar ? 1 : n_; }
    int int_at(int k) const { return n_ == scalar ? iv_ : ip_[k * stride_]; }
    double real_at(int k) const { return n_ == scalar ? dv_ : dp_[k * stride_]; }
    std::string_view text_at(int k) const { return std::string_view(cp_ + k * stride_, elem_); }

  private:
    static constexpr int scalar = -1; // n_ of a single value held here
    Kind kind_;
    int n_;
    int stride_ = 1;
    int elem_ = 0;
    union {
        int iv_;
        double dv_;
        const int* ip_;
        const double* dp_;
        const char* cp_;
    };
};

// One variable (or a strided run of array elements) assigned by read_fixed or read_free.
class In {
  public:
    enum class Kind : std::uint8_t { Int, Real, Text };
    In(int& v) : kind_(Kind::Int), ip_(&v) {}
    In(double& v) : kind_(Kind::Real), dp_(&v) {}
    static In ints(int* p, int n, int stride = 1) {
        In o(*p);
        o.n_ = n;
        o.stride_ = stride;
        return o;
    }
    static In reals(double* p, int n, int stride = 1) {
        In o(*p);
        o.n_ = n;
        o.stride_ = stride;
        return o;
    }
    // n text elements of elem characters each, stored one after another at p.
    static In text(char* p, int n, int elem) {
        int dummy = 0;
        In o(dummy);
        o.kind_ = Kind::Text;
        o.cp_ = p;
        o.n_ = n;
        o.elem_ = elem;
        o.stride_ = elem;
        return o;
    }

    Kind kind() const { return kind_; }
    int count() const { return n_; }
    int& int_at(int k) const { return ip_[k * stride_]; }
    double& real_at(int k) const { return dp_[k * stride_]; }
    char* text_at(int k) const { return cp_ + k * stride_; }
    int text_len() const { return elem_; }

  private:
    Kind kind_;
    int n_ = 1;
    int stride_ = 1;
    int elem_ = 0;
    union {
        int* ip_;
        double* dp_;
        char* cp_;
    };
};

class Layout {
  public:
    // Compiles the layout text; throws std::invalid_argument when it is malformed.
    explicit Layout(std::string_view text);
    const std::string& text() const { return text_; }

    enum class Op : std::uint8_t { I, F, E, G, A, X, Lit, P, Slash, Open, Close, End };
    struct Item {
        Op op;
        bool implicit = false; // a group made from a repeat count before one descriptor
        int w = 0;             // field width; X count; P factor; group repeat count
        int d = 0;             // decimals
        int match = 0;         // Open: index of its Close; Close: index of its Open
        int lit = 0, len = 0;  // literal text: offset and length in literals_
    };

    const std::vector<Item>& items() const { return items_; }
    int restart() const { return restart_; }
    std::string_view literal(const Item& it) const {
        return std::string_view(literals_).substr(it.lit, it.len);
    }

  private:
    std::string text_;
    std::string literals_;
    std::vector<Item> items_;
    int restart_ = 1; // item where the walk resumes after the final parenthesis
};

// Receives every record read from a file that has one (TextIn::set_sink), with
// its name, the number of its first line and its variables as read.
class RecordSink {
  public:
    virtual ~RecordSink() = default;
    virtual void record(const char* name, int first_line, std::initializer_list<In> vars) = 0;
};

// Reads one or more lines of f under the layout into the variables, in order.
// `record` names the record in diagnostics ("parameter record").
void read_fixed(TextIn& f, const Layout& layout, const char* record,
                std::initializer_list<In> vars);
// Writes the variables under the layout as one or more lines. Nothing is formatted
// for a file that is not open (it takes no lines), here nor in the writers below.
void write_fixed(TextOut& f, const Layout& layout, std::initializer_list<Out> vars);
// Writes `rows` records under the layout, record r holding the n reals at
// row_of(ctx, r): the same lines as write_fixed(f, layout, {Out::reals(row_of(ctx, r),
// n)}) for r = 0, 1, ..., formatted on up to `threads` threads and written in order.
using RowOf = const double* (*)(const void* ctx, int r);
void write_real_rows(TextOut& f, const Layout& layout, int rows, int n, int threads, RowOf row_of,
                     const void* ctx);
// The same with the rows given by a callable: row_of(r) is the first real of record r.
template <class F>
void write_real_rows(TextOut& f, const Layout& layout, int rows, int n, int threads,
                     const F& row_of) {
    write_real_rows(
        f, layout, rows, n, threads,
        [](const void* c, int r) -> const double* { return (*static_cast<const F*>(c))(r); },
        &row_of);
}
// Reads one free-form record (one or more lines) into the variables.
void read_free(TextIn& f, const char* record, std::initializer_list<In> vars);
// Writes one free-form line: a blank, then text verbatim and integers in 12 columns.
void write_free(TextOut& f, std::initializer_list<Out> items);

// Field conversions, exposed for tests and for code that formats single values.
// Each appends exactly w characters (or the whole text for Lit) to out.
void format_int(std::string& out, int w, int v);
void format_f(std::string& out, int w, int d, double v);
void format_e(std::string& out, int w, int d, int scale, double v);
void format_g(std::string& out, int w, int d, int scale, double v);

// Writes the formatted text of one layout into a string (tests).
std::string format_lines(const Layout& layout, std::initializer_list<Out> vars);

} // namespace tarnix
