// The accessibility library and the GLib and D-Bus libraries under it keep their connection and
// type data until the process ends; the leak checker of sanitizer builds would report them at
// exit although no code of ours is involved.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libatspi.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libdbus-1.so\nleak:libX11.so\n";
}
