// Fixed-capacity arrays with 1-based, first-index-fastest (column-major) access,
// so that code reads like the formulas: HEAD(i,j), CONC(ii,jj,ks).
// The leading dimensions are the capacities, as in the arrays of the model state;
// a whole row j of a grid array, HEAD(1..NX, j), is therefore contiguous.
#pragma once

#include <cassert>
#include <cstddef>

// The bounds checks always pass in a sound run: a fuzzing build need not trace
// their comparisons for coverage, which would slow every array access.
#if defined(__clang__)
#define TARNIX_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define TARNIX_UNTRACED
#endif

namespace tarnix {

template <class T, int N1> struct Array1 {
    T v[N1];
    TARNIX_UNTRACED T& operator()(int i) {
        assert(i >= 1 && i <= N1);
        return v[i - 1];
    }
    TARNIX_UNTRACED const T& operator()(int i) const {
        assert(i >= 1 && i <= N1);
        return v[i - 1];
    }
    T* data() { return v; }
    const T* data() const { return v; }
    static constexpr int size() { return N1; }
};

template <class T, int N1, int N2> struct Array2 {
    T v[N1 * N2];
    TARNIX_UNTRACED T& operator()(int i, int j) {
        assert(i >= 1 && i <= N1 && j >= 1 && j <= N2);
        return v[(i - 1) + (j - 1) * N1];
    }
    TARNIX_UNTRACED const T& operator()(int i, int j) const {
        assert(i >= 1 && i <= N1 && j >= 1 && j <= N2);
        return v[(i - 1) + (j - 1) * N1];
    }
    T* data() { return v; }
    const T* data() const { return v; }
    static constexpr int dim1() { return N1; }
    static constexpr int dim2() { return N2; }
    static constexpr int size() { return N1 * N2; }
};

template <class T, int N1, int N2, int N3> struct Array3 {
    T v[N1 * N2 * N3];
    TARNIX_UNTRACED T& operator()(int i, int j, int k) {
        assert(i >= 1 && i <= N1 && j >= 1 && j <= N2 && k >= 1 && k <= N3);
        return v[(i - 1) + (j - 1) * N1 + (k - 1) * N1 * N2];
    }
    TARNIX_UNTRACED const T& operator()(int i, int j, int k) const {
        assert(i >= 1 && i <= N1 && j >= 1 && j <= N2 && k >= 1 && k <= N3);
        return v[(i - 1) + (j - 1) * N1 + (k - 1) * N1 * N2];
    }
    T* data() { return v; }
    const T* data() const { return v; }
    static constexpr int dim1() { return N1; }
    static constexpr int dim2() { return N2; }
    static constexpr int dim3() { return N3; }
    static constexpr int size() { return N1 * N2 * N3; }
};

} // namespace tarnix
