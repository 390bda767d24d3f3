// Growable 1-based arrays for data whose length is learnt while files are read: a vector that
// grows by cells, a list of rows of one length that grows by rows, and a list of 2-D slabs of
// one shape that grows by slabs. Used by the run-state record and the readers that fill it.
// Each keeps a check copy of its own bookkeeping and refuses to grow once that copy differs
// (a sign that the record was overwritten from outside).
#pragma once

#include <climits>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/framework_messages.h"

namespace flex_detail {

// Copies `src` into a 50-byte name buffer, cut to 49 characters.
inline void copy_name(char (&dst)[50], const char* src) {
    if (src == nullptr) src = "";
    std::strncpy(dst, src, sizeof dst - 1);
    dst[sizeof dst - 1] = '\0';
}

// Moves `src` into `dst` when the type allows it; otherwise uses the type's own assignment
// from a non-const source (a file wrapper hands its stream over that way).
template <typename T> void hand_over(T& dst, T& src) {
    if constexpr (std::is_assignable_v<T&, T&&>)
        dst = std::move(src);
    else
        dst = src;
}

// A growth left unmade stops the run; the array stays as it was. (Every growth asks for a block
// of one element or more, which the heap gives or refuses; a refusal ends the process in
// make_block, so this serves only a block that was not asked for.)
inline void growth_failed(const char* name) {
    raise_error(ERR_STOP);
    if (name != nullptr && name[0] != '\0') PrintErr(name, 0, 0);
}

// Block of `count` value-initialised elements (null for none). A count beyond INT_MAX, or one
// the heap refuses, ends the process naming `name`.
template <typename T> T* make_block(long long count, const char* name = nullptr) {
    if (count <= 0) return nullptr;
    if (count > INT_MAX) alloc_detail::refused_count(name, &count, 1, sizeof(T));
    return alloc_detail::new_block<T>(static_cast<std::size_t>(count), name);
}

} // namespace flex_detail

// 1-based vector: cells 1..cell_count plus a spare slot 0. Elements of class type are
// constructed with their block and destroyed with it; pointer elements are not followed.
template <typename T> class flex_array_1d {
  public:
    int cell_count_check = 0;
    int cell_count = 0;
    int fill_count = 0;
    mutable bool bad_range = false;
    char array_name[50] = {};
    bool start_at_zero = false;

    // Makes cells 1..n (none when n <= 0).
    explicit flex_array_1d(int n = 0) {
        if (n > 0) {
            slots = flex_detail::make_block<T>(static_cast<long long>(n) + 1, array_name);
            if (slots == nullptr)
                flex_detail::growth_failed(array_name);
            else
                cell_count = n;
        }
        copy_pointers();
    }
    // Reports any out-of-range access once, then releases the slots.
    ~flex_array_1d() {
        if (bad_range) std::printf(framework_msg::kFlexBadRange, array_name);
        delete[] slots;
    }
    flex_array_1d(const flex_array_1d&) = delete;

    // Copies cells 1..min(counts) by element assignment; counts, slot 0 and name stay.
    flex_array_1d& operator=(flex_array_1d& other) {
        if (this != &other) {
            const int n = cell_count < other.cell_count ? cell_count : other.cell_count;
            for (int i = 1; i <= n; ++i)
                slots[i] = other.slots[i];
        }
        return *this;
    }
    flex_array_1d& operator=(const flex_array_1d& other) {
        if (this != &other) {
            const int n = cell_count < other.cell_count ? cell_count : other.cell_count;
            for (int i = 1; i <= n; ++i)
                slots[i] = other.slots[i];
        }
        return *this;
    }

    // Grows by n cells, keeping slots 0..old count; new cells are value-initialised.
    void add_cells(int n) {
        if (!check_pointers()) return;
        if (n < 0) n = 0;
        const long long total = static_cast<long long>(cell_count) + n + 1;
        T* block = flex_detail::make_block<T>(total, array_name);
        if (block == nullptr) {
            flex_detail::growth_failed(array_name);
            return;
        }
        if (slots != nullptr) {
            for (int i = 0; i <= cell_count; ++i)
                flex_detail::hand_over(block[i], slots[i]);
            delete[] slots;
        }
        slots = block;
        cell_count += n;
        copy_pointers();
    }
    // Grows by n cells and sets the new ones to `value`.
    void add_cells(int n, const T& value) {
        const T fill = value; // `value` may live in the block that the growth releases
        const int old = cell_count;
        add_cells(n);
        for (int i = old + 1; i <= cell_count; ++i)
            slots[i] = fill;
    }
    // Stores `value` in the next unfilled cell; a full array only records a bad range.
    void add_value(const T& value) {
        if (slots == nullptr || fill_count >= cell_count) {
            bad_range = true;
            return;
        }
        ++fill_count;
        slots[fill_count] = value;
    }

    // Cell i (slot i+1 when start_at_zero); outside the slots, a dummy and a bad-range mark.
    T& operator[](int i) { return const_cast<T&>(std::as_const(*this)[i]); }
    const T& operator[](int i) const {
        const long long pos = start_at_zero ? static_cast<long long>(i) + 1 : i;
        if (slots == nullptr || pos < 0 || pos > cell_count) {
            bad_range = true;
            if constexpr (std::is_assignable_v<T&, T&&>) bad_slot = T{};
            return bad_slot;
        }
        return slots[pos];
    }
    // The slot block itself (indices 0..cell_count), for code that indexes it directly; read-only
    // from a const array.
    operator T*() { return slots; }
    operator const T*() const { return slots; }
    T* data() { return slots; }
    const T* data() const { return slots; }

    int get_num_cells() const { return cell_count; }
    void set_name(const char* name) { flex_detail::copy_name(array_name, name); }
    void set_start_at_zero(bool on) { start_at_zero = on; }

    // True when the bookkeeping matches its check copy; prints a message otherwise.
    bool check_pointers() {
        if (slots_check == slots && cell_count_check == cell_count) return true;
        std::printf(framework_msg::kFlexBadPointers1d, array_name);
        return false;
    }
    void copy_pointers() {
        slots_check = slots;
        cell_count_check = cell_count;
    }

  private:
    // Held privately, so that a const array hands out only const elements.
    T* slots_check = nullptr;
    T* slots = nullptr;
    // What an out-of-range access reaches instead of memory outside the slots.
    mutable T bad_slot{};
};

// List of 1-based rows of row_length values (0..row_length each); rows can be made here
// (owned) or handed in through a table (left to whoever handed them in).
template <typename T> class flex_array_2d {
  public:
    int row_count_check = 0;
    int row_length = 0;
    int row_count = 0;
    int adopting = 0;

    explicit flex_array_2d(int m = 0) : row_length(m < 0 ? 0 : m) {}
    // Releases the owned rows and the tables, unless the bookkeeping was overwritten.
    ~flex_array_2d() {
        if (!check_pointers()) return;
        for (int i = 1; rows != nullptr && i <= row_count; ++i)
            if (owned[i] && rows[i] != nullptr) delete[] rows[i];
        delete[] rows;
        delete[] owned;
        delete[] row_table_check;
    }
    flex_array_2d(const flex_array_2d&) = delete;
    flex_array_2d& operator=(const flex_array_2d&) = delete;

    // Appends n owned rows (none when n < 0); m sets the row length of an array without one.
    void add_arrays(int n, int m) {
        if (!check_pointers()) return;
        if (m != -1 && row_length == 0) row_length = m < 0 ? 0 : m;
        if (n < 0) n = 0;
        if (row_length == 0) row_length = 1;
        append(n, nullptr, true);
    }
    // Appends max(n, 1) owned rows with values 1..k set to `value`: k = m, or the row length
    // before the growth when m is -1, never more than the row length.
    void add_arrays(int n, T value, int m) {
        const int before = row_count;
        const int old_length = row_length;
        add_arrays(n < 1 ? 1 : n, m);
        int k = m == -1 ? old_length : m;
        if (k > row_length) k = row_length;
        for (int r = before + 1; r <= row_count; ++r)
            for (int j = 1; j <= k; ++j)
                rows[r][j] = value;
    }
    // Adopts rows 1..max(n, 1) of a 1-based table; they stay the caller's.
    void add_arrays(int n, T** table, int m) {
        if (adopting == 0 && !check_pointers()) return;
        if (m != -1 && row_length == 0) row_length = m < 0 ? 0 : m;
        if (table == nullptr) return;
        append(n < 1 ? 1 : n, table, adopting != 0);
    }

    // Grows to at least R rows of at least M values; new values are v. Never shrinks.
    void make_atleast_size(int R, int M, const T& value) {
        const T v = value; // `value` may live in a row that widening releases
        if (!check_pointers()) return;
        if (row_count == 0) {
            if (M > row_length) row_length = M;
            add_arrays(R, -1);
            for (int r = 1; r <= row_count; ++r)
                for (int j = 1; j <= row_length; ++j)
                    rows[r][j] = v;
            return;
        }
        if (row_length < M && !widen(M, v)) {
            copy_pointers();
            return;
        }
        if (row_count < R) add_filled_rows(R - row_count, v);
        copy_pointers();
    }

    // Row r for r in 1..row_count, null otherwise.
    T* operator[](int r) {
        if (rows == nullptr || r < 1 || r > row_count) return nullptr;
        return rows[r];
    }
    const T* operator[](int r) const {
        if (rows == nullptr || r < 1 || r > row_count) return nullptr;
        return rows[r];
    }
    // The row table itself (entries 0..row_count); read-only from a const array.
    operator T**() { return rows; }
    operator const T* const*() const { return rows; }
    T** data() { return rows; }
    const T* const* data() const { return rows; }

    // True when the bookkeeping matches its check copies; prints a message otherwise.
    bool check_pointers() {
        bool ok = row_count_check == row_count && rows_check == rows;
        if (ok && rows != nullptr) {
            if (row_table_check == nullptr) ok = false;
            for (int i = 0; ok && i <= row_count; ++i)
                ok = row_table_check[i] == rows[i];
        }
        if (!ok) {
            std::fputs(framework_msg::kFlexBadPointers2d, stdout);
            std::fputs("\n", stdout);
        }
        return ok;
    }
    void copy_pointers() {
        T** fresh = nullptr;
        if (rows != nullptr) {
            fresh = flex_detail::make_block<T*>(static_cast<long long>(row_count) + 1);
            if (fresh == nullptr) {
                // The stale copy stays; the next check refuses further growth.
                flex_detail::growth_failed(nullptr);
                return;
            }
        }
        install_check(fresh);
    }

  private:
    // Held privately, so that a const array hands out only const rows.
    T** rows_check = nullptr;
    T** row_table_check = nullptr;
    T** rows = nullptr;
    bool* owned = nullptr;

    void install_check(T** fresh) {
        delete[] row_table_check;
        row_table_check = fresh;
        for (int i = 0; fresh != nullptr && i <= row_count; ++i)
            fresh[i] = rows[i];
        rows_check = rows;
        row_count_check = row_count;
    }

    // Appends n rows: taken from `given` (1-based) when not null, else made here.
    bool append(int n, T** given, bool own) {
        const long long total = static_cast<long long>(row_count) + n + 1;
        T** new_rows = flex_detail::make_block<T*>(total);
        bool* new_owned = flex_detail::make_block<bool>(total);
        T** new_check = flex_detail::make_block<T*>(total);
        bool ok = new_rows != nullptr && new_owned != nullptr && new_check != nullptr;
        for (int i = 1; ok && i <= row_count; ++i) {
            new_rows[i] = rows[i];
            new_owned[i] = owned[i];
        }
        for (int i = 1; ok && i <= n; ++i) {
            const int r = row_count + i;
            if (given != nullptr) {
                new_rows[r] = given[i];
                new_owned[r] = own;
            } else {
                new_rows[r] = flex_detail::make_block<T>(static_cast<long long>(row_length) + 1);
                new_owned[r] = true;
                ok = new_rows[r] != nullptr;
            }
        }
        if (!ok) {
            for (int i = 1; given == nullptr && new_rows != nullptr && i <= n; ++i)
                delete[] new_rows[row_count + i];
            delete[] new_rows;
            delete[] new_owned;
            delete[] new_check;
            flex_detail::growth_failed(nullptr);
            return false;
        }
        delete[] rows;
        delete[] owned;
        rows = new_rows;
        owned = new_owned;
        row_count += n;
        install_check(new_check);
        return true;
    }

    // Replaces every row by one of M values keeping values 0..row_length; the rest are v.
    // A row that was handed in stays with its owner; its wider copy belongs to the array.
    bool widen(int M, const T& v) {
        T** fresh = flex_detail::make_block<T*>(static_cast<long long>(row_count) + 1);
        bool ok = fresh != nullptr;
        for (int i = 1; ok && i <= row_count; ++i) {
            fresh[i] = flex_detail::make_block<T>(static_cast<long long>(M) + 1);
            ok = fresh[i] != nullptr;
        }
        if (!ok) {
            for (int i = 1; fresh != nullptr && i <= row_count; ++i)
                delete[] fresh[i];
            delete[] fresh;
            flex_detail::growth_failed(nullptr);
            return false;
        }
        for (int i = 1; i <= row_count; ++i) {
            for (int j = 0; j <= row_length; ++j)
                fresh[i][j] = rows[i][j];
            for (int j = row_length + 1; j <= M; ++j)
                fresh[i][j] = v;
            if (owned[i]) delete[] rows[i];
            rows[i] = fresh[i];
            owned[i] = true;
        }
        delete[] fresh;
        row_length = M;
        return true;
    }

    // Appends k owned rows with values 1..row_length set to v, through the adopting path.
    void add_filled_rows(int k, const T& v) {
        T** table = flex_detail::make_block<T*>(static_cast<long long>(k) + 1);
        bool ok = table != nullptr;
        for (int i = 1; ok && i <= k; ++i) {
            table[i] = flex_detail::make_block<T>(static_cast<long long>(row_length) + 1);
            ok = table[i] != nullptr;
            for (int j = 1; ok && j <= row_length; ++j)
                table[i][j] = v;
        }
        const int before = row_count;
        if (ok) {
            adopting = 1;
            add_arrays(k, table, -1);
            adopting = 0;
        } else {
            flex_detail::growth_failed(nullptr);
        }
        if (row_count == before)
            for (int i = 1; table != nullptr && i <= k; ++i)
                delete[] table[i];
        delete[] table;
    }
};

// List of 1-based slabs, each a malloc_2d matrix of slab_rows x slab_cols values. The shape is
// set by the first growth and kept; later shape arguments are ignored while slabs exist.
template <typename T> class flex_array_3d {
  public:
    int slab_count_check = 0;
    int slab_rows_check = 0;
    int slab_count = 0;
    int slab_rows = 0;
    int slab_cols = 0;
    char array_name[50] = {};

    explicit flex_array_3d(int rows = 0, int cols = 0)
        : slab_rows(rows < 0 ? 0 : rows), slab_cols(cols < 0 ? 0 : cols) {
        slab_rows_check = slab_rows;
    }
    // Releases the owned slabs and the tables, unless the bookkeeping was overwritten.
    ~flex_array_3d() {
        if (!check_pointers(true)) return;
        for (int i = 1; slabs != nullptr && i <= slab_count; ++i)
            if (owned[i]) free_2d(slabs[i], slab_rows);
        delete[] slabs;
        delete[] owned;
        release_checks();
    }
    flex_array_3d(const flex_array_3d&) = delete;
    flex_array_3d& operator=(const flex_array_3d&) = delete;

    // Appends n owned slabs with values 1.. set to `value`; rows/cols >= 0 set the shape.
    void add_arrays(int n, T value, int rows, int cols) {
        if (!check_pointers(false)) return;
        apply_shape(rows, cols);
        if (n < 0) n = 0;
        T*** made = flex_detail::make_block<T**>(static_cast<long long>(n) + 1, array_name);
        if (made == nullptr) {
            flex_detail::growth_failed(array_name);
            copy_pointers();
            return;
        }
        for (int i = 1; i <= n; ++i) {
            made[i] = malloc_2d<T>(slab_rows, slab_cols, value, array_name);
            if (made[i] == nullptr) {
                PrintErr(array_name, 0, 0);
                for (int r = 1; r < i; ++r)
                    free_2d(made[r], slab_rows);
                delete[] made;
                copy_pointers();
                return;
            }
        }
        if (!append(n, made, true))
            for (int i = 1; i <= n; ++i)
                free_2d(made[i], slab_rows);
        delete[] made;
    }
    // Appends slabs 1..n of a 1-based table; they stay the caller's.
    void add_arrays(int n, T*** table, int rows, int cols) {
        if (!check_pointers(false)) return;
        apply_shape(rows, cols);
        if (table == nullptr || n < 0) n = 0;
        append(n, table, false);
    }

    // Slab i for i in 1..slab_count, null otherwise.
    T** operator[](int i) {
        if (slabs == nullptr || i < 1 || i > slab_count) return nullptr;
        return slabs[i];
    }
    const T* const* operator[](int i) const {
        if (slabs == nullptr || i < 1 || i > slab_count) return nullptr;
        return slabs[i];
    }
    // The slab table itself (entries 0..slab_count); read-only from a const array.
    operator T***() { return slabs; }
    operator const T* const* const*() const { return slabs; }
    T*** data() { return slabs; }
    const T* const* const* data() const { return slabs; }
    void set_name(const char* name) { flex_detail::copy_name(array_name, name); }

    // True when the bookkeeping matches its check copies (row tables of every slab, or of the
    // owned ones only); prints a message otherwise.
    bool check_pointers(bool owned_only) {
        bool ok =
            slabs_check == slabs && slab_count_check == slab_count && slab_rows_check == slab_rows;
        if (ok && slabs != nullptr) {
            if (slab_table_check == nullptr || slab_row_tables_check == nullptr) ok = false;
            for (int i = 0; ok && i <= slab_count; ++i)
                ok = slab_table_check[i] == slabs[i];
            for (int i = 1; ok && i <= slab_count; ++i) {
                if (owned_only && !owned[i]) continue;
                T** copy = slab_row_tables_check[i];
                T** live = slabs[i];
                if (copy == nullptr || live == nullptr) {
                    ok = copy == live;
                    continue;
                }
                for (int r = 0; ok && r <= slab_rows; ++r)
                    ok = copy[r] == live[r];
            }
        }
        if (!ok) {
            std::fputs(framework_msg::kFlexBadPointers3d, stdout);
            std::fputs("\n", stdout);
        }
        return ok;
    }
    // Rebuilds every check copy from the live members.
    void copy_pointers() {
        T*** table = nullptr;
        T*** row_tables = nullptr;
        if (slabs != nullptr) {
            const long long total = static_cast<long long>(slab_count) + 1;
            table = flex_detail::make_block<T**>(total);
            row_tables = flex_detail::make_block<T**>(total);
            bool ok = table != nullptr && row_tables != nullptr;
            for (int i = 1; ok && i <= slab_count; ++i) {
                if (slabs[i] == nullptr) continue;
                row_tables[i] = flex_detail::make_block<T*>(static_cast<long long>(slab_rows) + 1);
                ok = row_tables[i] != nullptr;
            }
            if (!ok) {
                for (int i = 1; row_tables != nullptr && i <= slab_count; ++i)
                    delete[] row_tables[i];
                delete[] row_tables;
                delete[] table;
                // The stale copies stay; the next check refuses further growth.
                flex_detail::growth_failed(array_name);
                return;
            }
            for (int i = 0; i <= slab_count; ++i)
                table[i] = slabs[i];
            for (int i = 1; i <= slab_count; ++i)
                for (int r = 0; slabs[i] != nullptr && r <= slab_rows; ++r)
                    row_tables[i][r] = slabs[i][r];
        }
        release_checks();
        slab_table_check = table;
        slab_row_tables_check = row_tables;
        slabs_check = slabs;
        slab_count_check = slab_count;
        slab_rows_check = slab_rows;
    }

  private:
    // Held privately, so that a const array hands out only const slabs.
    T*** slabs_check = nullptr;
    T*** slab_table_check = nullptr;
    T*** slab_row_tables_check = nullptr;
    T*** slabs = nullptr;
    bool* owned = nullptr;

    void apply_shape(int rows, int cols) {
        if (slab_count > 0) return;
        if (rows >= 0) slab_rows = rows;
        if (cols >= 0) slab_cols = cols;
    }

    void release_checks() {
        for (int i = 1; slab_row_tables_check != nullptr && i <= slab_count_check; ++i)
            delete[] slab_row_tables_check[i];
        delete[] slab_row_tables_check;
        delete[] slab_table_check;
        slab_row_tables_check = nullptr;
        slab_table_check = nullptr;
    }

    // Appends slabs 1..n of `given` with the ownership `own`.
    bool append(int n, T*** given, bool own) {
        const long long total = static_cast<long long>(slab_count) + n + 1;
        T*** new_slabs = flex_detail::make_block<T**>(total);
        bool* new_owned = flex_detail::make_block<bool>(total);
        if (new_slabs == nullptr || new_owned == nullptr) {
            delete[] new_slabs;
            delete[] new_owned;
            flex_detail::growth_failed(array_name);
            copy_pointers();
            return false;
        }
        for (int i = 1; i <= slab_count; ++i) {
            new_slabs[i] = slabs[i];
            new_owned[i] = owned[i];
        }
        for (int i = 1; i <= n; ++i) {
            new_slabs[slab_count + i] = given[i];
            new_owned[slab_count + i] = own;
        }
        delete[] slabs;
        delete[] owned;
        slabs = new_slabs;
        owned = new_owned;
        slab_count += n;
        copy_pointers();
        return true;
    }
};
