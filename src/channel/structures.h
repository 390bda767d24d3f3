// Hydraulic-structure records of the channel network: the element range of each
// structure link and the elements themselves. The channel-input reader makes both
// arrays (`struct_links`, `hydr_elements`); the run state owns them.
#pragma once

// One per link.
struct strel {
    int num_elements = 0;  // hydraulic elements of the link
    int first_element = 0; // index of the link's first element in hydr_elements
    int last_element = 0;  // index of the link's last element
};

// One per hydraulic element; its geometry and tables come with the structure model.
struct hydr_element {
    int type = 0; // 1 weir, 2 sag weir, 3 round, 4 oval, 5 rectangular culvert,
                  // 6 rating curve, 7 scheduled release, 8 rule curve
};
