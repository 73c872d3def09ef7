// A tiny library that the dynamic-library tests load by file name.
extern "C" int Answer() { return 42; }
