// Keeps the GL driver loaded until the process ends, so that the leak
// checker can name the driver's own allocations (it frees some of them
// never) instead of reporting addresses in an unloaded library.
#include <dlfcn.h>

namespace {
struct KeepDriverLoaded {
    KeepDriverLoaded() {
        dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NODELETE);
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    }
} keepDriverLoaded;
}  // namespace
