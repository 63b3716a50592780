// Options and suppression files that the sanitizer runtimes read at start-up, built into
// the test programs of a sanitizer build (ITEMSMITH_SANITIZE).

#ifndef ITEMSMITH_SANITIZER_FOLDER
#error "ITEMSMITH_SANITIZER_FOLDER names the folder of the suppression files"
#endif

extern "C" {

// Every finding ends the program with a report, so the test that caused it fails.
const char* __asan_default_options() { return "halt_on_error=1:detect_leaks=1"; }
const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
const char* __lsan_default_options() {
  return "suppressions=" ITEMSMITH_SANITIZER_FOLDER "/lsan.supp";
}
const char* __tsan_default_options() {
  return "halt_on_error=1:second_deadlock_stack=1:suppressions=" ITEMSMITH_SANITIZER_FOLDER
         "/tsan.supp";
}

}  // extern "C"
