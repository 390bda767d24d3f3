#include "snow/permafrost_links.h"

void GIPL_node_linkage_to_multilayeredGA(int, int*, int*, int*, double**, int**, int**,
                                         permalayered*, int*, layered*, int) {}

double GIPLthermal_hydroconductivity_linkage_multiGA(int, int*, double**, double**, double K, int*,
                                                     int*, int**, permalayered*, int) {
    return K;
}
