// Linked into the tests of the kits and every layer above them: backend
// results land before the next frame, as in the headless host.

#include "kits/backend/task.h"
#include "tests/support/engine_test.h"

namespace {

const bool installed = [] {
    testing_support::afterEachFrame() = [] { kits::backend::waitIdle(); };
    return true;
}();

}  // namespace
