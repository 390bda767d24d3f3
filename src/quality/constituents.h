// Kinds of constituent carried by the water.
// Held per constituent in the run state's `constituent_type`.
#pragma once

enum con_type : int {
    CON_CONTAMINANT = 1,   // contaminant of the contaminant transport table
    CON_NUTRIENT = 2,      // nutrient species
    CON_SOIL_NUTRIENT = 3, // soil-only nutrient slot
    CON_SEDIMENT = 4,      // sediment class carried as a constituent (SOIL_EROSION 10 and up)
};
