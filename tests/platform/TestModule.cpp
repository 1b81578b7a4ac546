// A loadable module for the module tests: one exported function with a known result.
extern "C" __attribute__((visibility("default"))) int OrvPlatformTestAnswer() {
  return 42;
}
