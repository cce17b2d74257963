// The leak checker's suppressions for the engine's test program (one definition per program).
// fontconfig, under Qt's fonts, keeps its configuration for the process's life: no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
