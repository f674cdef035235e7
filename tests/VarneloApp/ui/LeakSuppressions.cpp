// Fontconfig keeps its caches until the process ends and never frees them; the leak checker
// of sanitizer builds would report them at exit although no code of ours is involved. On an X
// display Qt's D-Bus connection (input method, accessibility) keeps a buffer of libdbus the same way.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
