// Fontconfig keeps its caches until the process ends and never frees them, and so does libdbus
// with the message buffers of a bus that Qt's accessibility bridge reached (on a desktop, or
// under Xvfb beside a running accessibility bus); the leak checker of sanitizer builds would
// report them at exit although no code of ours is involved.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
