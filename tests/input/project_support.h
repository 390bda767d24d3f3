// Helpers of the project-file tests: option records on the heap, project files written into a
// temporary folder, a reading with its screen output captured, and a snapshot of every option
// field by name so that a test can say exactly which fields a reading changed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "forcing/forcing_options.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "input/cards.h"
#include "input/nutrient_options.h"
#include "input/options.h"
#include "input/project_file.h"
#include "run/driver.h"
#include "run/startup_order.h"
#include "snow/snow_options.h"
#include "soil/soil_options.h"
#include "overland/overland_options.h"
#include "channel/channel_options.h"
#include "subsurface/subsurface_options.h"
#include "quality/quality_options.h"
#include "output/output_options.h"
#include "calibration/calibration_options.h"
#include "run/tpx_options.h"
#include "test_util.h"

namespace project_test {

// The records and option groups of one reading; the options free their nutrient records.
// Making one installs the process folders' cards, as a run does.
struct records {
    records() { install_process_cards(); }
    std::unique_ptr<dunveloptions> options = std::make_unique<dunveloptions>();
    std::unique_ptr<dunveljobcontrolrecord> job = std::make_unique<dunveljobcontrolrecord>();
    std::unique_ptr<snow_options> snow = std::make_unique<snow_options>();
    std::unique_ptr<forcing_options> forcing = std::make_unique<forcing_options>();
    std::unique_ptr<soil_options> soil = std::make_unique<soil_options>();
    std::unique_ptr<overland_options> overland = std::make_unique<overland_options>();
    std::unique_ptr<channel_options> channel = std::make_unique<channel_options>();
    std::unique_ptr<subsurface_options> subsurface = std::make_unique<subsurface_options>();
    std::unique_ptr<quality_options> quality = std::make_unique<quality_options>();
    std::unique_ptr<output_options> output = std::make_unique<output_options>();
    std::unique_ptr<calibration_options> calibration = std::make_unique<calibration_options>();
    std::unique_ptr<tpx_options> tpx = std::make_unique<tpx_options>();
    dq_records rec() {
        dq_records r{*options, *job};
        r.group[dq_group_snow] = snow.get();
        r.group[dq_group_forcing] = forcing.get();
        r.group[dq_group_soil] = soil.get();
        r.group[dq_group_overland] = overland.get();
        r.group[dq_group_channel] = channel.get();
        r.group[dq_group_subsurface] = subsurface.get();
        r.group[dq_group_quality] = quality.get();
        r.group[dq_group_output] = output.get();
        r.group[dq_group_calibration] = calibration.get();
        r.group[dq_group_tpx] = tpx.get();
        return r;
    }
};

// Writes `text` to the file `name` in `dir` and returns its path.
inline std::string put_file(const korve_test::TempDir& dir, const std::string& name,
                            const std::string& text) {
    const std::string path = dir.file(name);
    korve_test::write_file(path, text);
    return path;
}

struct output {
    std::string out; // standard output
    std::string err; // standard error
};

// Clears the error record's per-run members, as the driver does at the start of a run.
inline void reset_errors() {
    errptr.code = ERR_NONE;
    errptr.stop = 0;
    errptr.fatal = 0;
    errptr.name.clear();
    errptr.file.clear();
}

// Reads the project file `path` into `r`, capturing what the reading prints.
inline output read_project_file(records& r, const std::string& path, int toolbox_mode = 0) {
    reset_errors();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    dq_records rec = r.rec();
    dqReadDUNVELProject(path, rec, toolbox_mode);
    std::fflush(stdout);
    std::fflush(stderr);
    output o;
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

// Writes a project holding `body` after the header line and reads it.
inline output read_project(records& r, const std::string& body, int toolbox_mode = 0) {
    korve_test::TempDir dir;
    return read_project_file(r, put_file(dir, "test.prj", "KORVEPROJECT\n" + body), toolbox_mode);
}

inline std::string number_text(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

inline std::string field_text(const dq_field& f, dq_records& rec) {
    void* p = f.at(rec);
    switch (f.kind) {
    case dq_kind::int_value:
        return std::to_string(*static_cast<int*>(p));
    case dq_kind::double_value:
        return number_text(*static_cast<double*>(p));
    case dq_kind::text_string:
        return *static_cast<std::string*>(p);
    case dq_kind::none:
        break;
    }
    return "?";
}

using snapshot = std::map<std::string, std::string>;

// Adds the members of a nutrient holder that are not empty.
template <class Input>
void add_inputs(snapshot& s, const std::string& tag, const Input& in, int n) {
    for (int i = 0; i < n; ++i) {
        const std::string k = tag + "[" + std::to_string(i) + "]";
        if (in.kind[i] != 0) s[k + ".kind"] = std::to_string(in.kind[i]);
        if (in.file[i][0] != '\0') s[k + ".file"] = in.file[i];
        if (in.value[i] != 0.0) s[k + ".value"] = number_text(in.value[i]);
    }
}
template <class Output> void add_outputs(snapshot& s, const std::string& tag, const Output& out) {
    for (int i = 0; i < 9; ++i) {
        const std::string k = tag + "[" + std::to_string(i) + "]";
        if (out.flag[i] != 0) s[k + ".on"] = std::to_string(out.flag[i]);
        if (out.file[i][0] != '\0') s[k + ".file"] = out.file[i];
    }
}

// Every field that a card of the catalogue writes, by member name, and the members of the
// nutrient, nutrient-property and XY output records that are not empty.
inline snapshot take_snapshot(records& r) {
    snapshot s;
    dq_records rec = r.rec();
    for (const dq_card& c : dq_catalogue())
        for (const dq_field& f : c.fields)
            if (f) s[f.name] = field_text(f, rec);
    const dunveloptions& o = *r.options;
    const quality_options& q = *r.quality;
    if (q.nutr != nullptr) {
        s["nutr"] = "yes";
        if (q.nutr->aqenv.file[0] != '\0') s["nutr.aqenv"] = q.nutr->aqenv.file;
        add_inputs(s, "nutr.ov", q.nutr->ov_input, 12);
        add_inputs(s, "nutr.st", q.nutr->st_input, 9);
        add_outputs(s, "nutr.out_ov", q.nutr->ov_output);
        add_outputs(s, "nutr.out_st", q.nutr->st_output);
        add_outputs(s, "nutr.out_hyd", q.nutr->oh_output);
    }
    if (q.kvl_nutrient_properties != nullptr) {
        s["kvl"] = "yes";
        for (int i = 0; i < 12; ++i)
            if (q.kvl_nutrient_properties->value[i] != 0.0)
                s["kvl[" + std::to_string(i) + "]"] =
                    number_text(q.kvl_nutrient_properties->value[i]);
    }
    s["xy_out.input_type"] = std::to_string(o.xy_out.input_type);
    if (o.xy_out.input_file[0] != '\0') s["xy_out.input_file"] = o.xy_out.input_file;
    if (o.xy_out.ov_output_file[0] != '\0') s["xy_out.ov_file"] = o.xy_out.ov_output_file;
    if (o.xy_out.gw_output_file[0] != '\0') s["xy_out.gw_file"] = o.xy_out.gw_output_file;
    if (o.xy_out.st_output_file[0] != '\0') s["xy_out.st_file"] = o.xy_out.st_output_file;
    return s;
}

// The entries of `after` that differ from `before` (or are new in it).
inline snapshot changes(const snapshot& before, const snapshot& after) {
    snapshot d;
    for (const auto& [k, v] : after) {
        auto it = before.find(k);
        if (it == before.end() || it->second != v) d[k] = v;
    }
    for (const auto& [k, v] : before)
        if (after.find(k) == after.end()) d[k] = "(gone)";
    return d;
}

inline std::string describe(const snapshot& s) {
    std::string t;
    for (const auto& [k, v] : s)
        t += "  " + k + " = '" + v + "'\n";
    return t.empty() ? "  (nothing)\n" : t;
}

} // namespace project_test
