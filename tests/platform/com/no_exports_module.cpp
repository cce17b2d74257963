// A module that exports none of the entry points a component module must have.
extern "C" __attribute__((visibility("default"))) int GaldricNotAComponent() {
    return 1;
}
