#include "output/qrz_hydrograph.h"

#include <cstdio>
#include <cstdlib>

#include "framework/alloc.h"
#include "framework/gfile.h"

namespace {

constexpr const char* kHeaderWord = "KOREVA_QRZ_HYDROGRAPH_FILE\n";
constexpr int kValuesPerLine = 10;

// One line of a text file, of any length.
class line_reader {
  public:
    line_reader() = default;
    ~line_reader() { std::free(buffer); }
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    // Reads the next line of fp; false at the end of the file.
    bool next(FILE* fp) { return getline(&buffer, &size, fp) >= 0; }
    const char* text() const { return buffer; }

  private:
    char* buffer = nullptr;
    size_t size = 0;
};

// Parses the next number at *p and moves past it; false (value 0) when there is none.
bool next_number(const char*& p, double& value) {
    char* end = nullptr;
    value = std::strtod(p, &end);
    if (end == p) {
        value = 0.0;
        return false;
    }
    p = end;
    return true;
}

// Writes the value in position p (1-based) of a block: a line ends after every tenth value.
void put_block_value(FILE* fp, int p, double value) {
    std::fprintf(fp, "%11.4lf", value);
    std::fputc(p % kValuesPerLine == 0 ? '\n' : ' ', fp);
}

} // namespace

void WriteQrzHydrograph(gFILE& outlet, gFILE& qrz, gFILE& locations, const char*, int start_date,
                        int start_time, int interval, int count, int num_locations,
                        const int* hlink, const int* hnode) {
    FILE* out = qrz.get_fp();
    if (out == nullptr) return;
    FILE* in_outlet = outlet.get_fp();
    FILE* in_locations = locations.get_fp();
    const bool have_locations =
        in_locations != nullptr && num_locations > 0 && hlink != nullptr && hnode != nullptr;
    const int n = have_locations ? num_locations : 0;

    std::fputs(kHeaderWord, out);
    std::fprintf(out, "%ld\n%ld\n%ld\n%ld\n%ld\n", static_cast<long>(n),
                 static_cast<long>(start_date), static_cast<long>(start_time),
                 static_cast<long>(interval), static_cast<long>(count));
    for (int i = 1; i <= n; ++i)
        std::fprintf(out, "%d %d\n", hlink[i], hnode[i]);

    // The outlet discharges as printed in the outlet file (its second number); a short file
    // leaves its missing positions out.
    line_reader line;
    for (int p = 1; p <= count && in_outlet != nullptr; ++p) {
        if (!line.next(in_outlet)) break;
        const char* s = line.text();
        double time = 0.0, q = 0.0;
        next_number(s, time);
        next_number(s, q);
        put_block_value(out, p, q);
    }

    if (n == 0 || count <= 0) return;
    double** table = nullptr;
    d2_alloc(count, n, &table, "hydro_table");
    if (table == nullptr) return;
    // One row per output time: the time, then one discharge per location; a short file
    // leaves zeros.
    for (int p = 1; p <= count && line.next(in_locations); ++p) {
        const char* s = line.text();
        double time = 0.0;
        next_number(s, time);
        for (int i = 1; i <= n; ++i)
            next_number(s, table[p][i]);
    }
    for (int i = 1; i <= n; ++i) {
        std::fputc('\n', out);
        for (int p = 1; p <= count; ++p)
            put_block_value(out, p, table[p][i]);
    }
    d2_free(&table);
}
