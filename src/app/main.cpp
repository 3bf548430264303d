#include "app/App.h"

int main(int argc, char** argv) { return qm::RunQuillmere(argc, argv); }
