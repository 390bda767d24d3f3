// XY boundary output of a nested model: the loop hand-over that writes the overland depths,
// groundwater heads and stream flows at the points that the XY output cards name (their
// options are the option record's `xy_out`, input/xy_output_options). The writer and its
// files come with the nested-model output.
#pragma once

class main_var_struct;

// Loop hand-over at each hydrograph output time: writes one time of the nested-model files
// once they have been set up (nothing is set up yet, so nothing is written).
void Do_XY_Output(main_var_struct* var);
