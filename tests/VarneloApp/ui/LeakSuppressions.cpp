// Fontconfig keeps its caches, and libdbus (which Qt's X11 platform talks to the desktop through)
// its message buffers, until the process ends and never frees them; the leak checker of
// sanitizer builds would report them at exit although no code of ours is involved.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
