// Keeps the GL driver loaded until the process ends: some of its memory is
// never freed, and once the driver is unloaded the leak checker reports it
// as leaks of nameless code.
#include <dlfcn.h>

namespace {
struct KeepDriverLoaded {
    KeepDriverLoaded() {
        dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NODELETE);
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    }
} keepDriverLoaded;
}  // namespace
