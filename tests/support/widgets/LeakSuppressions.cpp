// Fontconfig keeps its caches until the process ends and never frees them; the leak checker
// of sanitizer builds would report them at exit although no code of ours is involved. On an X
// display Qt also asks the session bus for the desktop's settings; libdbus keeps its connection
// buffers for the process's lifetime in the same way.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
