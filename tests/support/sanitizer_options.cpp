// Sanitizer settings of every test process, read by the sanitizer runtimes at start-up (the leak
// check's suppressions are the programs' too: src/app/sanitizer/leak_suppressions.cpp).
// An ASAN_OPTIONS / UBSAN_OPTIONS / LSAN_OPTIONS in the environment still overrides them.

extern "C" {

// intercept_tls_get_addr=0: the runtime of this compiler takes a thread-local block of a library
// loaded later (the JPEG library behind Qt's image plugin) for a glibc 2.19 mmap block whenever
// the block's heap chunk starts 16 bytes into a page, reads the chunk's header as that block's
// bounds and faults in the leak check at exit. Where the chunk lands depends on the sizes of
// earlier allocations (the length of HOME among them). Without the interception the leak check
// still takes the blocks the dynamic loader allocates as reachable and scans what they point to.
__attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:"
           "intercept_tls_get_addr=0";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

}  // extern "C"
