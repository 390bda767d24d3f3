// Hydraulic-structure records of the channel network: the element range of each
// structure link and the elements themselves. The channel-input reader makes both
// arrays (`struct_links`, `hydr_elements`); the run state owns them.
#pragma once

struct elv_struct;
struct ts_struct;

// One per link.
struct strel {
    int num_elements = 0;  // hydraulic elements of the link (card NUMSTRUCTS)
    int first_element = 0; // index of the link's first element in hydr_elements
    int last_element = 0;  // index of the link's last element
};

// Codes of the hydraulic-element types.
enum hydr_element_type : int {
    HYDR_WEIR = 1,
    HYDR_SAG_WEIR = 2,
    HYDR_ROUND_CULVERT = 3,
    HYDR_OVAL_CULVERT = 4,
    HYDR_RECT_CULVERT = 5,
    HYDR_RATING_CURVE = 6,
    HYDR_SCHEDULED_RELEASE = 7,
    HYDR_RULE_CURVE = 8,
};

// One per hydraulic element; lengths and elevations in m.
struct hydr_element {
    int type = 0;               // a hydr_element_type code
    double length = 0.0;        // barrel or crest length
    double upinvert = 0.0;      // upstream invert or lowest crest elevation
    double downinvert = 0.0;    // downstream invert
    double slope = 0.0;         // barrel slope
    double coeff_forward = 0.0; // discharge coefficient, forward flow
    double coeff_reverse = 0.0; // discharge coefficient, reverse flow
    double culvert_coeff = 0.0; // kept by the culvert computation
    double width = 0.0;         // width, diameter, A value or steep slope
    double height = 0.0;        // height, B value or shallow slope
    double crest_low_loc = 0.0; // location of the lowest crest point (kept, unused)
    double rough_coeff = 0.0;   // roughness coefficient
    // rating or rule curve, and scheduled release (not owned, read-only)
    const elv_struct* elev_series = nullptr;
    const ts_struct* time_series = nullptr;
};
