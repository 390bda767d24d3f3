// Calibration's cards: the entries of the calibration, analyzer and parameter-replacement cards,
// which store into calibration's option group (calibration/calibration_options.h), and the run
// switches derived from them. The run installs the section into the card table.
#pragma once

class main_var_struct;
struct dq_card_section;

// Calibration's card section: its cards, the fresh group a reading starts from and the
// derivation of the run's calibration switches.
const dq_card_section& calibration_card_section();
// Sets the run-wide calibration switches (`optimize`, `optimize_sed`) from the group and hands
// the event-result file's name to forcing, which opens it.
void calibration_derive_switches(main_var_struct* var);
