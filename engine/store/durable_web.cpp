#include "engine/store/durable.h"

#include <emscripten.h>

namespace engine {

// The page (tools/web/shell.html) copies the data folder to IndexedDB, one
// copy at a time, another one following when writes came in meanwhile.
void persistCommittedWrite() {
    EM_ASM({
        if (Module.vantoroPersist) Module.vantoroPersist();
    });
}

}  // namespace engine
