// Calvorin: the logger read-out, curves and reports program.
#include "shell/ui/Startup.h"

int main(int argc, char** argv) { return qz::Main(argc, argv); }
