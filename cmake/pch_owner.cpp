// The owner of a shared precompiled header (qzr_precompiled_headers in cmake/QzrTargets.cmake):
// only the header it compiles is used; its object is never linked into anything that runs.
int main() { return 0; }
