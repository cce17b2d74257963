// The leak checker's suppressions for the whole measure_tests binary (one definition per program).
// fontconfig, under Qt's fonts, keeps its configuration for the process's life: no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
