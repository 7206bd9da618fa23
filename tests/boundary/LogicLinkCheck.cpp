// Linked with every logic library in whole and without Qt Widgets, Qt PrintSupport or any ui
// library (tests/boundary.cmake): building it proves that no logic object refers to a window.
int main() { return 0; }
