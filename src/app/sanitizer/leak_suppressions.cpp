// Leaks the sanitizer build's leak check at exit does not report: allocations that system
// libraries make once and keep for the life of the process. Linked into every program and test
// process of that build (the programs too, since the tests run them and read their exit code:
// a report of one of these turns a program's own exit code into the sanitizer's).

extern "C" {

__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Core.so\n"
           // The session bus connection of Qt's D-Bus thread, when the program ends while the
           // thread still sets it up.
           "leak:libQt6DBus.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libdbus-1.so\n"
           // glibc keeps the folder list of LOCPATH when it loads a locale from there.
           "leak:argz_add_sep\n";
}

}  // extern "C"
