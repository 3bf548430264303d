/*
 * Passes the command line on and returns the resulting exit code.
 */
#include "app/App.h"

int main(int argc, char** argv) { return qm::run_quillmere(argc, argv); }
