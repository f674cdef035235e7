// Fontconfig keeps its caches until the process ends and never frees them, and so does libdbus
// for the session bus the X11 platform's accessibility bridge opens; the leak checker of
// sanitizer builds would report them at exit although no code of ours is involved.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
