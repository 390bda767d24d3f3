// Screen and summary-file texts of the quality folder (sediment tables, erosion step), kept in
// one place. Texts with % conversions are printf formats; the others are printed as they stand.
#pragma once

namespace quality_msg {

// ---- Sediment start-up ------------------------------------------------------------------
inline constexpr const char* kReadingSediments = "Reading sediments table from mapping table file";
inline constexpr const char* kReadingErosionProps =
    "Reading soil erosion properties table from mapping table file";
// A SEDIMENTS row whose diameter or specific gravity the formulas cannot take (they divide by
// d and by s - 1): row, diameter in mm, specific gravity, file.
inline constexpr const char* kBadSedimentRow =
    "Error: row %d of the SEDIMENTS table needs a particle diameter above 0 and a specific "
    "gravity above 1 (it gives %g mm and %g) in %s\n";
// An active cell whose ID in the erosion-properties index map has no row: map, row, column,
// ID, table file.
// (file, line, ID, the sum)
inline constexpr const char* kErosionFractionsAboveOne =
    "Error: file %s, line %d: the soil fractions of ID %d add up to %.10g, more than 1\n";
inline constexpr const char* kErosionIdWithoutRow =
    "Error: the cell at row %d, column %d of the index map %s has ID %d, which no row of the "
    "SOIL_EROSION_PROPS table in %s gives\n";

// Channel sediment routing without a sand grain size: the value given.
inline constexpr const char* kSandSizeMissing =
    "Error: channel sediment routing needs SAND_SIZE above 0 mm (it gives %g)\n";

// ---- Channel sand step ------------------------------------------------------------------
inline constexpr const char* kBedLoadNaN = "bed load NaN\n";

// ---- Channel sediment exchange ----------------------------------------------------------
inline constexpr const char* kQlatSedNaN = "qlat_sed is not a number, exiting.\n";

// ---- Constituent start-up ----------------------------------------------------------------
inline constexpr const char* kReadingContamTable =
    "reading contaminant transport table and map from master table file";
inline constexpr const char* kUniformContam = "using uniform contaminant transport values";
inline constexpr const char* kContamTableHead = "\nReading contaminant table...  ";
inline constexpr const char* kContamFound = "%d contaminants found\n";
inline constexpr const char* kNoPrecipConc =
    "Error in reading the precip concentration of constituent #%d\n";
inline constexpr const char* kCheckingContam = "  Checking %s";
inline constexpr const char* kNoIndexMapMatch = "unable to match index map";
inline constexpr const char* kNoIndexMapOpen = "unable to open index map file.";
inline constexpr const char* kIndexMapRead = "found and read index map";
inline constexpr const char* kContamMapScreen = "reading contamimant load map from file: %s\n";
inline constexpr const char* kContamMapSummary = "reading contaminant load map from file: %s\n";
inline constexpr const char* kUniformCardsIgnored =
    "Warning: OV_DISP_COEF, OV_DECAY_COEF, OV_UPTAKE_RATE and OV_MASS_LOAD act only through the "
    "CONTAMINANT_TRANSPORT table of the mapping table; without it they are ignored\n";
inline constexpr const char* kNoConstituents =
    "Error: constituent transport (OV_CON_TRANS) is on, but the project gives no constituent to "
    "carry: a CONTAMINANT_TRANSPORT table of the mapping table with NUM_CONTAM 1 or more, soil "
    "erosion or NUTRIENTS.\n";
inline constexpr const char* kContamMapWithoutContaminant =
    "Error: CONTAM_MAP replaces the mass load of the first contaminant, but no contaminant is "
    "defined (the mapping table gives no CONTAMINANT_TRANSPORT table)\n";
inline constexpr const char* kOvConNeedsChanCon =
    "Error: overland constituent transport (OV_CON_TRANS, or NUTRIENTS) with channel routing "
    "needs channel constituent transport (CHAN_CON_TRANS)\n";
inline constexpr const char* kNoPointSourceFile =
    "Warning: OV_POINT_SOURCE keeps the overland and infiltration steps at the base step, but no "
    "point-source discharge file is read: the point sources add no water\n";
inline constexpr const char* kSoilConNeedsGreenAmpt =
    "Error: SOIL_CON_TRANS needs Green-Ampt infiltration (GREEN_AMPT, INF_REDIST or "
    "INF_LAYERED_SOIL): the soil constituent layers are those of its soil model\n";
inline constexpr const char* kSoilConNeedsOvCon =
    "Error: SOIL_CON_TRANS needs overland constituent transport (OV_CON_TRANS, or NUTRIENTS)\n";
inline constexpr const char* kSedContamSchemeTwo =
    "Error: SEDIMENT_CONTAM needs the overland erosion step, which SOIL_EROSION %d does not run "
    "(from 10 on the sediment classes travel as constituents)\n";
inline constexpr const char* kSedContamNeeds =
    "Error: SEDIMENT_CONTAM needs SOIL_CON_TRANS, SOIL_EROSION and overland constituent "
    "transport (OV_CON_TRANS, or NUTRIENTS): attached mass comes from the top soil layer with "
    "the eroded sediment\n";

// ---- Sediment-attached constituents overland (no line ends, as the run prints them) ------
inline constexpr const char* kSedSourceNan = "Sed source contam %d cell %d NAN";
inline constexpr const char* kBadNumber = "bad number %d";
inline constexpr const char* kFdBelowZero = "fraction dissolved below zero";
inline constexpr const char* kFdAboveOne = "fraction dissolved greater than 1";
inline constexpr const char* kTotalMassNan = "Total cell mass, contam %d cell %d NAN";

// ---- Sediment-attached constituents in the channels and lakes ------------------------------
// A node or lake total at or below zero once its dissolved share is taken (no line end).
inline constexpr const char* kAttachedTotalNegative = "error";
// The total of a node (constituent, flattened index) or lake became NaN in the transport.
inline constexpr const char* kTotalNodeMassNan = "Total node mass, contam %d chaddr %d NAN \n";
inline constexpr const char* kTotalLakeMassNan = "Total lake mass, contam %d lake %d NAN \n";

// ---- Channel constituents -----------------------------------------------------------------
// The channel constituent output file cannot be opened: its name.
inline constexpr const char* kChanConOutputOpen = "Can't open %s to write channel contam data \n";
// Printed without a line end when a node's flow area is below 0 in the decay source.
inline constexpr const char* kAreaNegative = "area negative";
// Printed without a line end when a node's pending decay mass is below 0.
inline constexpr const char* kDecayNegative = "decay negative";
// A sub-step of the channel transport that leaves a node mass negative even at 1/1000 s.
inline constexpr const char* kChanConStepSmall =
    "The channel water quality routing time step is getting really small\n"
    "less than 1/1000 of a second\n"
    "Program stopped.\n";

// ---- Erosion step -----------------------------------------------------------------------
inline constexpr const char* kNanSuspended = "PT 3 suspended soil particle %2d=Nan at grid %d\n";
inline constexpr const char* kNanEroded = "PT 3 eroded soil particle %2d=Nan at grid %d\n";
inline constexpr const char* kNanDeposited = "PT 3 deposited soil particle %2d=Nan at grid %d\n";

// ---- Nutrient holders (printed as the holders are sized, "Done" when they are) ------------
inline constexpr const char* kKvlOvAlloc = "Allocating memory for overland KVL...";
inline constexpr const char* kKvlStAlloc = "Allocating memory for KVL Streams...";
inline constexpr const char* kKvlLkAlloc = "Allocating memory for KVL Lakes...";
inline constexpr const char* kKvlSoilAlloc = "Allocating memory for KVL Soils...";
inline constexpr const char* kKvlDone = "Done\n";
// The aquatic-environment file: its name as the reading starts, and a record id below 1.
inline constexpr const char* kAqEnvReading = "Reading the aquatic environment file %s.\n";
inline constexpr const char* kAqEnvBadId =
    "Error: the aquatic environment record id %d on line %d of file %s is below 1.\n";
// Initial values of the nutrient species and quantities.
inline constexpr const char* kNtrUniform =
    "Assigning spatially uniform parameters for the %s constituent\n";
inline constexpr const char* kNtrUniformOv =
    "Assigning spatially uniform parameters for the overland constituent %s\n";
inline constexpr const char* kNtrTable =
    "Assigning parameters for the %s constituent from the mapping table.\n";
inline constexpr const char* kNtrTableOv =
    "Assigning parameters for the overland constituent %s from the mapping table.\n";
inline constexpr const char* kNtrMapOpen = "Error opening initial condition continuous map file "
                                           "\nfor the grid %s constituent. \nGiven filename: %s\n";
inline constexpr const char* kNtrMapOpenOv =
    "Error opening initial condition continuous map file \nfor the overland grid %s "
    "constituent. \nGiven filename: %s\n";
inline constexpr const char* kNtrMap =
    "Assigning parameters from a continuous map for the constituent %s\n";
inline constexpr const char* kNtrMapOv =
    "Assigning parameters from a continuous map for the overland constituent %s\n";
inline constexpr const char* kNtrOpening = "Opening file: %s\n";
inline constexpr const char* kNtrStUniform =
    "Assigning spatially uniform parameters for the stream constituent %s\n";
inline constexpr const char* kNtrStTable =
    "Assigning parameters for the stream constituent %s from the mapping table.\n";
inline constexpr const char* kNtrStMapOpen =
    "Error opening initial condition continuous map file \nfor the stream %s constituent. "
    "\nGiven filename: %s\n";
inline constexpr const char* kNtrStMap =
    "Assigning parameters from a continuous map for the stream constituent %s\n";
// A stream initial-condition map that opens but cannot be read: file name and the fault.
inline constexpr const char* kNtrStMapBad =
    "Error: the stream initial condition map %s is not a valid STREAM_MAP file (%s).\n";
// End-of-run lines of the nutrient reactions.
inline constexpr const char* kKvlSummaryHead = "KVL dm/dt Summary\n";
inline constexpr const char* kKvlSummaryIn = "  Total dm/dt in:  %14.4lf\n";
inline constexpr const char* kKvlSummaryOut = "  Total dm/dt out: %14.4lf\n\n";

} // namespace quality_msg
