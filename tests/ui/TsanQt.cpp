// Qt is not built for ThreadSanitizer and its own locks are invisible to it,
// so copies Qt makes inside itself while queuing an event look racy. Our
// state never crosses threads through Qt, only through our own locks, so
// what Qt's libraries do themselves is left out of the checks. Linked into
// every user-interface test binary; without ThreadSanitizer the function is
// never called.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n";
}
