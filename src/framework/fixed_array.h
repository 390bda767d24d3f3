// Owning 1-based arrays of a size fixed when they are allocated: the state records of the
// processes hold their arrays in these, so that an array is freed with its record (also when
// a run stops early) and no record needs a destructor of its own. They are the fixed-size
// siblings of the growable flex arrays and index the same way: a vector has elements 0..n, a
// matrix rows 0..n of elements 0..m, a cube 0..n x 0..m x 0..k, all value-initialised.
//
// Each converts to the plain pointer (double*, double**, ...), so loops index it as before
// and functions that take a plain pointer read and write it unchanged; the pointer stays
// owned by the array. A const array gives only const pointers (const double*, const double*
// const*, ...), so a state handed out read-only cannot be written through its arrays. A size the
// heap cannot give ends the process with the array's name, as the plain allocators do.
#pragma once

#include <utility>

#include "framework/alloc.h"
#include "framework/errors.h"

template <typename T> class fixed_array_1d {
  public:
    fixed_array_1d() = default;
    ~fixed_array_1d() { T_1_free(&p_); }
    fixed_array_1d(const fixed_array_1d&) = delete;
    fixed_array_1d& operator=(const fixed_array_1d&) = delete;
    fixed_array_1d(fixed_array_1d&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    fixed_array_1d& operator=(fixed_array_1d&& o) noexcept {
        if (this != &o) {
            T_1_free(&p_);
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }

    // Elements 0..n; a block held before is freed first. n = 0 leaves the array empty.
    void alloc(int n, const char* name) {
        T_1_free(&p_);
        if (n == 0) return;
        // The block comes value-initialised: no second pass over it.
        p_ = T_alloc<T>(n, name);
        if (p_ == nullptr) PrintErr(name, 0, 0);
    }
    // As alloc, but an array that exists already is kept.
    void alloc_once(int n, const char* name) {
        if (p_ == nullptr) alloc(n, name);
    }
    void reset() { T_1_free(&p_); }

    operator T*() noexcept { return p_; }
    T* get() noexcept { return p_; }
    operator const T*() const noexcept { return p_; }
    const T* get() const noexcept { return p_; }

    friend void swap(fixed_array_1d& a, fixed_array_1d& b) noexcept { std::swap(a.p_, b.p_); }

  private:
    T* p_ = nullptr;
};

template <typename T> class fixed_array_2d {
  public:
    fixed_array_2d() = default;
    ~fixed_array_2d() { T_2_free(&p_); }
    fixed_array_2d(const fixed_array_2d&) = delete;
    fixed_array_2d& operator=(const fixed_array_2d&) = delete;
    fixed_array_2d(fixed_array_2d&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    fixed_array_2d& operator=(fixed_array_2d&& o) noexcept {
        if (this != &o) {
            T_2_free(&p_);
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }

    // Rows 0..n of elements 0..m, in one block; a block held before is freed first.
    void alloc(int n, int m, const char* name) {
        T_2_free(&p_);
        p_ = T_two_alloc<T>(n, m, false, name);
        if (p_ == nullptr) PrintErr(name, 0, 0);
    }
    void alloc_once(int n, int m, const char* name) {
        if (p_ == nullptr) alloc(n, m, name);
    }
    void reset() { T_2_free(&p_); }

    operator T**() noexcept { return p_; }
    T** get() noexcept { return p_; }
    operator const T* const*() const noexcept { return p_; }
    const T* const* get() const noexcept { return p_; }

    friend void swap(fixed_array_2d& a, fixed_array_2d& b) noexcept { std::swap(a.p_, b.p_); }

  private:
    T** p_ = nullptr;
};

template <typename T> class fixed_array_3d {
  public:
    fixed_array_3d() = default;
    ~fixed_array_3d() { T_3_free(&p_); }
    fixed_array_3d(const fixed_array_3d&) = delete;
    fixed_array_3d& operator=(const fixed_array_3d&) = delete;
    fixed_array_3d(fixed_array_3d&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    fixed_array_3d& operator=(fixed_array_3d&& o) noexcept {
        if (this != &o) {
            T_3_free(&p_);
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }

    // Elements 0..n x 0..m x 0..k, in one block; a block held before is freed first.
    void alloc(int n, int m, int k, const char* name) {
        T_3_free(&p_);
        p_ = T_three_alloc<T>(n, m, k, name);
        if (p_ == nullptr) PrintErr(name, 0, 0);
    }
    void alloc_once(int n, int m, int k, const char* name) {
        if (p_ == nullptr) alloc(n, m, k, name);
    }
    void reset() { T_3_free(&p_); }

    operator T***() noexcept { return p_; }
    T*** get() noexcept { return p_; }
    operator const T* const* const*() const noexcept { return p_; }
    const T* const* const* get() const noexcept { return p_; }

    friend void swap(fixed_array_3d& a, fixed_array_3d& b) noexcept { std::swap(a.p_, b.p_); }

  private:
    T*** p_ = nullptr;
};
