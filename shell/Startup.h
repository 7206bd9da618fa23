#pragma once
namespace qz {
// The program's entry: single instance, program folder, splash, log-in, main window.
int Main(int argc, char** argv);
}
