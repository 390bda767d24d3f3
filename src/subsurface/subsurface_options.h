// The subsurface folder's option group: the settings of its cards as the card table stores them. The
// run-state record holds it as `var->subsurface_opts`; every reading of the project starts it afresh.
#pragma once

#include <string>

// Field names follow the cards as in input's option record: card X sets the flag `x`, its file
// name `x_file` and a number `x` with the presence flag `x_given`. File names are empty when the
// card was not given.
struct subsurface_options {
};
