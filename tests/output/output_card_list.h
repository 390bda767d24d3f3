// The cards whose process writes a file, found from the card table and the sources (see
// test_outputs_doc.cpp); the reference tests tell input files from outputs by it.
#pragma once

#include <set>
#include <string>

// The output cards, in upper case.
const std::set<std::string>& output_cards();
