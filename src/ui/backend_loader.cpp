// The program's terminal back end: the curses module in the program's directory, loaded
// by the first start of the screen. Until then there is no terminal: no signal
// is caught and nothing is drawn.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "config/settings.h"
#include "ui/backend.h"
#include "ui/screen_backend.h"

namespace {

struct LoadedBackend {
    const ScreenBackend* table = nullptr;
    void (*cleanup)() = nullptr;  // kept for the module until it is loaded
};

LoadedBackend loaded_backend;

// Loads the module from the program's directory; false after one line on
// standard error.
bool load_module()
{
    char path[PATH_CAPACITY];
    int n = std::snprintf(path, sizeof path, "%s/%s", program_dir, SCREEN_MODULE_PATH);
    if (n < 0 || n >= static_cast<int>(sizeof path)) {
        std::fprintf(stderr, "tavrel: the program's directory is too long to find %s\n",
                     SCREEN_MODULE_PATH);
        return false;
    }
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "tavrel: cannot load the screen: %s\n", dlerror());
        return false;
    }
    auto entry = reinterpret_cast<const ScreenBackend* (*)()>(dlsym(module, SCREEN_BACKEND_ENTRY));
    const ScreenBackend* table = entry != nullptr ? entry() : nullptr;
    if (table == nullptr || table->version != SCREEN_BACKEND_VERSION) {
        std::fprintf(stderr, "tavrel: %s is not the screen of this program\n", path);
        dlclose(module);
        return false;
    }
    loaded_backend.table = table;
    table->at_signal_exit(loaded_backend.cleanup);
    return true;
}

}  // namespace

bool backend_start()
{
    if (loaded_backend.table == nullptr && !load_module())
        return false;
    return loaded_backend.table->start();
}

void backend_stop()
{
    if (loaded_backend.table != nullptr)
        loaded_backend.table->stop();
}

void backend_show(const Screen& screen)
{
    if (loaded_backend.table != nullptr)
        loaded_backend.table->show(screen);
}

int backend_read_byte()
{
    // Without a terminal no key can come: as when the terminal goes away.
    if (loaded_backend.table == nullptr)
        _exit(128 + SIGHUP);
    return loaded_backend.table->read_byte();
}

void backend_bell()
{
    if (loaded_backend.table != nullptr)
        loaded_backend.table->sound_bell();
}

bool backend_has_colors()
{
    return loaded_backend.table != nullptr && loaded_backend.table->has_colors();
}

void backend_poll_signal()
{
    if (loaded_backend.table != nullptr)
        loaded_backend.table->poll_signal();
}

bool backend_signal_pending()
{
    return loaded_backend.table != nullptr && loaded_backend.table->signal_pending();
}

void backend_at_signal_exit(void (*cleanup)())
{
    loaded_backend.cleanup = cleanup;
    if (loaded_backend.table != nullptr)
        loaded_backend.table->at_signal_exit(cleanup);
}
