// A pointer a record holds to what it does not own outright: a series of the series lists,
// another record of the same web, a block the record frees in its own destructor. Unlike a
// plain pointer member, which a const record still hands out writable, a deep_ptr reached
// through a const record is a pointer to const at every level (a `deep_ptr<double*>` gives
// `const double* const*`), so a state read through its view cannot be written through it.
#pragma once

#include <cstddef>

namespace deep_ptr_detail {
template <class T> struct seen { using type = const T; };
template <class T> struct seen<T*> { using type = typename seen<T>::type* const; };
} // namespace deep_ptr_detail

// What a deep_ptr<T> hands out when reached const: T with const added at every level.
template <class T> using deep_const_t = typename deep_ptr_detail::seen<T>::type;

template <class T> class deep_ptr {
  public:
    deep_ptr() = default;
    deep_ptr(std::nullptr_t) noexcept {}
    deep_ptr(T* p) noexcept : p_(p) {}
    deep_ptr& operator=(T* p) noexcept {
        p_ = p;
        return *this;
    }
    deep_ptr& operator=(std::nullptr_t) noexcept {
        p_ = nullptr;
        return *this;
    }

    // The pointer's own slot, for an allocator that sets or frees it (`d_alloc(p.slot(), n,
    // name)`); a const deep_ptr has none to give.
    T** slot() noexcept { return &p_; }
    T* get() noexcept { return p_; }
    deep_const_t<T>* get() const noexcept { return p_; }
    operator T*() noexcept { return p_; }
    operator deep_const_t<T>*() const noexcept { return p_; }
    T* operator->() noexcept { return p_; }
    deep_const_t<T>* operator->() const noexcept { return p_; }
    T& operator*() noexcept { return *p_; }
    deep_const_t<T>& operator*() const noexcept { return *p_; }
    T& operator[](std::ptrdiff_t i) noexcept { return p_[i]; }
    deep_const_t<T>& operator[](std::ptrdiff_t i) const noexcept { return p_[i]; }

    friend bool operator==(const deep_ptr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }
    friend bool operator==(const deep_ptr& a, const deep_ptr& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const deep_ptr& a, const T* b) noexcept { return a.p_ == b; }

  private:
    T* p_ = nullptr;
};
