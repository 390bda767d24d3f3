// Sub-records a state owns, freed with it. Unlike a std::unique_ptr, whose const access still
// hands out a writable pointer, an owned record reached through a const state is const itself:
// a state read through its view cannot be written through its sub-records either.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

// One record, or none; freed by D (a library's record by its own free function).
template <class T, class D = std::default_delete<T>> class owned {
  public:
    owned() = default;
    owned(std::nullptr_t) noexcept {}
    owned(std::unique_ptr<T, D>&& p) noexcept : p_(std::move(p)) {}
    owned& operator=(std::unique_ptr<T, D>&& p) noexcept {
        p_ = std::move(p);
        return *this;
    }

    T* get() noexcept { return p_.get(); }
    const T* get() const noexcept { return p_.get(); }
    T* operator->() noexcept { return p_.get(); }
    const T* operator->() const noexcept { return p_.get(); }
    T& operator*() noexcept { return *p_; }
    const T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset(T* p = nullptr) noexcept { p_.reset(p); }
    // Gives the record up to the caller, who frees it.
    T* release() noexcept { return p_.release(); }
    friend bool operator==(const owned& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

  private:
    std::unique_ptr<T, D> p_;
};

// A block of records made with new[], indexed as the code base indexes (the caller sizes it).
template <class T> class owned<T[], std::default_delete<T[]>> {
  public:
    owned() = default;
    owned(std::nullptr_t) noexcept {}
    owned(std::unique_ptr<T[]>&& p) noexcept : p_(std::move(p)) {}
    owned& operator=(std::unique_ptr<T[]>&& p) noexcept {
        p_ = std::move(p);
        return *this;
    }

    T* get() noexcept { return p_.get(); }
    const T* get() const noexcept { return p_.get(); }
    T& operator[](std::size_t i) noexcept { return p_[i]; }
    const T& operator[](std::size_t i) const noexcept { return p_[i]; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset(T* p = nullptr) noexcept { p_.reset(p); }
    friend bool operator==(const owned& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

  private:
    std::unique_ptr<T[]> p_;
};
